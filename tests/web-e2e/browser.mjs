// Shared by the end-to-end test and the benchmark: starts varo-demo, reads the URL it prints and
// launches Debian's Chromium through playwright-core (no browser download; the flags keep it off
// the network).
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.VARO_CHROMIUM || '/usr/bin/chromium';
const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync'];

export async function startDemo(demoPath) {
  const child = spawn(demoPath, ['--no-browser', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('varo-demo printed no URL: ' + out)), 15000);
    child.stdout.on('data', d => {
      out += d;
      const m = out.match(/^VARO display: (http:\/\/\S+)$/m);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on('exit', code => reject(new Error('varo-demo ended early with ' + code)));
  });
  return { child, url, stop: () => new Promise(r => { child.once('exit', r); child.kill('SIGTERM'); }) };
}

// Playwright starts the browser with a fresh temporary profile of its own.
export async function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, args: FLAGS, headless: true });
}
