// Shared by the end-to-end tests and the benchmark: starts varo-demo or another program, reads the
// URL it prints and launches Debian's Chromium through playwright-core (no browser download; the
// flags keep it off the network); the start and end every browser test shares (startBrowserTest).
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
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

// ---- The start and end of a browser test ----------------------------------------------------

// A copy of an example folder in `folder`, without the databases, logs and model files a run left.
export function copyExample(example, folder) {
  cpSync(example, folder, { recursive: true, filter: src => !/\.(db|db-wal|db-shm|log|dmd)$/.test(src) });
}

// The environment a program under test runs in: no desktop display (a program that finds one opens
// a browser of its own) and a configuration folder of its own.
export function programEnv(configHome) {
  const env = { ...process.env, XDG_CONFIG_HOME: configHome };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  return env;
}

// Starts a browser test called `name`: a fresh scratch folder (varo-NAME-... in the temporary
// folder) holding a copy of `example` when one is given and, when varo-model's `toolPath` is, the
// model file (varo.dmd) built from the model source `model` (by default the copy's model.yaml);
// then the browser and the steps. Returns { scratch, dmd, env, browser, step, finish, cleanup }:
// env is programEnv with a configuration folder in the scratch folder; cleanup(...programs) stops
// the programs, closes the browser and removes the scratch folder.
export async function startBrowserTest(name, { example, toolPath, model } = {}) {
  const scratch = mkdtempSync(join(tmpdir(), `varo-${name}-`));
  let dmd = null, browser;
  try {
    if (example) copyExample(example, scratch);
    if (toolPath) {
      dmd = join(scratch, 'varo.dmd');
      execFileSync(toolPath, ['build', model ?? join(scratch, 'model.yaml'), '-o', dmd], { stdio: 'ignore' });
    }
    browser = await launchBrowser();
  } catch (e) {
    rmSync(scratch, { recursive: true, force: true });
    throw e;
  }
  const { step, finish } = stepper();
  return {
    scratch, dmd, env: programEnv(join(scratch, '.config')), browser, step, finish,
    async cleanup(...programs) {
      for (const p of programs) if (p) await p.stop();
      await browser.close();
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}
