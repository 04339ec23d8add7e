// Browser test of typing at a person's speed: the example application's Customer form typed into
// with no pause between keys (Tab, Shift+Tab, Enter right after the last character, pasted text,
// Reset and navigation right after typing), also with the other core busy. Every character must
// land in its own column of the database and the boxes must show exactly the record.
// Usage: node typing.test.mjs PATH/TO/varo PATH/TO/varo-model EXAMPLE-FOLDER [ROUNDS]
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { join } from 'node:path';
import { startProgram, panel, control, settle, startBrowserTest } from './browser.mjs';

const [varoPath, toolPath, example, roundsArg] = process.argv.slice(2);
const ROUNDS = Number(roundsArg || 20);
const test = await startBrowserTest('typing', { example, toolPath });
const { scratch, dmd, env, browser, step } = test;
const db = join(scratch, 'orders.db');
const sql = text => execFileSync('sqlite3', ['-separator', '|', db, text], { encoding: 'utf8' }).trim();

// The Customer form's boxes (ids of the generated form) and the columns they fill.
const ID = { no: 3000, name: 3001, email: 3003, phone: 3004, credit: 3005 };
const RETAIL = 21000, WHOLESALE = 21001, ACTIVE = 3006, SAVE = 100, RESET = 103, FIRST = 110;

function customer(n, round) {
  const tag = `${round}x${n}`;
  return {
    no: String(3000 + round * 10 + n),
    name: `Smit Bakery ${tag} & Zonen, Brood`,
    type: 'R',
    email: `smit.${tag}@bakery-example.com`,
    phone: `020-123${String(round * 10 + n).padStart(4, '0')}`,
    credit: String(1500 + round),
  };
}

// Every field of the first page in tab order: the number, the name, the type's two radio buttons
// (Space on Wholesale chooses it), e-mail, phone, credit limit, Active (Space toggles it) and the
// date (left as it is), then Tab on to the relationship list.
async function typeForward(page, c, options = {}) {
  const keys = page.keyboard;
  // Pasting: the clipboard holds the text (set through the page) and Ctrl+V pastes it.
  const paste = async t => {
    await page.evaluate(text => navigator.clipboard.writeText(text), t);
    await keys.press('Control+V');
  };
  const type = t => options.paste ? paste(t) : keys.type(t);
  await type(c.no);
  await keys.press('Tab');
  await type(c.name);
  await keys.press('Tab');
  await keys.press('Tab');
  await keys.press(' ');
  await keys.press('Tab');
  await type(c.email);
  await keys.press('Tab');
  await type(c.phone);
  await keys.press('Tab');
  await type(c.credit);
  c.type = 'W';
  if (options.enter === false) return;
  if (options.enter) {  // Enter right after the last character: the default button
    await keys.press('Enter');
    c.active = c.activeBefore;
    return;
  }
  await keys.press('Tab');
  await keys.press(' ');
  await keys.press('Tab');
  c.active = c.activeBefore === '1' ? '0' : '1';
}

// The boxes as the page shows them.
async function shown(page) {
  const out = {};
  for (const [k, id] of Object.entries(ID)) out[k] = await control(page, 'Customer', id).inputValue();
  out.credit = String(Number(out.credit.replace(/,/g, '')));
  const checked = async id => (await panel(page, 'Customer').locator(`.ctl.check[data-id="${id}"]`).getAttribute('aria-checked')) === 'true';
  out.type = (await checked(WHOLESALE)) ? 'W' : (await checked(RETAIL)) ? 'R' : '';
  out.active = (await checked(ACTIVE)) ? '1' : '0';
  return out;
}

function stored(no) {
  const row = sql(`SELECT CustomerNo, Name, CustomerType, Email, Phone, CAST(CreditLimit AS INTEGER), Active
                   FROM Customers WHERE CustomerNo = ${no}`);
  if (!row) return null;
  const [n, name, type, email, phone, credit, active] = row.split('|');
  return { no: n, name, type, email, phone, credit, active: String(Number(active)) };
}

// A blank record, the focus in its first box; c.activeBefore: what Active shows on it.
async function newRecord(page, c = {}) {
  await control(page, 'Customer', RESET).click();
  await settle(page);
  await control(page, 'Customer', ID.no).click();
  await settle(page);
  c.activeBefore = (await panel(page, 'Customer').locator(`.ctl.check[data-id="${ACTIVE}"]`).getAttribute('aria-checked')) === 'true' ? '1' : '0';
}

async function storedAndShown(page, c) {
  await settle(page);
  if (process.env.VARO_SHOTS && JSON.stringify(stored(c.no)) !== JSON.stringify((({ activeBefore, ...e }) => e)(c)))
    await page.screenshot({ path: join(process.env.VARO_SHOTS, `typing-${c.no}.png`) });
  const { activeBefore, ...expected } = c;
  assert.deepEqual(stored(c.no), expected, `customer ${c.no} in the database`);
  assert.deepEqual(await shown(page), expected, `customer ${c.no} on the screen`);
}

