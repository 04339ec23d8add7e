// Browser test of the example's generated forms in the form previewer: only the current tab page
// is drawn and takes input, numeric fields filter what is typed, and the texts of buttons and
// labels fit their controls in the page's fonts.
// Usage: node forms.test.mjs PATH/TO/varo-model MODEL.yaml [SCREENSHOT-FOLDER]
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { startProgram, panel, control, settle, startBrowserTest } from './browser.mjs';

const [toolPath, modelSource, shots] = process.argv.slice(2);
const test = await startBrowserTest('forms', { toolPath, model: modelSource });
const { dmd, env, browser, step } = test;
// No desktop browser is started for the previewer: the test's own browser opens the address.
const app = await startProgram(toolPath, ['preview', dmd], { env });
if (shots) mkdirSync(shots, { recursive: true });

const programState = page => page.evaluate(async () => (await fetch('/state')).json());
async function programControl(page, title, id) {
  const w = Object.values((await programState(page)).windows).find(v => v.title === title);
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

// Texts that do not fit: buttons whose caption comes within 2 px of their edges, labels and check
// boxes whose text is wider (or, wrapped, taller) than the control.
function overflowing(page) {
  return page.evaluate(() => {
    const out = [];
    for (const el of document.querySelectorAll('.panel .ctl')) {
      if (el.offsetParent === null) continue;  // not drawn
      const title = el.closest('.panel').querySelector('.caption .title').textContent;
      const name = `${title}/${el.dataset.id} "${el.textContent}"`;
      if (el.matches('.pushbutton') && el.textContent.trim()) {
        const cap = el.querySelector('.cap').getBoundingClientRect();
        if (cap.width + 4 > el.clientWidth) out.push(`${name}: ${cap.width.toFixed(1)} in ${el.clientWidth}`);
      } else if (el.matches('.static, .check') && el.textContent.trim()) {
        if (el.scrollWidth > el.clientWidth || el.scrollHeight > el.clientHeight + 1) out.push(`${name}: ${el.scrollWidth}x${el.scrollHeight} in ${el.clientWidth}x${el.clientHeight}`);
      }
    }
    return out;
  });
}

try {
  const page = await browser.newPage({ viewport: { width: 1140, height: 1030 } });
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(app.url);
  await panel(page, 'Customer').waitFor();
  await settle(page);

  await step('the classic dialog font is drawn as Liberation Sans', async () => {
    const faces = await page.evaluate(async () => {
      await document.fonts.ready;
      return [...document.fonts].filter(f => f.family.replace(/"/g, '') === 'MS Sans Serif').map(f => `${f.weight}:${f.status}`);
    });
    assert.ok(faces.includes('normal:loaded'), JSON.stringify(faces));
    assert.ok(await page.evaluate(() => document.fonts.check('11px "MS Sans Serif"')));
  });

  await step('no button or label text overflows its control', async () => {
    assert.deepEqual(await overflowing(page), []);
  });

  await step('a hidden tab page is neither drawn nor clicked', async () => {
    const active = control(page, 'Customer', 3006);  // "Active" on the Details page
    await active.waitFor({ state: 'visible' });
    const box = await active.boundingBox();
    await panel(page, 'Customer').locator('.tabs .tab', { hasText: 'Address' }).click();
    await active.waitFor({ state: 'hidden' });
    await page.mouse.click(box.x + 6, box.y + box.height / 2);
    await settle(page);
    const c = await programControl(page, 'Customer', 3006);
    assert.equal(c.hidden, true);
    assert.equal(c.check ?? 0, 0);
    if (shots) await panel(page, 'Customer').screenshot({ path: `${shots}/web-tabbed-form.png`, animations: 'disabled' });
  });

  await step('the texts of the second page fit too', async () => {
    assert.deepEqual(await overflowing(page), []);
    await panel(page, 'Customer').locator('.tabs .tab', { hasText: 'Details' }).click();
    await control(page, 'Customer', 3006).waitFor({ state: 'visible' });
  });

  await step('a numeric field keeps the digits and beeps for the rest', async () => {
    const stock = control(page, 'Product', 3004);
    const before = await page.evaluate(() => Number(document.body.dataset.beeps || 0));
    await stock.click();
    await page.keyboard.type('12abc!x');
    await settle(page);
    await page.waitForFunction(() => document.querySelector('.panel .ctl[data-id="3004"][data-kind="edit"]') &&
      [...document.querySelectorAll('.ctl[data-id="3004"]')].some(e => e.value === '12'));
    assert.equal((await programControl(page, 'Product', 3004)).text, '12');
    assert.ok(await page.evaluate(() => Number(document.body.dataset.beeps || 0)) > before, 'no beep');
  });

  await step('the page ran without script errors', async () => assert.deepEqual(errors, []));
} finally {
  await test.cleanup(app);
}
process.exit(test.finish());
