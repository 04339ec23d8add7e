// The team server in Chromium: two people in two browser contexts sign in to one `varo serve`
// over HTTPS (a test certificate), each gets a Secure, HttpOnly, SameSite=Strict cookie and a
// session process of its own; both open the same customer, both change it, both store: the second
// gets the conflict question and nothing is lost (on PostgreSQL when VARO_TEST_PG names a cluster,
// else on SQLite). Then one session's process is killed: its page says "This session has ended"
// with a link that signs in again, while the other person keeps working; sign-out ends a session.
// Usage: node serve.test.mjs PATH/TO/varo PATH/TO/varo-model EXAMPLE-FOLDER [SCREENSHOT.png]
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { execFileSync, spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, stepper, panel, control, settle } from './browser.mjs';

const [varoPath, toolPath, example, shot] = process.argv.slice(2);
const scratch = mkdtempSync(join(tmpdir(), 'varo-serve-e2e-'));
cpSync(example, scratch, { recursive: true, filter: src => !/\.(db|db-wal|db-shm|log|dmd)$/.test(src) && !src.endsWith('/login') });
const dmd = join(scratch, 'varo.dmd');
execFileSync(toolPath, ['build', join(scratch, 'model.yaml'), '-o', dmd], { stdio: 'ignore' });
const env = { ...process.env, XDG_CONFIG_HOME: join(scratch, '.config') };
delete env.DISPLAY;
delete env.WAYLAND_DISPLAY;

// The database: a schema of its own on PostgreSQL, else the example's SQLite file.
const pg = process.env.VARO_TEST_PG;
let sql, schema;
if (pg) {
  const part = name => (pg.split(';').find(p => p.toLowerCase().startsWith(name.toLowerCase() + '=')) || '').split('=')[1];
  const pgEnv = { ...process.env, PGHOST: part('Server'), PGPORT: part('Port'), PGDATABASE: part('Database'),
                  PGUSER: part('Uid'), PGPASSWORD: part('Pwd'), PGOPTIONS: '-c client_min_messages=warning' };
  schema = `varo_serve_${process.pid}`;
  const psql = (text, input) => execFileSync('psql', ['-qAtX', '-v', 'ON_ERROR_STOP=1', '-c', text], { env: pgEnv, encoding: 'utf8', input }).trim();
  psql(`DROP SCHEMA IF EXISTS ${schema} CASCADE; CREATE SCHEMA ${schema}`);
  const create = execFileSync(toolPath, ['sql', dmd, '--dialect', 'postgres'], { encoding: 'utf8' });
  const rows = readFileSync(join(scratch, 'utables.sql'), 'utf8');
  execFileSync('psql', ['-qAtX', '-v', 'ON_ERROR_STOP=1'], { env: pgEnv, input: `SET search_path TO ${schema};\n${create}\n${rows}` });
  sql = text => psql(`SET search_path TO ${schema}; ${text}`);
  env.VARO_CONNECT = `${pg};ConnSettings={SET search_path TO ${schema}}`;
  sql.drop = () => psql(`DROP SCHEMA IF EXISTS ${schema} CASCADE`);
} else {
  const db = join(scratch, 'orders.db');
  for (const f of ['varo.sql', 'utables.sql']) execFileSync('sqlite3', [db], { input: readFileSync(join(scratch, f)) });
  sql = text => execFileSync('sqlite3', ['-separator', '|', db, text], { encoding: 'utf8' }).trim();
}

// People, a test certificate, the server.
const accounts = join(scratch, 'accounts');
for (const who of ['alice', 'bob']) execFileSync(varoPath, ['passwd', accounts, who], { input: `${who}-password\n` });
const cert = join(scratch, 'cert.pem'), key = join(scratch, 'key.pem');
execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert, '-days', '2',
                         '-subj', '/CN=localhost', '-addext', 'subjectAltName=DNS:localhost,IP:127.0.0.1'], { stdio: 'ignore' });
const server = spawn(varoPath, ['serve', dmd, '--listen', '127.0.0.1:0', '--accounts', accounts, '--tls-cert', cert, '--tls-key', key],
                     { env, stdio: ['ignore', 'pipe', 'pipe'] });
let log = '';
server.stderr.on('data', d => { log += d; });
const url = await new Promise((resolve, reject) => {
  let out = '';
  const timer = setTimeout(() => reject(new Error(`varo serve printed no address: ${out} ${log}`)), 30000);
  server.stdout.on('data', d => {
    out += d;
    const m = out.match(/^VARO team server: (https:\/\/\S+)$/m);
    if (m) { clearTimeout(timer); resolve(m[1]); }
  });
});
const sessionPid = who => Number([...log.matchAll(new RegExp(`session (\\d+) started for ${who}\\n`, 'g'))].pop()[1]);

const browser = await launchBrowser();
const { step, finish } = stepper();
const SAVE = 100, FIRST = 110, MESSAGE = 140;

