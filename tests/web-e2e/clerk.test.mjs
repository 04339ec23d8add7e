// A clerk's day on the example application in Chromium, at normal typing speed (no pauses between
// keys): customers and products entered, an order with three lines through the lookups, a line
// changed and one deleted, find by example, the navigation buttons, a customer with 40 orders
// walked to its last order, a form opened from a view window, a delete refused by related records,
// a print-out, and a form closed with unsaved changes. After each step the database is read with
// sqlite3 and the screen is compared with it.
// Usage: node clerk.test.mjs PATH/TO/varo PATH/TO/varo-model EXAMPLE-FOLDER
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startProgram, panel as anyPanel, settle, startBrowserTest } from './browser.mjs';

const [varoPath, toolPath, example] = process.argv.slice(2);
const test = await startBrowserTest('clerk', { example, toolPath });
const { scratch, dmd, env, browser } = test;
const db = join(scratch, 'orders.db');
const sql = text => execFileSync('sqlite3', ['-separator', '|', db, text], { encoding: 'utf8' }).trim();

// A failed step leaves a screenshot when VARO_SHOTS names a folder.
const step = (name, fn) => test.step(name, async () => {
  try { await fn(); } catch (e) {
    if (process.env.VARO_SHOTS && page) await page.screenshot({ path: join(process.env.VARO_SHOTS, `clerk-${name.slice(0, 20).replace(/\W+/g, '-')}.png`) });
    throw e;
  }
});

// The generated forms' ids: value boxes 3000 + the attribute's position, lookups 11000 +, the
// relationship lists 14000 + and their Add/Edit/Delete 15000/16000/17000 +, the buttons below.
const SAVE = 100, FIND = 101, DELETE = 102, RESET = 103, PRINT = 104, CANCEL = 2;
const FIRST = 110, PREVIOUS = 111, NEXT = 112, LAST = 113, MESSAGE = 140;

let page;
// The newest window of a title (a form may be open twice) and a control in it.
const panel = (p, title) => anyPanel(p, title).last();
const control = (p, title, id) => panel(p, title).locator(`.ctl[data-id="${id}"]`);
const state = () => page.evaluate(async () => (await fetch('/state')).json());
function findControl(w, id) {
  const walk = list => {
    for (const c of list || []) {
      if (c.id === id && !c.hidden) return c;
      const k = walk(c.children);
      if (k) return k;
    }
    return null;
  };
  return walk(w.controls);
}
async function programText(title, id) {
  const st = await state();
  const w = st.order.map(h => st.windows[h]).find(v => v && v.title === title);
  return w ? findControl(w, id)?.text ?? null : null;
}
async function waitText(title, id, expected) {
  let last;
  for (let i = 0; i < 100; i++) {
    last = await programText(title, id);
    if (typeof expected === 'string' ? last === expected : expected.test(last ?? '')) return last;
    await new Promise(r => setTimeout(r, 50));
  }
  assert.fail(`control ${id} of ${title}: ${JSON.stringify(last)}, expected ${expected}`);
}
// What a box shows on the page.
const shown = (title, id) => control(page, title, id).first().evaluate(e => e.value ?? e.textContent);
async function menu(top, item) {
  await panel(page, 'VARO Orders').locator('.menubar .top', { hasText: top }).click();
  await page.locator('.menu .item', { hasText: item }).first().click();
  await settle(page);
}
async function press(title, id) {
  await control(page, title, id).first().click();
  await settle(page);
}
// Types into a box of a form: a click, then the text at typing speed with Tab where asked.
async function typeInto(title, id, ...parts) {
  await control(page, title, id).first().click();
  await page.keyboard.press('Control+A');
  for (const p of parts) {
    if (p === '\t') await page.keyboard.press('Tab');
    else await page.keyboard.type(p);
  }
}
// Finds a customer by its number (find by example; the found window's first row taken with Enter).
async function findCustomer(no) {
  await press('Customer', RESET);
  await typeInto('Customer', 3000, no);
  await press('Customer', FIND);
  const found = panel(page, 'Found: All Customers');
  if (await found.count()) {
    await found.locator('.row').first().waitFor();
    await page.keyboard.press('Enter');
    await found.waitFor({ state: 'hidden' });
  }
  await waitText('Customer', 3000, no);
}

// Answers the message box that asks `question` (its title is often its form's).
async function reply(question, button) {
  const box = page.locator('.panel', { hasText: question }).last();
  await box.waitFor({ timeout: 10000 });
  await box.locator('.ctl', { hasText: new RegExp(`^${button}$`) }).click();
  await settle(page);
}
async function answer(title, button) {
  const box = panel(page, title);
  await box.waitFor();
  await box.locator('.ctl', { hasText: new RegExp(`^${button}$`) }).click();
  await settle(page);
}

