// The page's input queue rules, without a browser: the client's input module against a scripted
// server (fetch) and states arriving when the test says. Covers what decides where typing goes
// and when the program's text and focus may replace the page's.
// Usage: node input_queue.test.mjs
import assert from 'node:assert/strict';
import { stepper } from './browser.mjs';

const requests = [];  // { events, answer(batch) }
globalThis.fetch = async (url, init) => {
  const events = JSON.parse(init.body).events;
  return new Promise((resolve, reject) => {
    requests.push({
      events,
      answer: batch => resolve({ status: 200, json: async () => ({ accepted: events.length, batch }) }),
      fail: () => reject(new Error('connection refused')),
    });
  });
};

const { state } = await import('../../src/web/client/state.js');
const input = await import('../../src/web/client/input.js');
const { send, stateArrived, typesLocally, editSettled, focusSettled, settled } = input;
const tick = () => new Promise(r => setTimeout(r, 0));
async function answer(batch) { requests.shift().answer(batch); await tick(); await tick(); }
function arrive(batch, focus) { state.batch = batch; if (focus !== undefined) state.ui.focus = focus; stateArrived(); }

const { step, finish } = stepper();
const EDIT1 = 11, EDIT2 = 12, BUTTON = 13;
state.ui.focus = EDIT1;

await step('events leave in order, one request at a time', async () => {
  send({ type: 'text', hwnd: EDIT1, text: '2' });
  send({ type: 'text', hwnd: EDIT1, text: '20' });
  send({ type: 'key', vk: 9 });
  assert.equal(requests.length, 1, 'the second waits for the first');
  assert.deepEqual(requests[0].events.map(e => e.type), ['text']);
  await answer(1);
  assert.deepEqual(requests[0].events.map(e => e.type + (e.text ?? e.vk)), ['text20', 'key9']);
  await answer(2);
  assert.equal(requests.length, 0);
});

await step('after Tab, typing goes to the program as characters until the state shows the new focus', async () => {
  assert.equal(typesLocally(EDIT1), false, 'the state does not show the Tab yet');
  assert.equal(focusSettled(), false);
  arrive(1);
  assert.equal(typesLocally(EDIT1), false, 'a state before the Tab');
  arrive(2, EDIT2);
  assert.equal(focusSettled(), true);
  assert.equal(typesLocally(EDIT1), false, 'the box left behind');
  assert.equal(typesLocally(EDIT2), true, 'the box Tab moved to');
});

await step('characters sent to the focus keep the box out of local typing until reflected', async () => {
  send({ type: 'char', text: 'S' }, { typed: true });
  assert.equal(typesLocally(EDIT2), false);
  assert.equal(focusSettled(), true, 'characters typed into a box do not move the focus');
  await answer(3);
  assert.equal(typesLocally(EDIT2), false, 'answered, but no state shows it yet');
  arrive(3);
  assert.equal(typesLocally(EDIT2), true);
});

await step("a box's text is held until the state reflects it, also with a button's key queued behind", async () => {
  send({ type: 'text', hwnd: EDIT2, text: 'Sm' });
  send({ type: 'char', text: 'd' });  // a mnemonic for a button, queued behind the text
  assert.equal(editSettled(EDIT2), false);
  await answer(4);
  assert.deepEqual(requests[0].events.map(e => e.type), ['char']);
  await answer(5);
  arrive(4);
  assert.equal(editSettled(EDIT2), true, 'the text was reflected by batch 4');
  assert.equal(focusSettled(), false, 'the mnemonic is not reflected yet');
  arrive(5, BUTTON);
  assert.equal(settled(), true);
});

await step('scroll positions collapse; long pasted text is split across requests', async () => {
  send({ type: 'key', vk: 9 });
  send({ type: 'scroll', hwnd: 40, top: 1 });
  send({ type: 'scroll', hwnd: 40, top: 9 });
  for (let i = 0; i < 40; i++) send({ type: 'char', text: 'x'.repeat(200) }, { typed: true });
  await answer(6);
  const second = requests[0].events;
  assert.deepEqual(second.filter(e => e.type === 'scroll').map(e => e.top), [9]);
  const bytes = second.filter(e => e.type === 'char').reduce((n, e) => n + e.text.length, 0);
  assert.ok(bytes <= 4000, `at most 4000 characters a request (${bytes})`);
  await answer(7);
  assert.ok(requests.length === 1, 'the rest follows');
  await answer(8);
  arrive(8, EDIT1);
  assert.equal(settled(), true);
});

await step('input lost with the connection holds nothing for ever', async () => {
  send({ type: 'text', hwnd: EDIT1, text: 'lost' });
  requests.shift().fail();
  await tick(); await tick();
  assert.equal(editSettled(EDIT1), true);
  assert.equal(typesLocally(EDIT1), true);
});

await step('a menu item chosen with the mouse ends menu mode at once, until the state shows the choice', async () => {
  globalThis.document ??= { addEventListener() {} };
  const menus = await import('../../src/web/client/menus.js');
  state.windows.set(1, { hwnd: 1, menu: [{ text: '&Customers', open: true, items: [{ text: 'In a &city', id: 401 }] }] });
  arrive(state.batch);
  assert.equal(menus.menuInUse(), true, 'the state shows the menu open');
  menus.leaveMenus({ type: 'menuchoose', hwnd: 1, id: 401 });
  assert.equal(menus.menuInUse(), false, 'the keys typed at once are the focus\'s, not menu keys');
  const batch = state.batch + 1;
  await answer(batch);
  arrive(batch - 1);
  assert.equal(menus.menuInUse(), false, 'a state from before the choice');
  arrive(batch);  // the program still shows a menu after the choice: the state holds again
  assert.equal(menus.menuInUse(), true);
  state.windows.delete(1);
});

process.exit(finish());