async function signIn(page, who) {
  await page.goto(url);  // sent on to the sign-in form
  await page.waitForURL(/\/signin$/);
  await page.fill('input[name=name]', who);
  await page.fill('input[name=password]', `${who}-password`);
  await page.click('button[type=submit]');
  await panel(page, 'VARO Orders').waitFor({ timeout: 60000 });
  await settle(page);
}
async function press(page, title, id) {
  await control(page, title, id).first().click();
  await settle(page);
}
async function programText(page, title, id) {
  const state = await page.evaluate(async () => (await fetch('/state')).json());
  const w = Object.values(state.windows).find(v => v.title === title);
  const walk = list => {
    for (const c of list || []) {
      if (c.id === id && !c.hidden) return c;
      const k = walk(c.children);
      if (k) return k;
    }
    return null;
  };
  return w ? walk(w.controls)?.text ?? null : null;
}
async function waitText(page, title, id, expected) {
  let last;
  for (let i = 0; i < 200; i++) {
    last = await programText(page, title, id);
    if (last === expected) return;
    await new Promise(r => setTimeout(r, 50));
  }
  assert.fail(`control ${id} of ${title}: ${JSON.stringify(last)}, expected ${expected}`);
}
async function openFirstCustomer(page) {
  await panel(page, 'VARO Orders').locator('.menubar .top', { hasText: 'Customers' }).click();
  await page.locator('.menu .item', { hasText: 'Customer...' }).first().click();
  await panel(page, 'Customer').waitFor();
  await settle(page);
  await press(page, 'Customer', FIRST);
}
async function rename(page, name) {
  await control(page, 'Customer', 3001).first().click();
  await page.keyboard.press('Control+A');
  await page.keyboard.type(name);
  await press(page, 'Customer', SAVE);
}

let contexts = [];
try {
  const [a, b] = contexts = [await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 1200, height: 860 } }),
                             await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 1200, height: 860 } })];
  const alice = await a.newPage(), bob = await b.newPage();
  const errors = [];
  for (const p of [alice, bob]) p.on('pageerror', e => errors.push(e.message));

  await step('two people sign in over HTTPS, each with a Secure HttpOnly SameSite=Strict cookie', async () => {
    await signIn(alice, 'alice');
    await signIn(bob, 'bob');
    for (const c of [a, b]) {
      const cookie = (await c.cookies()).find(k => k.name === 'varo_session');
      assert.ok(cookie, 'no session cookie');
      assert.deepEqual([cookie.secure, cookie.httpOnly, cookie.sameSite], [true, true, 'Strict']);
    }
    assert.notEqual(sessionPid('alice'), sessionPid('bob'));
  });

  let first;
  await step('both change the same customer; the second store asks the conflict question; nothing is lost', async () => {
    await openFirstCustomer(alice);
    await openFirstCustomer(bob);
    first = await programText(alice, 'Customer', 3000);
    assert.equal(await programText(bob, 'Customer', 3000), first);
    await rename(alice, 'Changed by Alice');
    await waitText(alice, 'Customer', MESSAGE, 'Record successfully stored');
    await rename(bob, 'Changed by Bob');
    const question = bob.locator('.panel', { hasText: 'Record has been changed by another user' });
    await question.waitFor({ timeout: 15000 });
    assert.equal(sql(`SELECT Name FROM Customers WHERE CustomerNo = ${first}`), 'Changed by Alice');
    // No: reload the record and drop Bob's change; Alice's stays.
    await question.locator('.ctl', { hasText: /^No$/ }).click();
    await settle(bob);
    await waitText(bob, 'Customer', 3001, 'Changed by Alice');
    assert.equal(sql(`SELECT Name FROM Customers WHERE CustomerNo = ${first}`), 'Changed by Alice');
    // Bob stores again on the reloaded record: his change now wins, in the open.
    await rename(bob, 'Changed by Bob');
    await waitText(bob, 'Customer', MESSAGE, 'Record successfully stored');
    assert.equal(sql(`SELECT Name FROM Customers WHERE CustomerNo = ${first}`), 'Changed by Bob');
  });

  await step("a killed session's page says the session ended; the other person works on", async () => {
    process.kill(sessionPid('alice'), 'SIGKILL');
    await alice.getByText('This session has ended').waitFor({ timeout: 30000 });
    if (shot) await alice.screenshot({ path: shot });
    await press(bob, 'Customer', FIRST);
    await waitText(bob, 'Customer', 3000, first);
    await alice.getByRole('link', { name: 'Sign in again' }).click();
    await alice.waitForURL(/\/signin$/);
    await alice.fill('input[name=name]', 'alice');
    await alice.fill('input[name=password]', 'alice-password');
    await alice.click('button[type=submit]');
    await panel(alice, 'VARO Orders').waitFor({ timeout: 60000 });
  });

  await step('sign-out ends the session and its process', async () => {
    const pid = sessionPid('bob');
    await bob.locator('#varo-signout').click();
    await bob.waitForURL(/\/signin$/);
    for (let i = 0; i < 200; i++) {
      try { process.kill(pid, 0); } catch { return; }
      await new Promise(r => setTimeout(r, 50));
    }
    // A zombie not yet reaped counts as ended.
    assert.match(readFileSync(`/proc/${pid}/stat`, 'utf8'), /\) Z/);
  });

  await step('no script errors on the pages', async () => assert.deepEqual(errors, []));
} finally {
  for (const c of contexts) await c.close().catch(() => {});
  await browser.close();
  await new Promise(r => { if (server.exitCode !== null) r(); else { server.once('exit', r); server.kill('SIGTERM'); } });
  if (sql.drop) sql.drop();
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(finish());
