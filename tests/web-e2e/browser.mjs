// Shared by the end-to-end test and the benchmark: starts varo-demo, reads the URL it prints and
// launches Debian's Chromium through playwright-core (no browser download; the flags keep it off
// the network).
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.VARO_CHROMIUM || '/usr/bin/chromium';
const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Starts a program that prints "VARO display: URL" and resolves with that URL.
export async function startProgram(path, args, options = {}) {
  const child = spawn(path, args, { stdio: ['ignore', 'pipe', 'inherit'], ...options });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`${path} printed no URL: ${out}`)), 15000);
    child.stdout.on('data', d => {
      out += d;
      const m = out.match(/^VARO display: (http:\/\/\S+)$/m);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on('exit', code => reject(new Error(`${path} ended early with ${code}`)));
  });
  return { child, url, stop: () => new Promise(r => { if (child.exitCode !== null) r(); else { child.once('exit', r); child.kill('SIGTERM'); } }) };
}

export function startDemo(demoPath) {
  return startProgram(demoPath, ['--no-browser', '--port', '0']);
}

// A test file's steps: each runs, failures are counted and reported, the summary line is the one
// the test runners read ("N passed, N failed").
export function stepper() {
  let failures = 0, passes = 0;
  return {
    async step(name, fn) {
      try {
        await fn();
        passes++;
        console.log('ok -', name);
      } catch (e) {
        failures++;
        console.log('not ok -', name, '\n  ', String(e.message).split('\n').join('\n   '));
      }
    },
    finish() {
      console.log(`${passes} passed, ${failures} failed`);
      return failures ? 1 : 0;
    },
  };
}

// The panel of a top-level window by its exact title, and a control in it by its id.
export const panel = (page, title) => page.locator('.panel', { has: page.locator('.caption .title', { hasText: new RegExp(`^${title}$`) }) });
export const control = (page, title, id) => panel(page, title).locator(`.ctl[data-id="${id}"]`);

// Waits until the page has drawn a state that reflects everything sent so far.
export async function settle(page) {
  await page.evaluate(() => new Promise(resolve => {
    const start = performance.now();
    const check = () => {
      if (window.__varoSettled && window.__varoSettled() && performance.now() - start > 40) resolve();
      else setTimeout(check, 20);
    };
    check();
  }));
}

// Playwright starts the browser with a fresh temporary profile of its own.
export async function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, args: FLAGS, headless: true });
}
