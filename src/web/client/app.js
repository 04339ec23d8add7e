// The web display's page: keeps the UI state the program streams (/events), draws it (windows.js,
// controls.js) and sends the user's input back (/input) in order, one request at a time.
import { renderDesktop, closeMenus, menuOpen } from './windows.js';

// The token came in the URL the program printed; the server has set the page's cookie from it.
// Take it out of the address bar (and so out of history and screenshots).
if (location.search.includes('token=')) history.replaceState(null, '', '/');

export const state = { seq: 0, batch: 0, ui: { focus: 0, active: 0, cursor: 'arrow' }, order: [], windows: new Map() };
const banner = document.getElementById('banner');
let lastBeeps = null;

// ---- Input queue --------------------------------------------------------------------------------
// Events leave in the order the user made them; while one request is on the way the next ones
// wait and go together. Scroll positions of one list collapse into the latest.
const queue = [];
let inflight = false;
// Edits whose text the page changed: the program's copy is not applied over what the user typed
// until the state reflects the input (the batch the server named).
const editHolds = new Map();  // hwnd -> batch (Infinity while the request is on the way)

export function send(ev) {
  if (ev.type === 'scroll') {
    const i = queue.findIndex(q => q.type === 'scroll' && q.hwnd === ev.hwnd);
    if (i >= 0) { queue[i] = ev; return; }
  }
  if (ev.type === 'text') editHolds.set(ev.hwnd, Infinity);
  if (ev.type === 'char' && state.ui.focus) editHolds.set(state.ui.focus, Infinity);
  queue.push(ev);
  pump();
}

async function pump() {
  if (inflight || queue.length === 0) return;
  inflight = true;
  const batch = queue.splice(0, 1000);
  const held = [...new Set(batch.filter(e => e.type === 'text' || e.type === 'char').map(e => e.hwnd ?? state.ui.focus))];
  try {
    const r = await fetch('/input', { method: 'POST', headers: { 'Content-Type': 'application/json' },
                                      body: JSON.stringify({ events: batch }) });
    const reply = await r.json().catch(() => ({}));
    if (reply.rejected) console.warn('input refused', reply.rejected);
    let settledNow = false;
    for (const h of held) {
      const pending = queue.some(e => (e.type === 'text' && e.hwnd === h) || e.type === 'char');
      if (!pending) editHolds.set(h, reply.batch ?? 0);
      if (!pending && state.batch >= (reply.batch ?? 0)) settledNow = true;
    }
    // The state may have overtaken the reply: draw the program's text now.
    if (settledNow) renderDesktop(state);
    if (r.status === 401 || r.status === 403) showBanner('The display refused the input: ' + (reply.error || r.status));
  } catch (e) {
    for (const h of held) editHolds.delete(h);
    showBanner('The program does not answer.');
  } finally {
    inflight = false;
    if (queue.length) pump();
  }
}

// True when the program's text of an edit may replace what the page shows.
export function editSettled(hwnd) {
  const hold = editHolds.get(hwnd);
  if (hold === undefined) return true;
  if (state.batch >= hold) { editHolds.delete(hwnd); return true; }
  return false;
}

// ---- State stream ---------------------------------------------------------------------------------
function showBanner(text) {
  banner.textContent = text;
  banner.hidden = !text;
}

function apply(msg) {
  state.seq = msg.seq;
  state.batch = msg.batch;
  state.ui = msg.ui;
  if (msg.full) state.windows = new Map();
  for (const [h, w] of Object.entries(msg.windows)) state.windows.set(Number(h), w);
  const keep = new Set(msg.order);
  for (const h of [...state.windows.keys()]) if (!keep.has(h)) state.windows.delete(h);
  state.order = msg.order;
  document.body.classList.toggle('wait', state.ui.cursor === 'wait');
  document.body.classList.toggle('help', state.ui.cursor === 'help');
  renderDesktop(state);
  if (lastBeeps !== null && state.ui.beeps > lastBeeps) beep();
  lastBeeps = state.ui.beeps;
  window.__varoDrawn = { seq: state.seq, batch: state.batch, at: performance.now() };
  document.dispatchEvent(new CustomEvent('varo-drawn', { detail: window.__varoDrawn }));
}

