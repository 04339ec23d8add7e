// Browser test of the application: the README's run of varo on a fresh copy of the example.
// The first run asks "No database found"; Yes creates it from the scripts and the main window
// shows the example's menus and buttons. A customer stored through the Customer form is found
// again after a restart, which asks nothing.
// Usage: node app.test.mjs PATH/TO/varo PATH/TO/varo-model EXAMPLE-FOLDER [SCREENSHOT.png]
import assert from 'node:assert/strict';
import { startProgram, startBrowserTest, panel, control, settle } from './browser.mjs';

const [varoPath, toolPath, example, shot] = process.argv.slice(2);
const test = await startBrowserTest('app', { example, toolPath });
const { dmd, env, browser, step } = test;

const programState = page => page.evaluate(async () => (await fetch('/state')).json());
async function programText(page, title, id) {
  const w = Object.values((await programState(page)).windows).find(v => v.title === title);
  const find = list => {
    for (const c of list || []) {
      if (c.id === id) return c;
      const k = find(c.children);
      if (k) return k;
    }
    return null;
  };
  return w ? find(w.controls)?.text ?? null : null;
}
async function waitText(page, title, id, expected) {
  for (let i = 0; i < 100; i++) {
    if (await programText(page, title, id) === expected) return;
    await new Promise(r => setTimeout(r, 50));
  }
  assert.equal(await programText(page, title, id), expected, `control ${id} of ${title}`);
}
async function openCustomerForm(page) {
  await panel(page, 'VARO Orders').locator('.menubar .top', { hasText: 'Customers' }).click();
  await page.locator('.menu .item', { hasText: 'Customer...' }).first().click();
  await panel(page, 'Customer').waitFor();
  await settle(page);
}

let app;
try {
  app = await startProgram(varoPath, ['--no-browser', dmd], { env });
  const page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(app.url);

  await step('the first run asks to create the database and creates it', async () => {
    const question = panel(page, 'No database found');
    await question.waitFor();
    assert.match(await question.innerText(), /the orders database does not exist/);
    await question.locator('.ctl', { hasText: 'Yes' }).click();
    await panel(page, 'VARO Orders').waitFor({ timeout: 30000 });
    await settle(page);
  });

  await step('the main window shows the menus, the buttons and the connection', async () => {
    const main = panel(page, 'VARO Orders');
    for (const title of ['File', 'Customers', 'Orders', 'Products', 'Tools', 'Help']) {
      await main.locator('.menubar .top', { hasText: title }).waitFor();
    }
    await main.locator('.ctl', { hasText: 'Order' }).first().waitFor();
    await main.locator('.statusbar .part', { hasText: 'Connected to: (local)-orders' }).waitFor();
  });

  await step('the Customer form opens from the menu and stores a customer', async () => {
    await openCustomerForm(page);
    await control(page, 'Customer', 3000).click();
    await page.keyboard.type('2001');
    await control(page, 'Customer', 3001).click();
    await page.keyboard.type('Ada Lovelace');
    await control(page, 'Customer', 100).click();
    await settle(page);
    await waitText(page, 'Customer', 140, 'Record successfully stored');
  });

  await step('a menu shows the status text of the item under the pointer', async () => {
    await panel(page, 'VARO Orders').locator('.menubar .top', { hasText: 'Orders' }).click();
    await page.keyboard.press('ArrowDown');
    await panel(page, 'VARO Orders').locator('.statusbar .part', { hasText: 'Edit/inspect a Order record' })
      .waitFor({ timeout: 5000 });
    if (shot) await page.screenshot({ path: shot, fullPage: true });
    await page.keyboard.press('Escape');
  });

  await step('no script errors on the page', async () => assert.deepEqual(errors, []));
  await page.close();
  await app.stop();
  app = null;

  app = await startProgram(varoPath, ['--no-browser', dmd], { env });
  const again = await browser.newPage({ viewport: { width: 1100, height: 760 } });
  await again.goto(app.url);

  await step('the second run starts straight away and finds the stored customer', async () => {
    await panel(again, 'VARO Orders').waitFor({ timeout: 30000 });
    assert.equal(await panel(again, 'No database found').count(), 0);
    await panel(again, 'VARO Orders').locator('.menubar .top', { hasText: 'Customers' }).click();
    await again.locator('.menu .item', { hasText: 'All Customers...' }).click();
    const list = panel(again, 'View All Customers');
    await list.waitFor();
    await list.getByText('Ada Lovelace').first().waitFor({ timeout: 10000 });
  });
} finally {
  await test.cleanup(app);
}
process.exit(test.finish());
