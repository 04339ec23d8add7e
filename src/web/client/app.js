// The web display's page: reads the UI state the program streams (/events), draws it and sends
// the user's input back (/input). Modules: state (the snapshot), input (the request queue),
// windows and menus (panels), controls and ctl-* (one module per control kind), paint (what the
// program painted), keyboard.
import { state, applyMessage } from './state.js';
import { send, onSettled, onProblem, settled, stateArrived as inputStateArrived } from './input.js';
import { renderDesktop, flash, panelOf } from './windows.js';
import { stateArrived } from './menus.js';
import './keyboard.js';

// The token came in the URL the program printed; the server has set the page's cookie from it.
// Take it out of the address bar (and so out of history and screenshots).
if (location.search.includes('token=')) history.replaceState(null, '', '/');

const banner = document.getElementById('banner');
window.__varoSettled = settled;  // tests wait until the page shows the effect of their input
let lastBeeps = null;
let beepCount = 0;
let lastOpenSeq = null;  // the program's latest request to open a tab when this page connected

function showBanner(text) {
  banner.textContent = text;
  banner.hidden = !text;
}
onProblem(showBanner);
onSettled(() => renderDesktop());

function apply(msg) {
  applyMessage(msg);
  if (msg.metrics) applyMetrics(msg.metrics);
  inputStateArrived();
  stateArrived();
  document.body.classList.toggle('wait', state.ui.cursor === 'wait');
  document.body.classList.toggle('help', state.ui.cursor === 'help');
  renderDesktop();
  if (lastBeeps !== null && state.ui.beeps > lastBeeps) beep(state.ui.beeps - lastBeeps);
  lastBeeps = state.ui.beeps;
  openRequestedTab(state.ui.openUrl);
  window.__varoDrawn = { seq: state.seq, batch: state.batch, at: performance.now(), beeps: beepCount };
  document.dispatchEvent(new CustomEvent('varo-drawn', { detail: window.__varoDrawn }));
}

// The layer's sizes as CSS variables (style.css draws menu bars and lists with them).
function applyMetrics(m) {
  const root = document.documentElement.style;
  root.setProperty('--menubar-h', m.menuBar + 'px');
  root.setProperty('--list-row-h', m.listRow + 'px');
  root.setProperty('--list-head-h', m.listHeader + 'px');
}

// ---- Beeps ----------------------------------------------------------------------------------------
// MessageBeep: a short tone (once the user has interacted with the page, as browsers require) and
// a flash of the active window.
let audio = null;
function beep(times) {
  beepCount += times;
  document.body.dataset.beeps = beepCount;
  flash(panelOf(state.ui.active));
  try {
    audio = audio || new AudioContext();
    if (audio.state === 'suspended') audio.resume().catch(() => {});
    const osc = audio.createOscillator(), gain = audio.createGain();
    osc.frequency.value = state.ui.beepType === 0x10 ? 440 : 880;
    gain.gain.value = 0.05;
    osc.connect(gain).connect(audio.destination);
    osc.start();
    osc.stop(audio.currentTime + 0.12);
  } catch (e) { /* no audio: the flash remains */ }
}

// ---- New tabs ------------------------------------------------------------------------------------
// The program asks for a page of this server in a tab: a help topic (one tab for all of them) or a
// file it offers (an output, a print-out, a report: a one-time link). Each request once, only
// requests made since this page connected, only the server's own paths. Where the browser blocks
// the tab (no click of the person's just before), a link in the banner opens it.
function openRequestedTab(req) {
  const seq = req ? req.seq : 0;
  if (lastOpenSeq !== null && seq > lastOpenSeq) {
    const help = /^\/help\/[A-Za-z0-9_-]+\.html$/.test(req.url);
    const file = /^\/file\/[0-9a-f]{32}\/[A-Za-z0-9._-]+$/.test(req.url);
    if (help || file) {
      const tab = window.open(req.url, help ? 'varo-help' : '_blank');
      if (tab) tab.opener = null;
      else offerLink(req.url, help ? 'Open the help page' : 'Open ' + req.url.split('/').pop());
    }
  }
  lastOpenSeq = Math.max(lastOpenSeq ?? 0, seq);
}

function offerLink(url, text) {
  const a = document.createElement('a');
  a.href = url;
  a.target = '_blank';
  a.rel = 'noopener';
  a.textContent = text;
  a.addEventListener('click', () => setTimeout(() => showBanner(''), 0));
  banner.replaceChildren(a);
  banner.hidden = false;
}

// ---- Screen size ----------------------------------------------------------------------------------
// The program's screen is the browser's viewport: sent at start and whenever it changes.
let sentSize = '';
function sendScreen() {
  const width = Math.max(320, Math.round(window.innerWidth)), height = Math.max(240, Math.round(window.innerHeight));
  const key = width + 'x' + height;
  if (key === sentSize) return;
  sentSize = key;
  send({ type: 'screen', width, height });
}
let resizeTimer = 0;
window.addEventListener('resize', () => { clearTimeout(resizeTimer); resizeTimer = setTimeout(sendScreen, 100); });

// ---- State stream -----------------------------------------------------------------------------------
// The program said it ends (File, Exit; its main window closed): a plain page, no reconnecting.
function showEnded() {
  showBanner('');
  document.getElementById('desktop').replaceChildren();
  document.getElementById('taskbar').hidden = true;
  document.getElementById('ended').hidden = false;
  document.title = 'VARO: the program has ended';
}

function connect() {
  const events = new EventSource('/events');
  events.addEventListener('ended', () => { events.close(); showEnded(); });
  events.onopen = () => { showBanner(''); retryPause = 1000; sentSize = ''; sendScreen(); };
  events.onmessage = e => {
    window.__varoBytes = (window.__varoBytes || 0) + e.data.length;  // for the benchmark
    try { apply(JSON.parse(e.data)); } catch (err) { console.error('bad state message', err); }
  };
  events.onerror = () => {
    if (events.readyState !== EventSource.CLOSED) { showBanner('Connection lost; reconnecting...'); return; }
    events.close();
    diagnoseAndRetry();
  };
}

// A closed stream is told apart by asking for the state: 200 means the display is there but every
// stream slot is taken (wait with a growing pause), 401/403 a wrong token, no answer an ended
// display. The page never gives up: a display that comes back is picked up again.
let retryPause = 1000;
function diagnoseAndRetry() {
  fetch('/state', { method: 'HEAD', credentials: 'same-origin' }).then(r => {
    if (r.ok) {
      showBanner('Too many open displays; waiting...');
      retryPause = Math.min(retryPause * 2, 10000);
    } else if (r.status === 401 || r.status === 403) {
      showBanner('The token of this page is wrong: open the URL the program printed.');
      retryPause = 3000;
    } else {
      showBanner('This display has ended; retrying...');
      retryPause = 3000;
    }
  }).catch(() => {
    showBanner('This display has ended; retrying...');
    retryPause = 3000;
  }).finally(() => setTimeout(connect, retryPause));
}

connect();
