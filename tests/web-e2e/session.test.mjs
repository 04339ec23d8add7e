// Browser test of a user's session on the example application, with the database read after every
// step: a customer is added, an order with two lines is added through the All Orders window
// (the customer and the products picked from their lookups), the order's total is computed, the order is found by
// example, the customer's key is changed (its orders follow after the cascade question), and a line
// is deleted.
// Usage: node session.test.mjs PATH/TO/varo PATH/TO/varo-model EXAMPLE-FOLDER [SCREENSHOT-FOLDER]
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startProgram, panel, settle, startBrowserTest } from './browser.mjs';

const [varoPath, toolPath, example, shots] = process.argv.slice(2);
const test = await startBrowserTest('session', { example, toolPath });
const { scratch, dmd, env, browser, step } = test;
// Changing a key that other records refer to asks whether they follow.
appendFileSync(join(scratch, 'orders.ini'), 'Allow_Cascaded_Updates=1\n');
const db = join(scratch, 'orders.db');
const sql = text => execFileSync('sqlite3', ['-separator', '|', db, text], { encoding: 'utf8' }).trim();
if (shots) mkdirSync(shots, { recursive: true });

// A form that is open twice is reached in its newest window.
const control = (page, title, id) => panel(page, title).last().locator(`.ctl[data-id="${id}"]`);
const programState = page => page.evaluate(async () => (await fetch('/state')).json());
async function programControl(page, title, id) {
  const w = Object.values((await programState(page)).windows).filter(v => v.title === title).pop();
  const find = list => {
    for (const c of list || []) {
      if (c.id === id) return c;
      const k = find(c.children);
      if (k) return k;
    }
    return null;
  };
  return w ? find(w.controls) : null;
}
const text = async (page, title, id) => (await programControl(page, title, id))?.text ?? null;
async function waitText(page, title, id, expected) {
  for (let i = 0; i < 100; i++) {
    if (await text(page, title, id) === expected) return;
    await new Promise(r => setTimeout(r, 50));
  }
  assert.equal(await text(page, title, id), expected, `control ${id} of ${title}`);
}
// Replaces the text of an edit control as a user does.
async function typeInto(page, title, id, value) {
  await control(page, title, id).click();
  await page.keyboard.press('Control+A');
  await page.keyboard.type(value);
  await settle(page);
}
// Answers the message box that asks the question.
async function answer(page, question, button) {
  const box = page.locator('.panel', { hasText: question });
  await box.waitFor();
  await box.locator('.ctl', { hasText: new RegExp(`^${button}$`) }).click();
  await box.waitFor({ state: 'hidden' });
  await settle(page);
}
// Picks the row of a lookup or found window that shows the text, then OK.
async function pick(page, title, rowText) {
  const list = panel(page, title);
  await list.waitFor();
  await list.locator('.row', { hasText: rowText }).first().click();
  await settle(page);
  await control(page, title, 1).click();
  await list.waitFor({ state: 'hidden' });
  await settle(page);
}
// Presses Find on the form; a single match is shown at once or listed in a Found window, by
// preference: there it is picked (the row showing rowText) and taken into the form.
async function find(page, title, keyId, key, rowText) {
  await control(page, title, 101).click();
  await settle(page);
  const found = page.locator('.panel', { has: page.locator('.caption .title', { hasText: /^Found/ }) });
  for (let i = 0; i < 100 && await text(page, title, keyId) !== key && !await found.count(); i++)
    await new Promise(r => setTimeout(r, 50));
  if (await found.count()) {
    assert.equal(await found.locator('.row', { hasText: rowText }).count(), 1);
    await found.locator('.row', { hasText: rowText }).click();
    await found.locator('.ctl[data-id="1"]').click();
    await found.waitFor({ state: 'hidden' });
  }
  await waitText(page, title, keyId, key);
}
async function menu(page, top, item) {
  await panel(page, 'VARO Orders').locator('.menubar .top', { hasText: top }).click();
  await page.locator('.menu .item', { hasText: item }).first().click();
}

