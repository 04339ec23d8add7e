// Benchmark of the web display with varo-demo in headless Chromium, on loopback:
//  - click round trip: from a click the page posts to the page having drawn the program's answer
//    (a check box toggling), median and 90th percentile over many clicks; the baseline is the
//    page's own POST of an empty input batch (HTTP alone), measured in the same run;
//  - the state bytes sent for the 10,000-row list view: its window in a whole-state message, and
//    the diff one scroll step sends.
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
  console.log(`state bytes, 10,000-row list view: whole state ${full.whole} B, its window ${full.window} B; one scroll to row 5000: ${scrollBytes} B`);
} finally {
  await browser.close();
  await demo.stop();
}
