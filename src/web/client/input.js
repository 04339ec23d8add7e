// Sending the user's input to the program (/input), in the order the user made it.
//
// Every event is numbered when the user makes it and leaves in that order, one request at a time;
// what happens meanwhile waits for the next request. Scroll positions of one list, sizes of the
// screen and column widths collapse into the latest. The reply names the batch after which the
// program's state shows the request; an event is "reflected" once a state of that batch has
// arrived. Three questions are answered from that:
//
// * May the browser edit a box locally? Only when the box is the program's focus, no key or click
//   that may move that focus travels, and no characters typed into the program's focus do either
//   (typesLocally). Otherwise what the user types goes to the program's focus as characters,
//   applied there in order as a window system's input queue does (typing.js).
// * May the program's text replace what a box shows? Not while the page changed the box by an
//   event the state does not reflect yet (editSettled).
// * May the program's focus be given to the page? Not while a key or click that may move it is
//   not reflected (focusSettled): the state would move the focus back under the user's hands.
import { state } from './state.js';

const queue = [];             // events not sent yet, with their numbers (seqOf)
const seqOf = new WeakMap();  // event -> its number
let seq = 0;                  // the number of the latest event
let inflight = false;
const answers = [];           // answered requests the state may not show yet: { last, batch }
let reflectedUpTo = 0;        // every event up to this number is shown by the state
let focusMark = 0;            // the latest event that may move the program's focus
let typingMark = 0;           // the latest characters sent to the program's focus
const holds = new Map();      // hwnd -> the latest event that changed the box's text on the page
const listeners = { settled: [], problem: [] };

// Limits of one request (the display refuses more characters than this in one batch).
const MAX_EVENTS = 1000, MAX_CHAR_BYTES = 4000;

// Events that never move the program's focus.
const FOCUS_NEUTRAL = new Set(['text', 'caret', 'scroll', 'screen', 'colwidth', 'menuhover', 'move', 'resize']);
const COLLAPSE = { scroll: e => e.hwnd, screen: () => 0, colwidth: e => `${e.hwnd}/${e.column}` };

export function onSettled(fn) { listeners.settled.push(fn); }
export function onProblem(fn) { listeners.problem.push(fn); }

// Queues one event. options.typed: characters or caret keys typed into a text box, which land in
// the program's focus and cannot move it (a box takes them; other keys and clicks move the focus).
export function send(ev, options = {}) {
  const n = ++seq;
  if (ev.type === 'text') holds.set(ev.hwnd, n);
  if (options.typed) typingMark = n;
  else if (!FOCUS_NEUTRAL.has(ev.type)) focusMark = n;
  const key = COLLAPSE[ev.type];
  const i = key ? queue.findIndex(q => q.type === ev.type && key(q) === key(ev)) : -1;
  if (i >= 0) queue[i] = ev; else queue.push(ev);
  seqOf.set(ev, n);
  pump();
  return n;
}

// Moves reflectedUpTo on as far as the state shows; true when it moved.
function advance() {
  let moved = false;
  while (answers.length && state.batch >= answers[0].batch) {
    reflectedUpTo = Math.max(reflectedUpTo, answers.shift().last);
    moved = true;
  }
  return moved;
}

export function reflected(n) {
  advance();
  return n <= reflectedUpTo;
}

// Called when a state has arrived, before it is drawn.
export function stateArrived() { advance(); }

function take() {
  const batch = [];
  let bytes = 0;
  while (queue.length && batch.length < MAX_EVENTS) {
    const ev = queue[0];
    const b = ev.type === 'char' ? new TextEncoder().encode(ev.text).length : 0;
    if (batch.length && bytes + b > MAX_CHAR_BYTES) break;
    bytes += b;
    batch.push(queue.shift());
  }
  return batch;
}

async function pump() {
  if (inflight || queue.length === 0) return;
  inflight = true;
  const batch = take();
  const last = Math.max(...batch.map(e => seqOf.get(e)));
  const log = (globalThis.__varoInputLog ||= []);  // the latest requests, for diagnosis
  log.push({ at: Math.round(performance.now()), state: state.batch, focus: state.ui.focus, events: batch.map(e => ({ ...e })) });
  if (log.length > 100) log.shift();
  try {
    const r = await fetch('/input', { method: 'POST', headers: { 'Content-Type': 'application/json' },
                                      body: JSON.stringify({ events: batch }) });
    const reply = await r.json().catch(() => ({}));
    if (reply.rejected && reply.rejected.length) console.warn('input refused', reply.rejected);
    answers.push({ last, batch: reply.batch ?? 0 });
    if (r.status === 401 || r.status === 403) listeners.problem.forEach(fn => fn('The display refused the input: ' + (reply.error || r.status)));
  } catch (e) {
    // Lost with the connection: nothing will reflect it, so nothing waits for it.
    answers.push({ last, batch: 0 });
    listeners.problem.forEach(fn => fn('The program does not answer.'));
  } finally {
    inflight = false;
    // The state may have overtaken the reply: draw the program's text and focus now.
    if (advance()) listeners.settled.forEach(fn => fn());
    if (queue.length) pump();
  }
}

// True when nothing waits or travels and the state reflects all input sent (tests wait for it).
export function settled() { return !inflight && queue.length === 0 && reflected(seq); }

// True when the program's text of a control may replace what the page shows.
export function editSettled(hwnd) {
  const hold = holds.get(hwnd);
  if (hold === undefined) return true;
  if (!reflected(hold)) return false;
  holds.delete(hwnd);
  return true;
}

// True when the state's focus is where the program's focus will be after the queued input: no key
// or click that may move it waits or travels.
export function focusSettled() { return reflected(focusMark); }

// True when the browser may edit box hwnd itself (see the top of this file).
export function typesLocally(hwnd) { return state.ui.focus === hwnd && reflected(Math.max(focusMark, typingMark)); }