function beep() {
  const active = document.querySelector(`.panel[data-hwnd="${state.ui.active}"]`);
  if (!active) return;
  active.classList.remove('beep');
  void active.offsetWidth;
  active.classList.add('beep');
}

function connect() {
  const events = new EventSource('/events');
  events.onopen = () => showBanner('');
  events.onmessage = e => {
    window.__varoBytes = (window.__varoBytes || 0) + e.data.length;  // for the benchmark
    try { apply(JSON.parse(e.data)); } catch (err) { console.error('bad state message', err); }
  };
  events.onerror = () => {
    if (events.readyState === EventSource.CLOSED) {
      showBanner('This display has ended, or its token is wrong: open the URL the program printed.');
      setTimeout(connect, 3000);
    } else {
      showBanner('Connection lost; reconnecting...');
    }
  };
}

// ---- Keyboard -----------------------------------------------------------------------------------
const VK = { Tab: 9, Enter: 13, Escape: 27, ' ': 32, PageUp: 33, PageDown: 34, End: 35, Home: 36,
             ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46, Backspace: 8 };

function focusedControl() {
  for (const w of state.windows.values()) {
    const c = findControl(w.controls, state.ui.focus);
    if (c) return c;
  }
  return null;
}
export function findControl(list, hwnd) {
  for (const c of list || []) {
    if (c.hwnd === hwnd) return c;
    const k = findControl(c.children, hwnd);
    if (k) return k;
  }
  return null;
}

document.addEventListener('keydown', e => {
  if (e.isComposing) return;
  const target = e.target;
  const textual = (target.tagName === 'INPUT' && target.type === 'text' && !target.dataset.password) || target.tagName === 'TEXTAREA';
  const multiline = target.tagName === 'TEXTAREA';
  const ctl = focusedControl();
  const password = !!target.dataset.password;
  if (e.key === 'Escape' && menuOpen()) { closeMenus(true); e.preventDefault(); return; }
  if (e.ctrlKey || e.metaKey) return;  // clipboard and the browser's own keys
  if (/^F([1-9]|1[0-2])$/.test(e.key)) {
    send({ type: 'key', vk: 111 + Number(e.key.slice(1)), shift: e.shiftKey });
    e.preventDefault();
    return;
  }
  if (e.altKey) {
    const code = e.code.startsWith('Key') ? e.code.charCodeAt(3) : e.code.startsWith('Digit') ? e.code.charCodeAt(5) : 0;
    if (code) { send({ type: 'key', vk: code, alt: true, shift: e.shiftKey }); e.preventDefault(); }
    return;
  }
  const vk = VK[e.key];
  if (e.key === 'Tab' || e.key === 'Escape') {
    send({ type: 'key', vk, shift: e.shiftKey });
    e.preventDefault();
    return;
  }
  if (e.key === 'Enter') {
    if (multiline && ctl && (ctl.style & 0x1000)) return;  // ES_WANTRETURN: a new line
    send({ type: 'key', vk });
    e.preventDefault();
    return;
  }
  if (password) {
    if (e.key === 'Backspace') send({ type: 'char', text: '\b' });
    else if (e.key.length === 1) send({ type: 'char', text: e.key });
    else if (vk) send({ type: 'key', vk, shift: e.shiftKey });
    e.preventDefault();
    return;
  }
  if (textual) {
    // The browser edits the text; up and down in a single line still reach the dialog manager.
    if (!multiline && (e.key === 'ArrowUp' || e.key === 'ArrowDown')) { send({ type: 'key', vk, shift: e.shiftKey }); e.preventDefault(); }
    return;
  }
  if (vk) {
    send({ type: 'key', vk, shift: e.shiftKey });
    e.preventDefault();
  } else if (e.key.length === 1) {
    send({ type: 'char', text: e.key });
    e.preventDefault();
  }
}, true);

connect();
