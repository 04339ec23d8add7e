// Browser test of the controls and windows in varo-demo's gallery and main window: tab pages,
// numeric and limited edits, the date picker (its format, arrow keys, calendar), menus from the
// keyboard, window operations and the screen size, list view columns.
// Usage: node controls.test.mjs PATH/TO/varo-demo [SCREENSHOT-FOLDER]
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { startDemo, launchBrowser, stepper, panel, control, settle } from './browser.mjs';

const [demoPath, shots] = process.argv.slice(2);
const demo = await startDemo(demoPath);
if (shots) mkdirSync(shots, { recursive: true });
const browser = await launchBrowser();
const { step, finish } = stepper();

// The program's own state of a control, window or the interface (not what the page shows).
const programState = page => page.evaluate(async () => (await fetch('/state')).json());
async function programControl(page, id, title) {
  const s = await programState(page);
  const find = list => {
    for (const c of list || []) {
      if (c.id === id) return c;
      const k = find(c.children);
      if (k) return k;
    }
    return null;
  };
  for (const w of Object.values(s.windows)) if (!title || w.title === title) { const c = find(w.controls); if (c) return c; }
  return null;
}
const programWindow = async (page, title) => Object.values((await programState(page)).windows).find(w => w.title === title);
const beeps = page => page.evaluate(() => Number(document.body.dataset.beeps || 0));
const report = page => control(page, 'Gallery', 402);
const reportSays = (page, text) => report(page).filter({ hasText: new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`) }).waitFor();

try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.goto(demo.url);
  await panel(page, 'Customer').waitFor();

  await step('the screen is the viewport, and follows it', async () => {
    await settle(page);
    assert.deepEqual((await programState(page)).ui.screen, [1100, 760]);
    await page.setViewportSize({ width: 1000, height: 700 });
    await page.waitForFunction(async () => JSON.stringify((await (await fetch('/state')).json()).ui.screen) === '[1000,700]');
    await page.setViewportSize({ width: 1100, height: 760 });
    await page.waitForFunction(async () => JSON.stringify((await (await fetch('/state')).json()).ui.screen) === '[1100,760]');
  });

  await step('combo boxes: a pick focuses the combo, F4 and Alt+Down drop the list, Esc closes only the list', async () => {
    const country = control(page, 'Customer', 104);
    await control(page, 'Customer', 101).click();
    await country.locator('.arrow').click();
    await page.locator('.dropdown .li', { hasText: 'France' }).click();
    await country.locator('.shown', { hasText: 'France' }).waitFor();
    await settle(page);
    const combo = await programControl(page, 104, 'Customer');
    assert.equal((await programState(page)).ui.focus, combo.hwnd);
    for (const key of ['F4', 'Alt+ArrowDown']) {
      await page.keyboard.press(key);
      await page.locator('.dropdown').waitFor();
      await page.waitForFunction(async () => {
        const s = await (await fetch('/state')).json();
        const w = Object.values(s.windows).find(v => v.title === 'Customer');
        return w.controls.find(c => c.id === 104).dropped === true;
      });
      await page.keyboard.press('Escape');
      await page.locator('.dropdown').waitFor({ state: 'detached' });
      await settle(page);
      assert.ok(await panel(page, 'Customer').isVisible(), `${key}: Esc closed the dialog`);
      assert.equal((await programControl(page, 104, 'Customer')).dropped ?? false, false);
    }
  });

  await step('Alt selects the menu bar; keys move in it; Enter chooses an item, not the default button', async () => {
    await control(page, 'Customer', 101).click();
    await panel(page, 'VARO demo').locator('.client').click({ position: { x: 200, y: 150 } });
    await page.waitForFunction(() => document.querySelector('.panel.active .caption .title')?.textContent === 'VARO demo');
    await page.keyboard.press('Alt');
    await panel(page, 'VARO demo').locator('.menubar .top.hilite', { hasText: 'File' }).waitFor();
    await page.keyboard.press('ArrowDown');
    await page.locator('.menu .item.hilite', { hasText: 'Customer...' }).waitFor();
    await page.keyboard.press('ArrowDown');
    await page.locator('.menu .item.hilite', { hasText: 'Records...' }).waitFor();
    await page.keyboard.press('ArrowDown');
    await page.locator('.menu .item.hilite', { hasText: 'Gallery...' }).waitFor();
    await page.keyboard.press('Enter');
    await panel(page, 'Gallery').waitFor();
    await page.waitForSelector('.menu', { state: 'detached' });
    // The Customer dialog's OK was not pressed.
    assert.equal((await programControl(page, 120, 'Customer')).text, '');
  });

  await step('a new dialog has the focus on its first control', async () => {
    await settle(page);
    const s = await programState(page);
    const tabs = await programControl(page, 401, 'Gallery');
    assert.equal(s.ui.focus, tabs.hwnd);
    await page.waitForFunction(h => document.activeElement?.closest('.ctl')?.dataset.hwnd === String(h), tabs.hwnd);
  });

  await step('only the current tab page is drawn and takes clicks', async () => {
    const active = control(page, 'Gallery', 421), quantity = control(page, 'Gallery', 411);
    assert.equal(await active.isVisible(), false);
    assert.equal(await quantity.isVisible(), true);
    await panel(page, 'Gallery').locator('.tabs .tab', { hasText: 'Choices' }).click();
    await active.waitFor({ state: 'visible' });
    assert.equal(await quantity.isVisible(), false);
    await active.click();
    await reportSays(page, 'Active: on');
    await panel(page, 'Gallery').locator('.tabs .tab', { hasText: 'Fields' }).click();
    await active.waitFor({ state: 'hidden' });
    // A click where the hidden check box lies reaches what is drawn there, never the check box.
    const box = await quantity.boundingBox();
    await page.mouse.click(box.x - 60, box.y + 8);
    await settle(page);
    assert.equal((await programControl(page, 421)).check, 1);
    assert.equal((await programControl(page, 421)).hidden, true);
  });

  await step('a numeric field keeps the digits of what is typed and beeps for the rest', async () => {
    const quantity = control(page, 'Gallery', 411);
    const before = await beeps(page);
    await quantity.click();
    await page.keyboard.type('12abc!x');
    await reportSays(page, 'Quantity: 12');
    await page.waitForFunction(() => document.querySelector('.ctl[data-id="411"]').value === '12');
    assert.ok(await beeps(page) > before, 'no beep');
    assert.equal((await programControl(page, 411)).text, '12');
    await page.keyboard.type('3');  // the caret stayed at the end
    await reportSays(page, 'Quantity: 123');
    await page.keyboard.press('Home');
    await page.keyboard.type('x9');
    await reportSays(page, 'Quantity: 9123');
    // The box takes the program's text once the reply to its own change is in (it may come after
    // the state that the report shows).
    await page.waitForFunction(() => document.querySelector('.ctl[data-id="411"]').value === '9123');
    assert.equal(await quantity.evaluate(e => e.selectionStart), 1);
  });

  await step('an edit limit stops the text at its characters', async () => {
    await control(page, 'Gallery', 413).click();
    const before = await beeps(page);
    await page.keyboard.type('ab€cdefg');  // the euro sign is one character of three bytes
    await reportSays(page, 'Code: AB€CD');
    await page.waitForFunction(() => document.querySelector('.ctl[data-id="413"]').value === 'AB€CD');
    assert.ok(await beeps(page) > before, 'no beep');
  });

  const dateText = () => control(page, 'Gallery', 412).locator('input.value');
  await step('a date picker shows and takes its display format', async () => {
    assert.equal(await dateText().inputValue(), '24/12/2026');
    await dateText().click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('31/01/2027');
    await page.keyboard.press('Tab');
    await reportSays(page, 'Date: 31/01/2027');
    assert.equal((await programControl(page, 412)).text, '31/01/2027');
  });

  await step('the arrow keys step the part of the date under the caret', async () => {
    await dateText().click();
    await dateText().evaluate(e => e.setSelectionRange(4, 4));  // in the month
    await page.keyboard.press('ArrowUp');
    await reportSays(page, 'Date: 28/02/2027');
    await dateText().evaluate(e => e.setSelectionRange(8, 8));  // in the year
    await page.keyboard.press('ArrowDown');
    await reportSays(page, 'Date: 28/02/2026');
  });

  const calendar = () => panel(page, 'Gallery').locator('.calendar');
  await step('F4 opens the calendar, Esc closes only the calendar', async () => {
    await dateText().click();
    await page.keyboard.press('F4');
    await calendar().locator('.month', { hasText: 'February 2026' }).waitFor();
    await calendar().locator('.day.selected', { hasText: /^28$/ }).waitFor();
    await page.keyboard.press('Escape');
    await calendar().waitFor({ state: 'detached' });
    assert.ok(await panel(page, 'Gallery').isVisible());
  });

  await step('Alt+Down opens it, the keys move and Enter picks a day', async () => {
    await page.keyboard.press('Alt+ArrowDown');
    await calendar().waitFor();
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowUp');
    await calendar().locator('.day.hilite', { hasText: /^20$/ }).waitFor();
    await page.keyboard.press('Enter');
    await reportSays(page, 'Date: 20/02/2026');
    await calendar().waitFor({ state: 'detached' });
  });

  await step('the button opens it; another month; a click picks a day', async () => {
    await control(page, 'Gallery', 412).locator('.drop').click();
    await calendar().waitFor();
    await calendar().locator('.nav').last().click();
    await calendar().locator('.month', { hasText: 'March 2026' }).waitFor();
    await calendar().locator('.day', { hasText: /^14$/ }).click();
    await reportSays(page, 'Date: 14/03/2026');
    await calendar().waitFor({ state: 'detached' });
    assert.equal(await dateText().inputValue(), '14/03/2026');
  });

  await step('the calendar in the docs', async () => {
    await dateText().click();
    await page.keyboard.press('F4');
    await calendar().waitFor();
    if (shots) await panel(page, 'Gallery').screenshot({ path: `${shots}/web-date-calendar.png`, animations: 'disabled' });
    await page.keyboard.press('Escape');
    await calendar().waitFor({ state: 'detached' });
  });

  // The colour of a pixel of what the program painted into a control (x, y in the control).
  const pixel = (id, x, y) => control(page, 'Gallery', id).locator('canvas.paint').evaluate((c, [px, py]) => {
    const ratio = c.width / c.clientWidth;
    const d = c.getContext('2d').getImageData(Math.round(px * ratio), Math.round(py * ratio), 1, 1).data;
    return [d[0], d[1], d[2], d[3]];
  }, [x, y]);
  await step('what the program paints is drawn: owner-drawn button, its own window, icons', async () => {
    await panel(page, 'Gallery').locator('.tabs .tab', { hasText: 'Painting' }).click();
    await control(page, 'Gallery', 432).locator('canvas.paint').waitFor();
    await settle(page);
    assert.deepEqual(await pixel(431, 5, 5), [0, 150, 0, 255]);
    assert.deepEqual(await pixel(432, 12, 12), [200, 40, 40, 255]);
    assert.deepEqual(await pixel(432, 36, 12), [40, 160, 60, 255]);
    assert.deepEqual(await pixel(432, 60, 12), [40, 70, 200, 255]);
    const swatchText = await programControl(page, 432);
    assert.ok(swatchText.paint.some(op => op.op === 'text' && op.text === 'Clicks: 0'));
    // The icons (an image op in the window's painting, an icon static) arrive and are drawn.
    await page.waitForFunction(() => {
      const c = document.querySelector('.ctl[data-id="433"] canvas.paint');
      if (!c) return false;
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 0) return true;
      return false;
    });
    await control(page, 'Gallery', 431).click();
    await reportSays(page, 'Painted button pressed');
  });

  await step('a tracked popup menu: owner-drawn heading, pointer highlight, keys, choice', async () => {
    await control(page, 'Gallery', 434).click();
    const popup = page.locator('.menu.popup');
    await popup.waitFor();
    // The heading is what the program painted: navy behind its text.
    await page.waitForFunction(() => {
      const c = document.querySelector('.menu.popup .item.ownerdraw canvas');
      if (!c) return false;
      const d = c.getContext('2d').getImageData(2, 2, 1, 1).data;
      return d[0] === 0 && d[1] === 0 && d[2] === 128 && d[3] === 255;
    });
    await popup.locator('.item', { hasText: 'Blue' }).hover();
    await popup.locator('.item.hilite', { hasText: 'Blue' }).waitFor();
    await page.keyboard.press('ArrowUp');
    await popup.locator('.item.hilite', { hasText: 'Red' }).waitFor();
    await page.keyboard.press('Escape');
    await popup.waitFor({ state: 'detached' });
    await reportSays(page, 'Menu: none');
    await control(page, 'Gallery', 434).click();
    await popup.locator('.item', { hasText: 'Blue' }).click();
    await reportSays(page, 'Menu: Blue');
    await popup.waitFor({ state: 'detached' });
    await panel(page, 'Gallery').locator('.tabs .tab', { hasText: 'Fields' }).click();
  });

  await step('a message box shows its icon', async () => {
    await panel(page, 'VARO demo').locator('.menubar .top', { hasText: 'File' }).click();
    await page.locator('.menu .item', { hasText: 'Message box...' }).click();
    const box = panel(page, 'VARO demo').filter({ hasText: 'This is a message box of the windowing layer.' });
    await box.waitFor();
    await page.waitForFunction(() => [...document.querySelectorAll('.panel')].some(p => {
      const c = p.querySelector('.static canvas.paint');
      if (!c || !p.textContent.includes('This is a message box')) return false;
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 0) return true;
      return false;
    }));
    await page.keyboard.press('Enter');
    await box.waitFor({ state: 'detached' });
  });

  await step('a minimised window waits in the task strip and comes back', async () => {
    await panel(page, 'Gallery').locator('.cbtn.min').click();
    await panel(page, 'Gallery').waitFor({ state: 'hidden' });
    await page.locator('#taskbar .task', { hasText: 'Gallery' }).click();
    await panel(page, 'Gallery').waitFor({ state: 'visible' });
    assert.equal((await programWindow(page, 'Gallery')).showState, 'normal');
  });

  await step('a maximised main window fills the page and is restored', async () => {
    const main = panel(page, 'VARO demo');
    const before = (await programWindow(page, 'VARO demo')).rect;
    await main.locator('.cbtn.max').click();
    await page.waitForFunction(() => document.querySelector('.panel.maximized') !== null);
    await settle(page);
    const box = await main.boundingBox();
    assert.ok(Math.abs(box.width - 1100) <= 2 && box.x <= 0 && box.y <= 0, JSON.stringify(box));
    assert.ok(box.height >= 700, JSON.stringify(box));
    if (shots) await page.screenshot({ path: `${shots}/web-maximized.png`, animations: 'disabled' });
    await page.setViewportSize({ width: 900, height: 700 });
    await page.waitForFunction(() => Math.abs(document.querySelector('.panel.maximized').getBoundingClientRect().width - 900) <= 2);
    await page.setViewportSize({ width: 1100, height: 760 });
    await main.locator('.caption').dblclick();
    await page.waitForFunction(() => document.querySelector('.panel.maximized') === null);
    await settle(page);
    assert.deepEqual((await programWindow(page, 'VARO demo')).rect, before);
  });

  await step('a caption drag moves a window; a border drag sizes it within its limits', async () => {
    const main = panel(page, 'VARO demo');
    const [x, y, w, h] = (await programWindow(page, 'VARO demo')).rect;
    const cap = await main.locator('.caption').boundingBox();
    await page.mouse.move(cap.x + 60, cap.y + 8);
    await page.mouse.down();
    await page.mouse.move(cap.x + 100, cap.y + 38, { steps: 4 });
    await page.mouse.up();
    await page.waitForFunction(async ([x0, y0]) => {
      const s = await (await fetch('/state')).json();
      const r = Object.values(s.windows).find(v => v.title === 'VARO demo').rect;
      return r[0] === x0 + 40 && r[1] === y0 + 30;
    }, [x, y]);
    const box = await main.boundingBox();
    await page.mouse.move(box.x + box.width - 1, box.y + box.height - 1);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width + 59, box.y + box.height + 19, { steps: 4 });
    await page.mouse.up();
    await page.waitForFunction(async ([w0, h0]) => {
      const s = await (await fetch('/state')).json();
      const r = Object.values(s.windows).find(v => v.title === 'VARO demo').rect;
      return r[2] === w0 + 60 && r[3] === h0 + 20;
    }, [w, h]);
    // Far too small: the window stops at its smallest tracking size.
    const now = await main.boundingBox();
    await page.mouse.move(now.x + now.width - 1, now.y + now.height - 1);
    await page.mouse.down();
    await page.mouse.move(now.x + 5, now.y + 5, { steps: 4 });
    await page.mouse.up();
    await settle(page);
    const win = await programWindow(page, 'VARO demo');
    assert.ok(win.rect[2] >= win.minTrack[0] && win.rect[3] >= win.minTrack[1] && win.minTrack[0] > 0, JSON.stringify(win));
  });

  await step('a click on a window activates it', async () => {
    await panel(page, 'Customer').locator('.client').click({ position: { x: 300, y: 20 } });
    await page.waitForFunction(() => document.querySelector('.panel.active .caption .title')?.textContent === 'Customer');
    await panel(page, 'Gallery').locator('.caption').click({ position: { x: 40, y: 8 } });
    await page.waitForFunction(() => document.querySelector('.panel.active .caption .title')?.textContent === 'Gallery');
  });

  await step('a list view column is sized by dragging its divider', async () => {
    await control(page, 'Customer', 131).click();
    const list = control(page, 'Records', 201);
    await list.waitFor();
    const head = await list.locator('.head .col').first().boundingBox();
    await page.mouse.move(head.x + head.width - 1, head.y + 8);
    await page.mouse.down();
    await page.mouse.move(head.x + head.width + 39, head.y + 8, { steps: 4 });
    await page.mouse.up();
    await page.waitForFunction(async () => {
      const s = await (await fetch('/state')).json();
      const w = Object.values(s.windows).find(v => v.title === 'Records');
      return w && w.controls.find(c => c.id === 201).columns[0].width === 100;
    });
    assert.equal(Math.round((await list.locator('.row .cell').first().boundingBox()).width), 100);
    await page.keyboard.press('Escape');
    await panel(page, 'Records').waitFor({ state: 'detached' });
  });

  await step('the page ran without script errors', async () => assert.deepEqual(errors, []));
} finally {
  await browser.close();
  await demo.stop();
}
process.exit(finish());
