// End-to-end test of the web display: a person's session with varo-demo in headless Chromium.
// Usage: node demo.test.mjs PATH/TO/varo-demo SCREENSHOT.png
import assert from 'node:assert/strict';
import http from 'node:http';
import { startDemo, launchBrowser } from './browser.mjs';

const [demoPath, screenshot] = process.argv.slice(2);
const demo = await startDemo(demoPath);
const browser = await launchBrowser();
let failures = 0, passes = 0;

async function step(name, fn) {
  try {
    await fn();
    passes++;
    console.log('ok -', name);
  } catch (e) {
    failures++;
    console.log('not ok -', name, '\n  ', e.message.split('\n').join('\n   '));
  }
}

const panel = (page, title) => page.locator('.panel', { has: page.locator('.caption .title', { hasText: new RegExp(`^${title}$`) }) });
const control = (page, title, id) => panel(page, title).locator(`.ctl[data-id="${id}"]`);
const focusedId = page => page.evaluate(() => document.activeElement && document.activeElement.closest('.ctl')?.dataset.id);

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, res => { res.resume(); resolve(res.statusCode); }).on('error', reject);
  });
}

try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));

  await step('the page opens with the token and hides it', async () => {
    await page.goto(demo.url);
    await panel(page, 'Customer').waitFor();
    assert.equal(new URL(page.url()).search, '');
    await assert.doesNotReject(panel(page, 'VARO demo').waitFor());
  });

  await step('typing goes into the focused edit and the program sees it', async () => {
    const name = control(page, 'Customer', 101);
    await name.click();
    await page.keyboard.type('Ada Lovelace');
    // The main window's status bar shows the program's own EN_CHANGE handling.
    await page.locator('.statusbar .part', { hasText: 'Name: Ada Lovelace' }).waitFor();
  });

  await step('Tab moves the focus to the next control, upper case is applied', async () => {
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => document.activeElement?.closest('.ctl')?.dataset.id === '102');
    await page.keyboard.type('ab-7');
    await page.waitForFunction(() => document.querySelector('.ctl[data-id="102"]').value === 'AB-7');
    await page.keyboard.press('Shift+Tab');
    await page.waitForFunction(() => document.activeElement?.closest('.ctl')?.dataset.id === '101');
  });

  await step('a password is typed but never shown', async () => {
    await control(page, 'Customer', 103).click();
    await page.keyboard.type('s3cret');
    await page.waitForFunction(() => document.querySelector('.ctl[data-id="103"]').value === '******');
  });

  await step('a combo box item is chosen', async () => {
    await control(page, 'Customer', 104).locator('.arrow').click();
    await page.locator('.dropdown .li', { hasText: 'Norway' }).click();
    await control(page, 'Customer', 104).locator('.shown', { hasText: 'Norway' }).waitFor();
    await page.locator('.statusbar .part', { hasText: 'Country: Norway' }).waitFor();
  });

  await step('check boxes keep their states', async () => {
    const verified = control(page, 'Customer', 107);
    assert.equal(await verified.getAttribute('aria-checked'), 'mixed');
    await control(page, 'Customer', 106).click();
    await page.waitForFunction(() => document.querySelector('.ctl[data-id="106"]').getAttribute('aria-checked') === 'true');
  });

  await step('clicking the default button runs the program', async () => {
    await control(page, 'Customer', 1).click();
    await control(page, 'Customer', 120).filter({ hasText: 'Saved Ada Lovelace (AB-7) in Norway.' }).waitFor();
    const color = await control(page, 'Customer', 120).evaluate(e => getComputedStyle(e).color);
    assert.equal(color, 'rgb(200, 0, 0)');
  });

  await step('a message box blocks its owner and is answered', async () => {
    await control(page, 'Customer', 130).click();
    const box = panel(page, 'VARO demo').filter({ hasText: 'Do you want to save the changes to Ada Lovelace?' });
    await box.waitFor();
    // The dialog under the box takes no input meanwhile.
    await page.waitForFunction(() => [...document.querySelectorAll('.panel')].some(p =>
      p.querySelector('.caption .title').textContent === 'Customer' && !p.querySelector('.blocker').hidden));
    await box.locator('.pushbutton', { hasText: 'No' }).click();
    await control(page, 'Customer', 120).filter({ hasText: 'You answered No.' }).waitFor();
  });

  await step('the big list view scrolls to a far row', async () => {
    await control(page, 'Customer', 131).click();
    const list = control(page, 'Records', 201);
    await list.waitFor();
    assert.equal(await list.locator('.head .col').first().textContent(), 'No.');
    await list.locator('.body').evaluate(b => { b.scrollTop = 9876 * 17; });
    const row = list.locator('.row[data-i="9876"]');
    await row.filter({ hasText: 'Customer 09877' }).waitFor();
    await row.click();
    await control(page, 'Records', 202).filter({ hasText: 'Selected: row 9877, Customer 09877' }).waitFor();
    await page.keyboard.press('ArrowDown');
    await control(page, 'Records', 202).filter({ hasText: 'Selected: row 9878' }).waitFor();
  });

  await step('Esc closes the modal dialog', async () => {
    await page.keyboard.press('Escape');
    await panel(page, 'Records').waitFor({ state: 'detached' });
  });

  await step('a second tab and a reload see the same state', async () => {
    const other = await browser.newPage();
    await other.goto(demo.url);
    await control(other, 'Customer', 120).filter({ hasText: 'You answered No.' }).waitFor();
    await other.reload();
    await control(other, 'Customer', 102).evaluate(e => e.value).then(v => assert.equal(v, 'AB-7'));
    await other.close();
  });

  await step('the menu bar opens and runs a command', async () => {
    await panel(page, 'VARO demo').locator('.menubar .top', { hasText: 'File' }).click();
    await page.locator('.menu .item', { hasText: 'Message box...' }).click();
    const box = panel(page, 'VARO demo').filter({ hasText: 'This is a message box of the windowing layer.' });
    await box.waitFor();
    await page.keyboard.press('Enter');
    await box.waitFor({ state: 'detached' });
  });

  await step('requests without the token or from elsewhere are refused', async () => {
    const base = new URL(demo.url);
    assert.equal(await get(`${base.origin}/`), 401);
    assert.equal(await get(`${base.origin}/state`), 401);
    assert.equal(await get(`${base.origin}/state?token=wrong`), 401);
    assert.equal(await get(`${base.origin}/state?token=${base.searchParams.get('token')}`), 200);
    assert.equal(await get(`${base.origin}/state?token=${base.searchParams.get('token')}`, { Host: 'evil.example:80' }), 403);
  });

  await step('the page ran without script errors', async () => assert.deepEqual(errors, []));
  if (screenshot) await page.screenshot({ path: screenshot });
} finally {
  await browser.close();
  await demo.stop();
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
