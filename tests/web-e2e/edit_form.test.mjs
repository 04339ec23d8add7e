// Browser test of the live edit form: the example's Customer form in the previewer on a small
// SQLite database. A customer is found by typing its number (auto-find), its orders appear in the
// list, the tabs switch pages, and what the page shows is what the database holds.
// Usage: node edit_form.test.mjs PATH/TO/varo-model MODEL.yaml [SCREENSHOT-FOLDER]
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startProgram, panel, control, settle, startBrowserTest } from './browser.mjs';

const [toolPath, modelSource, shots] = process.argv.slice(2);
const test = await startBrowserTest('edit', { toolPath, model: modelSource });
const { scratch, dmd, env, browser, step } = test;
const db = join(scratch, 'orders.db');
const sql = (text) => execFileSync('sqlite3', ['-separator', '|', db, text], { encoding: 'utf8' }).trim();
sql(`CREATE TABLE Customers (CustomerNo INTEGER PRIMARY KEY, Name VARCHAR(60), CustomerType CHAR(1),
       Email VARCHAR(80), Phone VARCHAR(30), CreditLimit NUMERIC(12,2), Active SMALLINT, Since DATE,
       Street VARCHAR(80), PostCode VARCHAR(10), City VARCHAR(40), Country VARCHAR(40), Notes VARCHAR(400));
     CREATE TABLE Products (ProductCode VARCHAR(12) PRIMARY KEY, Description VARCHAR(80), UnitPrice NUMERIC(10,2),
       VatRate NUMERIC(4,1), InStock INTEGER, Priority SMALLINT, Discontinued SMALLINT);
     CREATE TABLE Orders (OrderNo INTEGER PRIMARY KEY, CustomerNo INTEGER, OrderDate DATE, Status CHAR(1),
       DeliveryDate DATE, Total NUMERIC(12,2), Notes VARCHAR(200), LastLineNo INTEGER);
     CREATE TABLE OrderLines (OrderNo INTEGER, LineNo SMALLINT, ProductCode VARCHAR(12), Quantity INTEGER,
       UnitPrice NUMERIC(10,2), Amount NUMERIC(12,2), PRIMARY KEY (OrderNo, LineNo));
     INSERT INTO Customers VALUES
       (1, 'Acme Trading', 'W', 'info@acme.example', '020-5550101', 5000, 1, '2020-01-15', 'Main Street 1',
        '1011AB', 'Amsterdam', 'Netherlands', NULL),
       (2, 'Bakker & Zn', 'R', 'shop@bakker.example', '010-5550199', 1000, 1, '2021-03-02', 'Dijkweg 4',
        '3011XX', 'Rotterdam', 'Netherlands', NULL);
     INSERT INTO Orders VALUES (100, 1, '2026-11-02', 'C', NULL, 120.00, NULL, NULL),
       (101, 1, '2026-12-01', 'N', NULL, 42.50, NULL, NULL), (102, 2, '2026-12-05', 'N', NULL, 10.00, NULL, NULL);`);
// The configuration file beside the model turns auto-find on.
writeFileSync(join(scratch, 'orders.INI'), '[Preferences]\nAuto_Find=1\n');

const app = await startProgram(toolPath, ['preview', dmd, 'Customers', '--connect', `DRIVER=SQLite3;DATABASE=${db}`], { env });
if (shots) mkdirSync(shots, { recursive: true });

