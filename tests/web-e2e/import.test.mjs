// Browser test of the import wizard: the example's Product form in the previewer (with the data
// tools installed) on a small SQLite database. "&Import" opens the wizard; a small CSV file goes
// through its six pages; the progress window reports the records stored; they are in the database
// and a search on the blank form lists them in a find window.
// Usage: node import.test.mjs PATH/TO/varo-model PATH/TO/tools-import-preview MODEL.yaml
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startProgram, panel, control, settle, startBrowserTest } from './browser.mjs';

const [toolPath, previewPath, modelSource] = process.argv.slice(2);
const test = await startBrowserTest('import', { toolPath, model: modelSource });
const { scratch, dmd, env, browser, step } = test;
const db = join(scratch, 'orders.db');
const csv = join(scratch, 'products.csv');
const sql = (text) => execFileSync('sqlite3', ['-separator', '|', db, text], { encoding: 'utf8' }).trim();
sql(`CREATE TABLE Products (ProductCode VARCHAR(12) PRIMARY KEY, Description VARCHAR(80), UnitPrice NUMERIC(10,2),
       VatRate NUMERIC(4,1), InStock INTEGER, Priority SMALLINT, Discontinued SMALLINT);
     CREATE TABLE OrderLines (OrderNo INTEGER, LineNo SMALLINT, ProductCode VARCHAR(12), Quantity INTEGER,
       UnitPrice NUMERIC(10,2), Amount NUMERIC(12,2), PRIMARY KEY (OrderNo, LineNo));
     INSERT INTO Products (ProductCode, Description, UnitPrice, VatRate) VALUES ('A100', 'Anvil', 99.50, 21);`);
writeFileSync(csv, 'Code,Description,Price\nB200,"Bolts, box of 50",$4.75\nC300,Chisel,"$1,250.00"\nA100,Anvil XL,120\n');

const app = await startProgram(previewPath, [dmd, 'Products', '--connect', `DRIVER=SQLite3;DATABASE=${db}`], { env });

const NEXT = 0x3024, FINISH = 0x3025;
const programWindow = async (page, title) =>
  Object.values((await page.evaluate(async () => (await fetch('/state')).json())).windows).find(w => w.title === title);
function findControl(list, id) {
  for (const c of list || []) {
    if (c.id === id && c.visible !== false) return c;
    const k = findControl(c.children, id);
    if (k) return k;
  }
  return null;
}
async function waitFor(what, test) {
  for (let i = 0; i < 200; i++) {
    if (await test()) return;
    await new Promise(r => setTimeout(r, 50));
  }
  assert.fail(`timed out waiting for ${what}`);
}
async function press(page, title, id) {
  await control(page, title, id).click();
  await settle(page);
}
async function choose(page, title, id, text) {
  await control(page, title, id).locator('.shown').click();
  await page.locator('.dropdown .li', { hasText: text }).first().click();
  await settle(page);
}

try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 760 } });
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(app.url);
  await panel(page, 'Product').waitFor();
  await settle(page);

  await step('"&Import" opens the wizard with a new template', async () => {
    await press(page, 'Product', 200);
    await panel(page, 'Import File').waitFor();
    const w = await programWindow(page, 'Import File');
    assert.equal(findControl(w.controls, 1003).text, 'My Template');
    await press(page, 'Import File', NEXT);
  });

  await step('the input file and the destination (the opening form\'s entity)', async () => {
    await control(page, 'Import File', 1010).click();
    await page.keyboard.type(csv);
    await settle(page);
    const w = await programWindow(page, 'Import File');
    assert.equal(findControl(w.controls, 1012).text, 'Product');
    await press(page, 'Import File', NEXT);
  });

  await step('the separator is the comma, the preview shows the file', async () => {
    await waitFor('the separator page', async () => {
      const w = await programWindow(page, 'Import File');
      return findControl(w.controls, 1021)?.check === 1;
    });
    const w = await programWindow(page, 'Import File');
    assert.match(findControl(w.controls, 1028).text, /^Code,Description,Price/);
    await press(page, 'Import File', NEXT);
  });

  await step('the columns are mapped to the attributes', async () => {
    const list = control(page, 'Import File', 1030);
    await list.locator('.row').nth(2).waitFor();
    const targets = ['*Code []', '*Description []', '*Unit Price []'];
    for (let i = 0; i < 3; i++) {
      await list.locator('.row').nth(i).click();
      await settle(page);
      await choose(page, 'Import File', 1032, targets[i]);
    }
    const cells = await list.locator('.row').nth(2).locator('.cell').allTextContents();
    assert.equal(cells[1], 'Unit Price');
    await press(page, 'Import File', NEXT);
    await press(page, 'Import File', NEXT);
  });

  await step('Finish runs the import in the progress window', async () => {
    await press(page, 'Import File', FINISH);
    await panel(page, 'ImportWizard').waitFor();
    await waitFor('the import to end', async () => {
      const w = await programWindow(page, 'ImportWizard');
      return w && findControl(w.controls, 1063)?.text === '&Close';
    });
    const w = await programWindow(page, 'ImportWizard');
    const items = findControl(w.controls, 1060).items;
    assert.equal(items[0], 'Processing template My Template...');
    assert.equal(items.at(-1), '3 lines processed, 2 records inserted, 1 records updated.');
    await press(page, 'ImportWizard', 1063);
    await panel(page, 'ImportWizard').waitFor({ state: 'hidden' });
  });

  await step('the records are in the database', async () => {
    assert.equal(sql("SELECT Description, UnitPrice FROM Products WHERE ProductCode = 'B200'"), 'Bolts, box of 50|4.75');
    assert.equal(sql("SELECT UnitPrice FROM Products WHERE ProductCode = 'C300'"), '1250');
    assert.equal(sql("SELECT Description FROM Products WHERE ProductCode = 'A100'"), 'Anvil XL');
  });

  await step('a search on the blank form lists them in a find window', async () => {
    await press(page, 'Product', 103);
    await press(page, 'Product', 101);
    const found = panel(page, 'Found: All Products');
    await found.waitFor();
    await found.locator('.row').nth(2).waitFor();
    const codes = [];
    for (let i = 0; i < 3; i++) codes.push((await found.locator('.row').nth(i).locator('.cell').allTextContents())[0]);
    assert.deepEqual(codes.sort(), ['A100', 'B200', 'C300']);
  });

  await step('the page ran without script errors', async () => assert.deepEqual(errors, []));
} finally {
  await test.cleanup(app);
}
process.exit(test.finish());