let app;
try {
  app = await startProgram(varoPath, ['--no-browser', dmd], { env });
  const context = await browser.newContext({ viewport: { width: 1200, height: 860 } });
  page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(app.url);
  await answer('No database found', 'Yes');
  await panel(page, 'VARO Orders').waitFor({ timeout: 60000 });
  await settle(page);

  const customers = [
    ['2101', 'Smit Bakery', 'smit@bakery.example', '020-1234567', '1500'],
    ['2102', 'Jansen Brood & Banket', 'info@jansen.example', '030-7654321', '2500'],
    ['2103', 'Café de Hoek', 'hoek@cafe.example', '010-1112233', '800'],
    ['2104', "O'Neill Foods", 'orders@oneill.example', '+353 1 555 0101', '12000'],
    ['2105', 'Van der Berg Pâtisserie', 'vdb@patisserie.example', '070-3334455', '950'],
  ];
  await step('five customers typed into the Customer form', async () => {
    await menu('Customers', 'Customer...');
    for (const [no, name, email, phone, credit] of customers) {
      await press('Customer', RESET);
      await typeInto('Customer', 3000, no, '\t', name, '\t', '\t', '\t', email, '\t', phone, '\t', credit);
      await press('Customer', SAVE);
      await waitText('Customer', MESSAGE, 'Record successfully stored');
      assert.equal(sql(`SELECT Name || '|' || Email || '|' || Phone || '|' || CAST(CreditLimit AS INTEGER) || '|' || Active
                        FROM Customers WHERE CustomerNo = ${no}`), `${name}|${email}|${phone}|${credit}|1`);
      assert.equal(await shown('Customer', 3001), name);
    }
    await press('Customer', CANCEL);
  });

  const products = [['BREAD1', 'White bread, 800 g', '2.15'], ['CAKE12', 'Apple cake, 12 pieces', '14.50'],
                    ['CROIS6', 'Croissants, 6 pieces', '4.80']];
  await step('three products typed into the Product form', async () => {
    await menu('Products', 'Product...');
    for (const [code, description, price] of products) {
      await press('Product', RESET);
      await typeInto('Product', 3000, code, '\t', description, '\t', price);
      await press('Product', SAVE);
      await waitText('Product', MESSAGE, 'Record successfully stored');
      assert.equal(sql(`SELECT Description || '|' || UnitPrice FROM Products WHERE ProductCode = '${code}'`), `${description}|${Number(price)}`);
    }
    await press('Product', CANCEL);
  });

  let orderNo;
  await step('an order for a customer picked in the lookup, with three lines through the product lookup', async () => {
    await menu('Orders', 'Order...');
    await press('Order', RESET);
    await press('Order', 11000);  // the customer lookup
    const lookup = panel(page, 'Select Customer');
    await lookup.waitFor();
    await lookup.locator('.row', { hasText: 'Smit Bakery' }).first().click();
    await control(page, 'Select Customer', 1).click();  // OK
    await lookup.waitFor({ state: 'hidden' });
    await settle(page);
    assert.equal(await waitText('Order', 3001, '2101'), '2101');
    await press('Order', SAVE);
    await waitText('Order', MESSAGE, 'Record successfully stored');
    orderNo = await programText('Order', 3000);
    assert.equal(sql(`SELECT CustomerNo FROM Orders WHERE OrderNo = ${orderNo}`), '2101');
    for (const [code, quantity] of [['BREAD1', '10'], ['CAKE12', '2'], ['CROIS6', '5']]) {
      await press('Order', 15001);  // Add a line
      await panel(page, 'Order Line').waitFor();
      await settle(page);
      await press('Order Line', 11001);  // the product lookup (the second relationship)
      const products = panel(page, 'Select Product');
      await products.waitFor();
      await products.locator('.row', { hasText: code }).first().click();
      await control(page, 'Select Product', 1).click();  // OK
      await products.waitFor({ state: 'hidden' });
      await settle(page);
      await typeInto('Order Line', 3004, quantity);
      await press('Order Line', SAVE);
      await waitText('Order Line', MESSAGE, 'Record successfully stored');
      await press('Order Line', CANCEL);
      await panel(page, 'Order Line').waitFor({ state: 'hidden' });
    }
    assert.equal(sql(`SELECT group_concat(ProductCode || ':' || Quantity || ':' || Amount, ' ') FROM
                      (SELECT * FROM OrderLines WHERE OrderNo = ${orderNo} ORDER BY LineNo)`),
                 'BREAD1:10:21.5 CAKE12:2:29 CROIS6:5:24');
  });

  await step('the total is stored and shown with its picture in the form and the list', async () => {
    await press('Order', 105);  // Refresh
    assert.equal(Number(sql(`SELECT Total FROM Orders WHERE OrderNo = ${orderNo}`)), 74.5);
    await waitText('Order', 3006, '74.50');
    const lines = control(page, 'Order', 14001);
    await lines.locator('.row').nth(2).waitFor();
    assert.deepEqual(await lines.locator('.row').nth(1).locator('.cell').allTextContents().then(c => c.filter(x => /\d\.\d\d$/.test(x))),
                     ['14.50', '29.00']);
  });

  await step('a line changed and one deleted; the total follows', async () => {
    const lines = control(page, 'Order', 14001);
    await lines.locator('.row').nth(0).click();
    await press('Order', 16001);  // Edit
    await panel(page, 'Order Line').waitFor();
    await settle(page);
    await typeInto('Order Line', 3004, '20');  // Ctrl+A at once after the click: the 10 it held is replaced
    await press('Order Line', SAVE);
    await waitText('Order Line', MESSAGE, 'Record successfully stored');
    await press('Order Line', CANCEL);
    await lines.locator('.row').nth(2).click();
    await press('Order', 17001);  // Delete
    await reply('Do you wish to delete this record?', 'Yes');
    assert.equal(sql(`SELECT group_concat(ProductCode || ':' || Quantity, ' ') FROM
                      (SELECT * FROM OrderLines WHERE OrderNo = ${orderNo} ORDER BY LineNo)`), 'BREAD1:20 CAKE12:2');
    await press('Order', 105);
    assert.equal(Number(sql(`SELECT Total FROM Orders WHERE OrderNo = ${orderNo}`)), 72);
    await waitText('Order', 3006, '72.00');
  });

  await step('find by example and the four navigation buttons', async () => {
    await press('Order', CANCEL);
    await menu('Customers', 'Customer...');
    await press('Customer', RESET);
    await typeInto('Customer', 3001, 'Jansen%');
    await press('Customer', FIND);
    const found = panel(page, 'Found: All Customers');
    await found.locator('.row', { hasText: 'Jansen' }).waitFor();
    await page.keyboard.press('Enter');  // the first row is selected: Enter takes it
    await found.waitFor({ state: 'hidden' });
    await waitText('Customer', 3000, '2102');
    assert.equal(await shown('Customer', 3001), 'Jansen Brood & Banket');
    const byKey = sql('SELECT CustomerNo FROM Customers ORDER BY CustomerNo').split('\n');
    await press('Customer', FIRST);
    const first = await programText('Customer', 3000);
    await press('Customer', NEXT);
    const second = await programText('Customer', 3000);
    await press('Customer', LAST);
    const last = await programText('Customer', 3000);
    await press('Customer', PREVIOUS);
    const beforeLast = await programText('Customer', 3000);
    const order = [first, second, beforeLast, last];
    const all = sql('SELECT CustomerNo FROM Customers ORDER BY Name').split('\n');
    const expected = byKey.indexOf(first) === 0 ? byKey : all;
    assert.deepEqual(order, [expected[0], expected[1], expected.at(-2), expected.at(-1)]);
    assert.equal(await shown('Customer', 3001), sql(`SELECT Name FROM Customers WHERE CustomerNo = ${beforeLast}`));
  });

  await step('a customer with 40 orders: the list scrolled to its last order, which opens', async () => {
    const values = Array.from({ length: 40 }, (_, i) => `(${7001 + i}, 2103, '2026-0${1 + Math.floor(i / 28)}-${String(1 + (i % 28)).padStart(2, '0')}', 'N', NULL, ${i}.25, NULL, 0)`);
    sql(`INSERT INTO Orders (OrderNo, CustomerNo, OrderDate, Status, DeliveryDate, Total, Notes, LastLineNo) VALUES ${values.join(',')}`);
    await findCustomer('2103');
    await waitText('Customer', 3001, 'Café de Hoek');
    await waitText('Customer', 18000, '(40)');
    const list = control(page, 'Customer', 14000);
    await list.locator('.body').evaluate(b => { b.scrollTop = b.scrollHeight; });
    const lastNo = sql(`SELECT OrderNo FROM Orders WHERE CustomerNo = 2103 ORDER BY OrderDate DESC LIMIT 1 OFFSET 39`);
    const lastRow = list.locator('.row', { hasText: new RegExp(`^\\s*${lastNo}`) });
    await lastRow.waitFor();
    assert.equal(await lastRow.getAttribute('data-i'), '39', 'the oldest order is the 40th row');
    await lastRow.dblclick();
    await panel(page, 'Order').waitFor();
    await waitText('Order', 3000, lastNo);
    await press('Order', CANCEL);
    await press('Customer', CANCEL);
    await panel(page, 'Customer').waitFor({ state: 'hidden' });
  });

  await step('Edit from a view window, then ">" shows the next record of the list', async () => {
    await menu('Customers', 'All Customers...');
    const view = panel(page, 'View All Customers');
    await view.waitFor();
    const rows = view.locator('.row');
    await rows.nth(2).waitFor();
    const names = sql('SELECT Name FROM Customers ORDER BY Name').split('\n');
    await rows.nth(1).click();
    await view.locator('.ctl', { hasText: /^Edit$/ }).click();
    await settle(page);
    const form = panel(page, 'Customer');
    await form.waitFor();
    await waitText('Customer', 3001, names[1]);
    await form.locator(`.ctl[data-id="${NEXT}"]`).last().click();
    await settle(page);
    await waitText('Customer', 3001, names[2]);
  });

  await step('deleting a customer with orders is refused and nothing is deleted', async () => {
    await findCustomer('2101');
    await waitText('Customer', 3001, 'Smit Bakery');
    await press('Customer', DELETE);
    await reply('Do you wish to delete this record?', 'Yes');
    const refusal = page.locator('.panel', { hasText: /related|cannot|Cannot/ }).last();
    await refusal.waitFor({ timeout: 10000 });
    await refusal.locator('.ctl', { hasText: /^OK$/ }).click();
    await settle(page);
    assert.equal(sql('SELECT COUNT(*) FROM Customers WHERE CustomerNo = 2101'), '1');
    assert.ok(Number(sql('SELECT COUNT(*) FROM Orders WHERE CustomerNo = 2101')) >= 1);
  });

  await step('a print-out of the form is written as a PDF and shown in a new tab', async () => {
    const pdf = join(scratch, 'smit-bakery');
    const tab = context.waitForEvent('page', { timeout: 15000 });
    await press('Customer', PRINT);
    const st = await state();
    const dialog = Object.values(st.windows).find(w => !['VARO Orders', 'Customer'].includes(w.title) && !w.title.startsWith('View'));
    if (process.env.VARO_SHOTS) await page.screenshot({ path: join(process.env.VARO_SHOTS, 'clerk-print.png') });
    assert.ok(dialog, 'a dialog asks where to save the print-out: ' + Object.values(st.windows).map(w => w.title).join(', '));
    await control(page, dialog.title, 1).click();  // OK: the PDF printer asks for the file's name
    await settle(page);
    const st2 = await state();
    const save = st2.order.map(h => st2.windows[h]).find(w => w && !['VARO Orders', 'Customer', dialog.title].includes(w.title) && !w.title.startsWith('View'));
    assert.ok(save, 'a dialog asks for the file name');
    const name = panel(page, save.title).locator('input[type="text"]').first();
    await name.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type(pdf);
    await page.keyboard.press('Enter');
    await settle(page);
    assert.ok(existsSync(pdf + '.pdf'), 'the PDF with its extension');
    const opened = await tab;
    // The tab starts blank and then loads the one-time link.
    for (let i = 0; i < 100 && !/\/file\//.test(opened.url()); i++) await new Promise(r => setTimeout(r, 100));
    assert.match(opened.url(), /\/file\/[0-9a-f]{32}\/smit-bakery\.pdf$/);
  });

  await step('closing a form with unsaved changes asks first; No leaves the database as it was', async () => {
    const before = sql('SELECT Phone FROM Customers WHERE CustomerNo = 2101');
    await typeInto('Customer', 3004, '099-0000000');
    await page.keyboard.press('Escape');
    await reply('Save changes to this record?', 'No');
    await panel(page, 'Customer').waitFor({ state: 'hidden' });
    assert.equal(sql('SELECT Phone FROM Customers WHERE CustomerNo = 2101'), before);
    // The view window the form came from still shows its list.
    const view = panel(page, 'View All Customers');
    await view.locator('.row', { hasText: 'Smit Bakery' }).waitFor({ timeout: 5000 });
  });

  await step('no script errors on the page', async () => assert.deepEqual(errors, []));
} finally {
  await test.cleanup(app);
}
process.exit(test.finish());