const programState = page => page.evaluate(async () => (await fetch('/state')).json());
async function programControl(page, id) {
  const w = Object.values((await programState(page)).windows).find(v => v.title === 'Customer');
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
const text = async (page, id) => (await programControl(page, id))?.text ?? null;
async function waitText(page, id, expected) {
  for (let i = 0; i < 100; i++) {
    if (await text(page, id) === expected) return;
    await new Promise(r => setTimeout(r, 50));
  }
  assert.equal(await text(page, id), expected, `control ${id}`);
}

try {
  const page = await browser.newPage({ viewport: { width: 820, height: 720 } });
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(app.url);
  await panel(page, 'Customer').waitFor();
  await settle(page);

  await step('typing the customer number and leaving the key finds the customer', async () => {
    await control(page, 'Customer', 3000).click();
    await page.keyboard.type('1');
    await page.keyboard.press('Tab');
    await settle(page);
    await waitText(page, 140, 'Found record');
    await waitText(page, 3001, 'Acme Trading');
    // The stored code "W" chooses the "Wholesale" button of the Type group.
    assert.equal((await programControl(page, 21001)).check, 1);
  });

  await step("the customer's orders are listed, newest first, with their count", async () => {
    await waitText(page, 18000, '(2)');
    const list = control(page, 'Customer', 14000);
    await list.locator('.row').first().waitFor();
    const first = await list.locator('.row').first().locator('.cell').allTextContents();
    assert.equal(first[0], '101');
    assert.equal(await list.locator('.row').count(), 2);
    if (shots) await panel(page, 'Customer').screenshot({ path: `${shots}/edit-form-live.png`, animations: 'disabled' });
  });

  await step('the Address tab shows the second page of the same record', async () => {
    await panel(page, 'Customer').locator('.tabs .tab', { hasText: 'Address' }).click();
    await control(page, 'Customer', 3010).waitFor({ state: 'visible' });
    await waitText(page, 3010, 'Amsterdam');
    await panel(page, 'Customer').locator('.tabs .tab', { hasText: 'Details' }).click();
    await control(page, 'Customer', 3001).waitFor({ state: 'visible' });
  });

  await step('what the page shows is what the database holds', async () => {
    const [name, email, phone, city, street] = sql('SELECT Name, Email, Phone, City, Street FROM Customers WHERE CustomerNo = 1').split('|');
    assert.equal(await text(page, 3001), name);
    assert.equal(await text(page, 3003), email);
    assert.equal(await text(page, 3004), phone);
    assert.equal(await text(page, 3010), city);
    assert.equal(await text(page, 3008), street);
    const shown = await page.evaluate(() => [...document.querySelectorAll('.ctl[data-id="3001"]')].map(e => e.value));
    assert.ok(shown.includes(name), JSON.stringify(shown));
  });

  await step('an edit stored from the page reaches the database', async () => {
    await control(page, 'Customer', 3004).click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('020-5550102');
    await control(page, 'Customer', 100).click();
    await settle(page);
    await waitText(page, 140, 'Record successfully stored');
    assert.equal(sql('SELECT Phone FROM Customers WHERE CustomerNo = 1'), '020-5550102');
  });

  await step('a search on a blank form lists every customer in a find window', async () => {
    await control(page, 'Customer', 103).click();
    await waitText(page, 3001, '');
    await control(page, 'Customer', 101).click();
    const found = panel(page, 'Found: All Customers');
    await found.waitFor();
    await found.locator('.row').nth(1).waitFor();
    assert.equal(await found.locator('.row').count(), 2);
    await found.locator('.row').nth(1).click();
    await settle(page);
    if (shots) await found.screenshot({ path: `${shots}/edit-form-find.png`, animations: 'disabled' });
    await control(page, 'Found: All Customers', 1).click();
    await found.waitFor({ state: 'hidden' });
    await waitText(page, 3001, 'Bakker & Zn');
  });

  await step('the page ran without script errors', async () => assert.deepEqual(errors, []));
} finally {
  for (const context of browser.contexts()) await context.close();
  await app.stop();
}
// The Order form: the "?" beside the customer number pops up the customers to choose from.
const orders = await startProgram(toolPath, ['preview', dmd, 'Orders', '--connect', `DRIVER=SQLite3;DATABASE=${db}`], { env });
try {
  const page = await browser.newPage({ viewport: { width: 820, height: 720 } });
  await page.goto(orders.url);
  await panel(page, 'Order').waitFor();
  await settle(page);
  await step('the lookup lists the customers under its button', async () => {
    await control(page, 'Order', 11000).click();
    const lookup = panel(page, 'Select Customer');
    await lookup.waitFor();
    await lookup.locator('.row').nth(1).waitFor();
    await lookup.locator('.row').first().click();
    await settle(page);
    if (shots) await page.screenshot({ path: `${shots}/edit-form-lookup.png`, animations: 'disabled' });
    await control(page, 'Select Customer', 2).click();
    await lookup.waitFor({ state: 'hidden' });
  });
} finally {
  await test.cleanup(orders);
}
process.exit(test.finish());
