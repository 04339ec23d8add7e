// Benchmark of the web display with varo-demo in headless Chromium, on loopback:
//  - click round trip: from a click the page posts to the page having drawn the program's answer
//    (a check box toggling), median and 90th percentile over many clicks; the baseline is the
//    page's own POST of an empty input batch (HTTP alone), measured in the same run;
//  - the state bytes sent for the 10,000-row list view: its window in a whole-state message, and
//    the diff one scroll step sends;
//  - key to echo: from a character's key press to the character shown in the box that takes it,
//    typing ten characters into one box, Tab, ten into the next, at full speed and with 40 ms
//    between keys (median and 99th percentile; a frame is 16.7 ms).
// Usage: node bench.mjs PATH/TO/varo-demo [CLICKS]
import { startDemo, launchBrowser } from './browser.mjs';

const [demoPath, clicksArg] = process.argv.slice(2);
const clicks = Number(clicksArg || 200);
const demo = await startDemo(demoPath);
const browser = await launchBrowser();
const stats = xs => {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], p90: s[Math.floor(s.length * 0.9)], min: s[0], max: s[s.length - 1] };
};
try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
  await page.goto(demo.url);
  await page.locator('.ctl[data-id="106"]').waitFor();

  const times = await page.evaluate(async n => {
    const box = document.querySelector('.ctl[data-id="106"]');
    const out = [];
    for (let i = 0; i < n; i++) {
      const before = box.getAttribute('aria-checked');
      const t0 = performance.now();
      await new Promise(resolve => {
        const seen = () => { if (box.getAttribute('aria-checked') !== before) { document.removeEventListener('varo-drawn', seen); resolve(); } };
        document.addEventListener('varo-drawn', seen);
        box.click();
      });
      out.push(performance.now() - t0);
    }
    return out;
  }, clicks);

  const baseline = await page.evaluate(async n => {
    const out = [];
    for (let i = 0; i < n; i++) {
      const t0 = performance.now();
      await (await fetch('/input', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"events":[]}' })).text();
      out.push(performance.now() - t0);
    }
    return out;
  }, clicks);

  // Key to echo, in the Customer dialog's Name and Code boxes (Tab moves from one to the other and
  // selects the text there, so the ten characters replace what it held).
  const name = page.locator('.ctl[data-id="101"]'), code = page.locator('.ctl[data-id="102"]');
  const echo = {};
  for (const [label, delay] of [['full speed', 0], ['40 ms between keys', 40]]) {
    const lat = [];
    for (let round = 0; round < Math.max(5, Math.round(clicks / 20)); round++) {
      await name.click();
      await page.keyboard.press('Control+A');
      await page.keyboard.press('Backspace');
      await page.waitForFunction(() => window.__varoSettled());
      const first = 'abcdefghij', second = 'klmnopqrst';
      await page.evaluate(([a, b]) => {
        const boxes = [document.querySelector('.ctl[data-id="101"]'), document.querySelector('.ctl[data-id="102"]')];
        const script = [...a].map((ch, i) => [0, a.slice(0, i + 1)]).concat([...b].map((ch, i) => [1, b.slice(0, i + 1).toUpperCase()]));
        const pending = [], out = [];
        let next = 0;
        const check = () => {
          const now = performance.now();
          for (let i = pending.length - 1; i >= 0; i--) {
            const p = pending[i];
            if (boxes[p.box].value.toUpperCase().startsWith(p.expected.toUpperCase())) { out.push(now - p.t0); pending.splice(i, 1); }
          }
        };
        window.__echo = { out, pending, check };
        document.addEventListener('keydown', e => {
          if (e.key.length === 1 && next < script.length) pending.push({ t0: performance.now(), box: script[next][0], expected: script[next++][1] });
        }, true);
        document.addEventListener('input', () => check(), true);
        document.addEventListener('varo-drawn', check);
      }, [first, second]);
      await page.keyboard.type(first, { delay });
      await page.keyboard.press('Tab', { delay });
      await page.keyboard.type(second, { delay });
      await page.waitForFunction(() => { window.__echo.check(); return window.__varoSettled() && window.__echo.pending.length === 0; });
      lat.push(...await page.evaluate(() => window.__echo.out));
      await page.reload();
      await name.waitFor();
      await page.waitForFunction(() => window.__varoSettled && window.__varoSettled());
    }
    echo[label] = stats(lat);
    echo[label].p99 = [...lat].sort((x, y) => x - y)[Math.floor(lat.length * 0.99)];
    echo[label].n = lat.length;
  }

  // The list view: open the Records dialog, then measure one scroll step's diff.
  await page.locator('.ctl[data-id="131"]').click();
  const list = page.locator('.ctl[data-id="201"]');
  await list.locator('.row[data-i="0"]').filter({ hasText: 'Customer 00001' }).waitFor();
  const full = await page.evaluate(async () => {
    const s = await (await fetch('/state')).json();
    const records = Object.values(s.windows).find(w => w.title === 'Records');
    return { whole: JSON.stringify(s).length, window: JSON.stringify(records).length };
  });
  await page.waitForTimeout(300);
  const before = await page.evaluate(() => window.__varoBytes);
  await list.locator('.body').evaluate(b => { b.scrollTop = 5000 * 17; });
  await list.locator('.row[data-i="5000"]').filter({ hasText: 'Customer 05001' }).waitFor();
  await page.waitForTimeout(300);
  const scrollBytes = await page.evaluate(b => window.__varoBytes - b, before);

  const c = stats(times), b = stats(baseline);
  console.log(`click round trip (page click -> change drawn), ${clicks} clicks: median ${c.median.toFixed(2)} ms, p90 ${c.p90.toFixed(2)} ms, min ${c.min.toFixed(2)} ms, max ${c.max.toFixed(2)} ms`);
  console.log(`baseline (empty input POST), ${clicks} posts: median ${b.median.toFixed(2)} ms, p90 ${b.p90.toFixed(2)} ms`);
  console.log(`ratio click_round_trip: ${(c.median / b.median).toFixed(2)} (measured / baseline, median)`);
  for (const [label, e] of Object.entries(echo))
    console.log(`key to echo, ${label}, ${e.n} characters: median ${e.median.toFixed(2)} ms, p99 ${e.p99.toFixed(2)} ms, max ${e.max.toFixed(2)} ms; ratio to a frame (16.7 ms), median: ${(e.median / 16.7).toFixed(2)}`);
  console.log(`state bytes, 10,000-row list view: whole state ${full.whole} B, its window ${full.window} B; one scroll to row 5000: ${scrollBytes} B`);
} finally {
  await browser.close();
  await demo.stop();
}
