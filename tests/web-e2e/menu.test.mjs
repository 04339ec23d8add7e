// Browser test of the application's menus and preferences on a fresh copy of the example: a form
// opened from the menu bar with the keyboard only, a VIEW command that asks for its parameter and
// lists the matching rows of the database, and the window background preference changed through
// the Preferences and colours dialogs, seen in the colour the page draws; help mode, where a click
// on the main window's close box or client area shows a help topic instead of closing it.
// Usage: node menu.test.mjs PATH/TO/varo PATH/TO/varo-model EXAMPLE-FOLDER [SCREENSHOT.png]
import assert from 'node:assert/strict';
import { readdirSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startProgram, panel, control, settle, startBrowserTest } from './browser.mjs';

const [varoPath, toolPath, example, shot] = process.argv.slice(2);
const test = await startBrowserTest('menu', { example, toolPath });
const { scratch, dmd, env, browser, step } = test;
writeFileSync(join(scratch, 'orders.help', '20.html'), '<!doctype html><title>Close box</title><p>Closes the program.');
const MAIN = 'VARO Orders';

// The rows of a query on the example's database, one array of column texts per row.
function databaseRows(sql) {
  const db = readdirSync(scratch).find(f => f.endsWith('.db'));
  assert.ok(db, 'the first run created a database file');
  const out = execFileSync('sqlite3', ['-separator', '\t', join(scratch, db), sql], { encoding: 'utf8' });
  return out.split('\n').filter(Boolean).map(l => l.split('\t'));
}

// The colour the page draws behind a control, as "rgb(r, g, b)".
const drawnBackground = locator => locator.evaluate(e => {
  for (let n = e; n; n = n.parentElement) {
    const c = getComputedStyle(n).backgroundColor;
    if (c && c !== 'rgba(0, 0, 0, 0)' && c !== 'transparent') return c;
  }
  return null;
});

async function openErrorSummary(page) {
  await panel(page, MAIN).locator('.menubar .top', { hasText: 'Tools' }).click();
  await page.locator('.menu .item', { hasText: 'Error summary...' }).click();
  await panel(page, 'Error Summary').waitFor();
  await settle(page);
}