// Order form: fields 3000 order no, 3001 customer, 3002 name, 3006 total; 11000 the customer
// lookup; the lines list 14001 with its Add 15001, Delete 17001 and count 18001. Order line form: 3001 line,
// 3002 product, 3004 quantity; 11001 the product lookup.
let app;
try {
  app = await startProgram(varoPath, ['--no-browser', dmd], { env });
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(app.url);
  await panel(page, 'No database found').waitFor();
  await panel(page, 'No database found').locator('.ctl', { hasText: 'Yes' }).click();
  await panel(page, 'VARO Orders').waitFor({ timeout: 30000 });
  await settle(page);

  await step('a customer added through the Customer form is in the database', async () => {
    await menu(page, 'Customers', 'Customer...');
    await panel(page, 'Customer').waitFor();
    await settle(page);
    await typeInto(page, 'Customer', 3000, '2001');
    await typeInto(page, 'Customer', 3001, 'Ada Lovelace');
    const active = (await programControl(page, 'Customer', 3006)).check;
    await control(page, 'Customer', 100).click();
    await waitText(page, 'Customer', 140, 'Record successfully stored');
    // What the form showed is what was stored (the type and Active from their defaults).
    assert.equal(sql('SELECT Name, CustomerType, Active FROM Customers WHERE CustomerNo = 2001'),
                 `Ada Lovelace|R|${active === 1 ? 1 : 0}`);
  });

  await step('an order added from the All Orders window takes its customer from the lookup', async () => {
    // The open Customer form covers the lower items of the menu: the item is chosen by its key.
    await panel(page, 'VARO Orders').locator('.menubar .top', { hasText: 'Orders' }).click();
    await page.locator('.menu .item', { hasText: 'All Orders...' }).first().waitFor();
    await page.keyboard.press('a');
    const view = panel(page, 'View All Orders');
    await view.waitFor();
    await settle(page);
    await view.locator('.ctl', { hasText: /^Add$/ }).click();
    await panel(page, 'Order').waitFor();
    await settle(page);
    await typeInto(page, 'Order', 3000, '6001');
    await control(page, 'Order', 11000).click();
    await pick(page, 'Select Customer', 'Ada Lovelace');
    await waitText(page, 'Order', 3001, '2001');
    await waitText(page, 'Order', 3002, 'Ada Lovelace');
    await control(page, 'Order', 100).click();
    await waitText(page, 'Order', 140, 'Record successfully stored');
    assert.equal(sql("SELECT CustomerNo, Status, OrderDate = date('now') FROM Orders WHERE OrderNo = 6001"), '2001|N|1');
    await waitText(page, 'Customer', 18000, '(1)');
  });

  const lines = [['1', 'FLOUR25', 'Wheat flour', '3', '18.5|55.5'], ['2', 'YEAST1', 'Fresh yeast', '2', '4.25|8.5']];
  for (const [lineNo, code, description, quantity, stored] of lines) {
    await step(`line ${lineNo} (${code}) added from the order's list takes its product from the lookup`, async () => {
      await control(page, 'Order', 15001).click();
      await panel(page, 'Order Line').waitFor();
      await settle(page);
      await waitText(page, 'Order Line', 3000, '6001');
      await typeInto(page, 'Order Line', 3001, lineNo);
      await control(page, 'Order Line', 11001).click();
      await pick(page, 'Select Product', description);
      await waitText(page, 'Order Line', 3002, code);
      await typeInto(page, 'Order Line', 3004, quantity);
      await control(page, 'Order Line', 100).click();
      await waitText(page, 'Order Line', 140, 'Record successfully stored');
      // The unit price comes from the product when the line is stored.
      assert.equal(sql(`SELECT ProductCode, Quantity, UnitPrice, Amount FROM OrderLines WHERE OrderNo = 6001 AND LineNo = ${lineNo}`),
                   `${code}|${quantity}|${stored}`);
      await control(page, 'Order Line', 2).click();
      await panel(page, 'Order Line').waitFor({ state: 'hidden' });
    });
  }

  await step("the order's total is the sum of its lines, on the form and in the database", async () => {
    await waitText(page, 'Order', 18001, '(2)');
    await waitText(page, 'Order', 3006, '64.00');
    assert.equal(sql('SELECT Total FROM Orders WHERE OrderNo = 6001'), '64');
    if (shots) await panel(page, 'Order').screenshot({ path: `${shots}/session-order.png`, animations: 'disabled' });
    await control(page, 'Order', 2).click();
    await panel(page, 'Order').waitFor({ state: 'hidden' });
  });

  await step('the order is found by example from the customer picked in the lookup', async () => {
    await menu(page, 'Orders', 'Order...');
    await panel(page, 'Order').waitFor();
    await settle(page);
    await typeInto(page, 'Order', 3001, 'Ada');
    await control(page, 'Order', 11000).click();
    await pick(page, 'Select Customer', 'Ada Lovelace');
    await waitText(page, 'Order', 3001, '2001');
    await find(page, 'Order', 3000, '6001', '6001');
    await waitText(page, 'Order', 3006, '64.00');
    await waitText(page, 'Order', 18001, '(2)');
    await control(page, 'Order', 2).click();
    await panel(page, 'Order').waitFor({ state: 'hidden' });
  });

  await step("changing the customer's key takes its order along after the cascade question", async () => {
    await menu(page, 'Customers', 'Customer...');
    await panel(page, 'Customer').nth(1).waitFor();
    await settle(page);
    await typeInto(page, 'Customer', 3000, '2001');
    await find(page, 'Customer', 3000, '2001', 'Ada Lovelace');
    await waitText(page, 'Customer', 3001, 'Ada Lovelace');
    await typeInto(page, 'Customer', 3000, '2002');
    await control(page, 'Customer', 100).click();
    // No replaces the record with the old key; Yes lets the orders follow.
    await answer(page, "You have changed the record's key fields.", 'No');
    await answer(page, 'Related record(s) have been found.', 'Yes');
    for (let i = 0; i < 100 && sql('SELECT COUNT(*) FROM Customers WHERE CustomerNo = 2002') !== '1'; i++)
      await new Promise(r => setTimeout(r, 50));
    assert.equal(sql('SELECT CustomerNo FROM Customers WHERE CustomerNo IN (2001, 2002)'), '2002');
    assert.equal(sql('SELECT CustomerNo FROM Orders WHERE OrderNo = 6001'), '2002');
    assert.equal(sql('SELECT COUNT(*) FROM Orders WHERE CustomerNo = 2001'), '0');
  });

  await step("deleting a line from the order's list removes it and lowers the total", async () => {
    await menu(page, 'Orders', 'Order...');
    await panel(page, 'Order').waitFor();
    await settle(page);
    await typeInto(page, 'Order', 3000, '6001');
    await find(page, 'Order', 3000, '6001', '6001');
    await waitText(page, 'Order', 3001, '2002');
    await waitText(page, 'Order', 3002, 'Ada Lovelace');
    const list = control(page, 'Order', 14001);
    await list.locator('.row', { hasText: 'YEAST1' }).click();
    await settle(page);
    await control(page, 'Order', 17001).click();
    const prompt = page.locator('.panel', { hasText: /delete/i }).filter({ has: page.locator('.ctl', { hasText: /^Yes$/ }) });
    await new Promise(r => setTimeout(r, 300));
    if (await prompt.count()) {
      await prompt.locator('.ctl', { hasText: /^Yes$/ }).click();
      await prompt.waitFor({ state: 'hidden' });
    }
    await waitText(page, 'Order', 18001, '(1)');
    assert.equal(sql('SELECT LineNo, ProductCode FROM OrderLines WHERE OrderNo = 6001'), '1|FLOUR25');
    assert.equal(sql('SELECT Total FROM Orders WHERE OrderNo = 6001'), '55.5');
    await waitText(page, 'Order', 3006, '55.50');
  });

  await step('the rows the session did not touch are as the scripts made them', async () => {
    assert.equal(sql('SELECT COUNT(*) FROM Customers'), '4');
    assert.equal(sql('SELECT OrderNo, CustomerNo, Total FROM Orders WHERE OrderNo < 6000 ORDER BY OrderNo'),
                 '5001|1001|101\n5002|1002|4850');
    assert.equal(sql('SELECT COUNT(*) FROM OrderLines WHERE OrderNo < 6000'), '3');
  });

  await step('the page ran without script errors', async () => assert.deepEqual(errors, []));
} finally {
  await test.cleanup(app);
}
process.exit(test.finish());