let app, busy;
try {
  app = await startProgram(varoPath, ['--no-browser', dmd], { env });
  const context = await browser.newContext({ viewport: { width: 1100, height: 760 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  if (process.env.VARO_CLIENT_DIR) {  // developing the page: its files from the source folder
    const { readFileSync } = await import('node:fs');
    await page.route(/\/[a-z-]+\.js$/, route => route.fulfill({ contentType: 'text/javascript',
      body: readFileSync(join(process.env.VARO_CLIENT_DIR, new URL(route.request().url()).pathname)) }));
  }
  await page.goto(app.url);
  await panel(page, 'No database found').waitFor({ timeout: 30000 });
  await panel(page, 'No database found').locator('.ctl', { hasText: 'Yes' }).click();
  await panel(page, 'VARO Orders').waitFor({ timeout: 60000 });
  await settle(page);
  await panel(page, 'VARO Orders').locator('.menubar .top', { hasText: 'Customers' }).click();
  await page.locator('.menu .item', { hasText: 'Customer...' }).first().click();
  await panel(page, 'Customer').waitFor();
  await settle(page);

  for (const load of ['idle', 'busy']) {
    if (load === 'busy') busy = spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' });
    await step(`${ROUNDS} customers typed with Tab and no pauses, other core ${load}`, async () => {
      for (let r = 0; r < ROUNDS; r++) {
        const c = customer(load === 'idle' ? 1 : 2, r);
        await newRecord(page, c);
        await typeForward(page, c);
        await control(page, 'Customer', SAVE).click();
        await storedAndShown(page, c);
      }
    });
  }
  busy.kill();
  busy = null;

  await step('Enter right after the last character stores what was typed', async () => {
    for (let r = 0; r < 5; r++) {
      const c = customer(3, r);
      await newRecord(page, c);
      await typeForward(page, c, { enter: true });
      await storedAndShown(page, c);
    }
  });

  await step('Shift+Tab backwards through the fields', async () => {
    for (let r = 0; r < 5; r++) {
      const c = customer(4, r);
      await newRecord(page, c);
      c.active = c.activeBefore;
      await control(page, 'Customer', ID.credit).click();
      await settle(page);
      await page.keyboard.press('Control+A');
      await page.keyboard.type(c.credit);
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.type(c.phone);
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.type(c.email);
      for (let i = 0; i < 3; i++) await page.keyboard.press('Shift+Tab');
      await page.keyboard.type(c.name);
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.type(c.no);
      await page.keyboard.press('Enter');
      await storedAndShown(page, c);
    }
  });

  await step('pasted text lands in the field Tab moved to', async () => {
    for (let r = 0; r < 5; r++) {
      const c = customer(5, r);
      await newRecord(page, c);
      await typeForward(page, c, { paste: true, enter: true });
      await storedAndShown(page, c);
    }
  });

  await step('Reset and |< right after fast typing show exactly the first record', async () => {
    for (let r = 0; r < 5; r++) {
      await newRecord(page);
      await page.keyboard.type('9999');
      await page.keyboard.press('Tab');
      await page.keyboard.type('gqqqqqqqqqqqqqqqqqqq');
      await control(page, 'Customer', RESET).click();
      await control(page, 'Customer', FIRST).click();
      await settle(page);
      const onScreen = await shown(page);
      assert.deepEqual(onScreen, stored(onScreen.no), 'the boxes after Reset and |< show a stored record');
      assert.equal(stored(9999), null, 'nothing stored');
    }
  });

  await step("a click on the date's check box gives it a date and takes it away", async () => {
    const c = customer(6, 0);
    await newRecord(page, c);
    await typeForward(page, c, { enter: false });
    const since = panel(page, 'Customer').locator('.ctl.datetime[data-id="3007"]');
    const box = since.locator('input.none');
    const value = since.locator('input.value');
    const before = await box.isChecked();
    await box.click();
    await settle(page);
    assert.equal(await box.isChecked(), !before, 'the box follows the click');
    assert.equal((await value.inputValue()) !== '', !before, 'a ticked box shows a date');
    if (before) {
      await box.click();
      await settle(page);
    }
    assert.notEqual(await value.inputValue(), '');
    await control(page, 'Customer', SAVE).click();
    await settle(page);
    const today = new Date();
    const iso = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, '0')}-${String(today.getDate()).padStart(2, '0')}`;
    assert.match(sql(`SELECT Since FROM Customers WHERE CustomerNo = ${c.no}`), new RegExp(`^${iso}`));
  });

  await step('a form larger than a small window can be reached by scrolling the page', async () => {
    await page.setViewportSize({ width: 640, height: 400 });
    await settle(page);
    const reset = control(page, 'Customer', RESET);
    await reset.click({ timeout: 5000 });  // scrolled into view, or it fails
    await settle(page);
    await page.setViewportSize({ width: 1100, height: 760 });
    await page.evaluate(() => window.scrollTo(0, 0));
    await settle(page);
  });

  await step('no script errors on the page', async () => assert.deepEqual(errors, []));

  await step('File, Exit ends the program and the page says so', async () => {
    await panel(page, 'VARO Orders').locator('.menubar .top', { hasText: 'File' }).click();
    await page.locator('.menu .item', { hasText: 'Exit' }).first().click();
    await page.locator('#ended').waitFor({ state: 'visible', timeout: 15000 });
    assert.match(await page.locator('#ended').innerText(), /The program has ended/);
    assert.equal(await page.locator('#banner').isVisible(), false, 'no reconnecting banner');
  });
} finally {
  if (busy) busy.kill();
  await test.cleanup(app);
}
process.exit(test.finish());