let app;
try {
  app = await startProgram(varoPath, ['--no-browser', dmd], { env });
  const page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(app.url);
  const question = panel(page, 'No database found');
  await question.waitFor();
  await question.locator('.ctl', { hasText: 'Yes' }).click();
  await panel(page, MAIN).waitFor({ timeout: 30000 });
  await settle(page);

  await step('the keyboard opens the Orders form from the menu bar', async () => {
    await panel(page, MAIN).locator('.caption .title').click();
    await page.keyboard.press('Alt+o');
    await settle(page);
    for (const key of ['ArrowDown', 'ArrowUp']) {
      await page.keyboard.press(key);
      await settle(page);
    }
    await page.locator('.menu .item', { hasText: 'Order Lines...' }).waitFor({ timeout: 5000 });
    await panel(page, MAIN).locator('.statusbar .part', { hasText: 'Edit/inspect a Order record' })
      .waitFor({ timeout: 5000 });
    const [bar, frame] = [await panel(page, MAIN).locator('.statusbar').boundingBox(), await panel(page, MAIN).boundingBox()];
    assert.ok(bar.y + bar.height <= frame.y + frame.height, 'the status bar lies inside the main window');
    await page.locator('.menu .item.hilite', { hasText: 'Order...' }).waitFor({ timeout: 5000 });
    if (shot) await page.screenshot({ path: shot, fullPage: true });
    await page.keyboard.press('Enter');
    await panel(page, 'Order').waitFor({ timeout: 10000 });
    await settle(page);
    await panel(page, 'Order').locator('.caption .close').click();
  });

  await step('a mnemonic opens a menu and picks its item', async () => {
    await panel(page, MAIN).locator('.caption .title').click();
    await page.keyboard.press('Alt+p');
    await page.locator('.menu .item', { hasText: 'Product...' }).waitFor({ timeout: 5000 });
    await page.keyboard.press('p');
    await panel(page, 'Product').waitFor({ timeout: 10000 });
    await settle(page);
    await panel(page, 'Product').locator('.caption .close').click();
  });

  // Keys typed at once after a keyboard choice still go as menu keys until the page learns that
  // the menu closed: each carries the character it typed, so the form gets what was typed, the
  // apostrophe included (before, a key sent by its position lost it, and a non-US layout typed
  // the US letter).
  await step('what is typed at once after a keyboard menu choice reaches the form as typed', async () => {
    await panel(page, MAIN).locator('.caption .title').click();
    await page.keyboard.press('Alt+p');
    await page.locator('.menu .item', { hasText: 'Product...' }).waitFor({ timeout: 5000 });
    await page.keyboard.type('pQUOTE1');
    await page.keyboard.press('Tab');
    await page.keyboard.type("Baker's dozen");
    await page.keyboard.press('Tab');
    await page.keyboard.type('3.25');
    await page.keyboard.press('Enter');
    const sql = "SELECT Description, UnitPrice FROM Products WHERE ProductCode='QUOTE1'";
    let rows = [];
    for (let i = 0; i < 100 && rows.length === 0; i++) {
      rows = databaseRows(sql);
      if (rows.length === 0) await new Promise(r => setTimeout(r, 100));
    }
    assert.deepEqual(rows, [["Baker's dozen", '3.25']]);
    await settle(page);
    await panel(page, 'Product').locator('.caption .close').click();
  });

  // Amsterdam is the proposal: the field is filled in the dialog once it shows. Dublin is typed at
  // once after the click on the menu item, with Enter, as a clerk does: the proposal is selected,
  // so the keys (which may reach the program before the page shows the dialog) replace it.
  const cases = [
    { city: 'Amsterdam', typedAtOnce: false, sql: "SELECT Name FROM Customers WHERE City='Amsterdam' ORDER BY Name" },
    { city: 'Dublin', typedAtOnce: true, sql: "SELECT Name FROM Customers WHERE City='Dublin' ORDER BY Name" },
  ];
  for (const { city, typedAtOnce, sql } of cases) {
    await step(`the city VIEW asks for its parameter and lists the customers of ${city}`, async () => {
      await panel(page, MAIN).locator('.menubar .top', { hasText: 'Customers' }).click();
      await page.locator('.menu .item', { hasText: 'Customers in a city...' }).click();
      if (typedAtOnce) {
        await page.keyboard.type(city);
        await page.keyboard.press('Enter');
      } else {
        const ask = panel(page, 'Enter Parameters');
        await ask.waitFor();
        assert.match(await ask.innerText(), /city/i);
        const field = ask.locator('input.ctl.edit').first();
        await field.fill(city);
        await ask.locator('.ctl', { hasText: 'OK' }).click();
      }
      const list = panel(page, 'View All Customers');
      await list.waitFor({ timeout: 10000 });
      await settle(page);
      const expected = databaseRows(sql).map(r => r[0]);
      assert.ok(expected.length > 0, `the example has customers in ${city}`);
      for (const name of expected) await list.getByText(name).first().waitFor({ timeout: 5000 });
      const others = databaseRows(`SELECT Name FROM Customers WHERE City<>'${city}'`).map(r => r[0]);
      assert.ok(others.length > 0);
      const text = await list.innerText();
      for (const name of others) assert.ok(!text.includes(name), `${name} is not in ${city}`);
      await list.locator('.caption .close').click().catch(() => page.keyboard.press('Escape'));
      await settle(page);
    });
  }

  await step('in help mode a click on the close box or the client area shows its topic; the window stays', async () => {
    const main = panel(page, MAIN);
    const helpCursor = () => page.evaluate(() => document.body.classList.contains('help'));
    // Each click opens its topic in a new tab.
    const topicOf = async click => {
      await main.locator('.caption .title').click();
      await page.keyboard.press('Shift+F1');
      await main.locator('.statusbar .part', { hasText: 'Click over menu item or main window for help' })
        .waitFor({ timeout: 5000 });
      assert.ok(await helpCursor(), 'the help cursor in help mode');
      const opened = page.context().waitForEvent('page', { timeout: 10000 });
      await click();
      const tab = await opened;
      await tab.waitForLoadState();
      const url = tab.url();
      await tab.close();
      await settle(page);
      return url;
    };
    assert.match(await topicOf(() => main.locator('.caption .close').click()), /\/help\/20\.html$/);
    await main.waitFor({ state: 'visible' });
    assert.ok(await helpCursor(), 'the help cursor stays after the click');
    const client = await main.locator('.client').boundingBox();
    assert.match(await topicOf(() => page.mouse.click(client.x + client.width / 2, client.y + client.height / 2)),
                 /\/help\/1\.html$/);
    await page.keyboard.press('Escape');
    await settle(page);
    assert.ok(!(await helpCursor()), 'the next key gives back the arrow');
    assert.ok(await main.isVisible(), 'the main window is still there');
  });

  await step('the background preference changes the drawn background of a generated window', async () => {
    await openErrorSummary(page);
    const field = control(page, 'Error Summary', 121);
    assert.equal(await drawnBackground(field), 'rgb(192, 192, 192)', 'light grey by default');
    // The Error Summary window stays above the main window: the menu is used from the keyboard.
    await panel(page, MAIN).locator('.caption .title').click();
    await page.keyboard.press('Alt+f');
    await page.locator('.menu .item.hilite', { hasText: 'Preferences...' }).waitFor({ timeout: 5000 });
    await page.keyboard.press('Enter');
    const prefs = panel(page, 'Preferences');
    await prefs.waitFor();
    await control(page, 'Preferences', 182).click();
    await control(page, 'Change Colors', 188).waitFor();
    await control(page, 'Change Colors', 188).click();
    await control(page, 'Change Colors', 1).click();
    await settle(page);
    await control(page, 'Preferences', 1).click();
    await settle(page);
    assert.equal(await drawnBackground(field), 'rgb(255, 255, 255)', 'white after OK');
  });

  await step('no script errors on the page', async () => assert.deepEqual(errors, []));
} finally {
  await test.cleanup(app);
}
process.exit(test.finish());
