// Sending the user's input to the program (/input): events leave in the order the user made them,
// one request at a time; what happens meanwhile waits and goes in the next request. Scroll
// positions of one list and sizes of the screen collapse into the latest.
import { state } from './state.js';

const queue = [];
let inflight = false;
// Text controls whose text the page changed: the program's copy is not drawn over what the user
// typed until the state reflects the input (the batch the server named in its reply).
const editHolds = new Map();  // hwnd -> batch (Infinity while the request is on the way)
// A control the user focused: the program's focus is not given back to the page until the state
// reflects that input (a state that answers an earlier event, such as the activation of the
// window the user clicked into, would otherwise move the focus away while the user types).
let focusHold = null;  // { hwnd, batch }
const listeners = { settled: [], problem: [] };

export function onSettled(fn) { listeners.settled.push(fn); }
export function onProblem(fn) { listeners.problem.push(fn); }

const COLLAPSE = { scroll: e => e.hwnd, screen: () => 0, colwidth: e => `${e.hwnd}/${e.column}` };

export function send(ev) {
  const key = COLLAPSE[ev.type];
  if (key) {
    const i = queue.findIndex(q => q.type === ev.type && key(q) === key(ev));
    if (i >= 0) { queue[i] = ev; return; }
  }
  if (ev.type === 'text') editHolds.set(ev.hwnd, Infinity);
  if (ev.type === 'char' && state.ui.focus) editHolds.set(state.ui.focus, Infinity);
  if (ev.type === 'focus') focusHold = { hwnd: ev.hwnd, batch: Infinity };
  queue.push(ev);
  pump();
}

let lastBatch = 0;  // the batch after which the state reflects everything sent so far

// True when nothing waits or travels and the state reflects all input sent (tests wait for it).
export function settled() { return !inflight && queue.length === 0 && state.batch >= lastBatch; }

async function pump() {
  if (inflight || queue.length === 0) return;
  inflight = true;
  const batch = queue.splice(0, 1000);
  const held = [...new Set(batch.filter(e => e.type === 'text' || e.type === 'char').map(e => e.hwnd ?? state.ui.focus))];
  try {
    const r = await fetch('/input', { method: 'POST', headers: { 'Content-Type': 'application/json' },
                                      body: JSON.stringify({ events: batch }) });
    const reply = await r.json().catch(() => ({}));
    lastBatch = Math.max(lastBatch, reply.batch ?? 0);
    if (reply.rejected && reply.rejected.length) console.warn('input refused', reply.rejected);
    let settledNow = false;
    if (focusHold && focusHold.batch === Infinity && batch.some(e => e.type === 'focus' && e.hwnd === focusHold.hwnd) &&
        !queue.some(e => e.type === 'focus')) {
      focusHold.batch = reply.batch ?? 0;
      if (state.batch >= focusHold.batch) settledNow = true;
    }
    for (const h of held) {
      const pending = queue.some(e => (e.type === 'text' && e.hwnd === h) || e.type === 'char');
      if (!pending) editHolds.set(h, reply.batch ?? 0);
      if (!pending && state.batch >= (reply.batch ?? 0)) settledNow = true;
    }
    // The state may have overtaken the reply: draw the program's text now.
    if (settledNow) listeners.settled.forEach(fn => fn());
    if (r.status === 401 || r.status === 403) listeners.problem.forEach(fn => fn('The display refused the input: ' + (reply.error || r.status)));
  } catch (e) {
    for (const h of held) editHolds.delete(h);
    focusHold = null;
    listeners.problem.forEach(fn => fn('The program does not answer.'));
  } finally {
    inflight = false;
    if (queue.length) pump();
  }
}

// True when the program's text of a control may replace what the page shows.
export function editSettled(hwnd) {
  const hold = editHolds.get(hwnd);
  if (hold === undefined) return true;
  if (state.batch >= hold) { editHolds.delete(hwnd); return true; }
  return false;
}

// The control the user focused while the state does not yet reflect it (null when none): the page
// keeps the focus where the user put it meanwhile.
export function userFocusHeld() {
  if (!focusHold) return null;
  if (state.batch >= focusHold.batch) { focusHold = null; return null; }
  return focusHold.hwnd;
}
