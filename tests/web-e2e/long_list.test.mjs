// Browser test of a long relationship list: the example's Customer form in the previewer on the
// example's tables, with a customer who has 10,000 orders. The list shows its first screen at once
// and reads the rest while the program is idle, so its count becomes exact within seconds; End
// then goes to the last order, and the rows show the values in the form's words (the order's
// status as its item's text, the total in its number picture).
// Usage: node long_list.test.mjs PATH/TO/varo-model EXAMPLE-FOLDER
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startProgram, panel, control, settle, startBrowserTest } from './browser.mjs';

const [toolPath, example] = process.argv.slice(2);
const test = await startBrowserTest('long', { toolPath, model: join(example, 'model.yaml') });
const { scratch, dmd, env, browser, step } = test;
const db = join(scratch, 'orders.db');
const sql = (text) => execFileSync('sqlite3', ['-separator', '|', db], { input: text, encoding: 'utf8' }).trim();
// The example's own tables (varo.sql) and rows (utables.sql), and 10,000 orders more for its first
// customer (one a day).
sql(readFileSync(join(example, 'varo.sql'), 'utf8') + readFileSync(join(example, 'utables.sql'), 'utf8'));
const customer = sql('SELECT MIN(CustomerNo) FROM Customers;');
sql(`WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
     INSERT INTO Orders (OrderNo, CustomerNo, OrderDate, Status, Total)
     SELECT 500000 + i, ${customer}, date('1990-01-01', '+' || i || ' days'), 'C', i * 1000 + 0.5 FROM n;`);
const total = Number(sql(`SELECT COUNT(*) FROM Orders WHERE CustomerNo = ${customer};`));
writeFileSync(join(scratch, 'orders.INI'), '[Preferences]\nAuto_Find=1\n');

const app = await startProgram(toolPath, ['preview', dmd, 'Customers', '--connect', `DRIVER=SQLite3;DATABASE=${db}`], { env });

async function programControl(page, id) {
  const state = await page.evaluate(async () => (await fetch('/state')).json());
  const w = Object.values(state.windows).find(v => v.title === 'Customer');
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

try {
  const page = await browser.newPage({ viewport: { width: 820, height: 720 } });
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(app.url);
  await panel(page, 'Customer').waitFor();
  await settle(page);
  const list = control(page, 'Customer', 14000);

  await step(`the customer's ${total} orders are all counted within seconds`, async () => {
    await control(page, 'Customer', 3000).click();
    await page.keyboard.type(customer);
    await page.keyboard.press('Tab');
    await list.locator('.row').first().waitFor();
    let count = null;
    for (let i = 0; i < 200 && count !== `(${total})`; i++) {
      count = (await programControl(page, 18000))?.text ?? null;
      if (count !== `(${total})`) await new Promise(r => setTimeout(r, 50));
    }
    assert.equal(count, `(${total})`);
    assert.equal((await programControl(page, 14000)).count, total);
  });

  await step('End goes to the last order, and the rows say what the form says', async () => {
    await list.locator('.row').first().click();
    await settle(page);
    await page.keyboard.press('End');
    await settle(page);
    const lv = await programControl(page, 14000);
    assert.equal(lv.selected, total - 1);
    // Newest first: the last row is the oldest order, 1990-01-02, total 1,000.50.
    const last = list.locator('.row.sel');
    await last.waitFor();
    const cells = await last.locator('.cell').allTextContents();
    assert.ok(cells.includes('500001'), cells.join(' | '));
    assert.ok(cells.includes('1,000.50'), cells.join(' | '));
    assert.ok(cells.includes('Confirmed'), cells.join(' | '));
    assert.equal(await list.locator('.body').evaluate(e => e.scrollLeft), 0, 'no sideways scroll');
  });

  await step('the page ran without script errors', async () => assert.deepEqual(errors, []));
} finally {
  await test.cleanup(app);
}
process.exit(test.finish());
