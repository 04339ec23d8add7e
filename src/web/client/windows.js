// Top-level windows as panels: frame, caption with its buttons (minimise, maximise or restore,
// close), menu bar, client area with the controls or what the program painted. Panels are moved
// by their caption and sized by their border; the program gets the new position and size (and
// answers with WM_GETMINMAXINFO's limits and WM_SIZE). A click anywhere in a panel activates it;
// a window under a modal one takes no input. A click (press and release without a drag) on the
// frame, the caption and its buttons, the icon, the menu bar's background or the client area's
// background goes to the program with its position: the program names the part there and acts
// (the caption buttons close, minimise, maximise), so a window can take such a click itself (help
// mode shows the part's help topic instead). The program's hit test knows this drawing's metrics
// (win/window_nonclient.cpp): change them together. Minimised windows wait in the task strip at
// the bottom of the page; a maximised window fills the page.
//
// Sections: panels | dragging and sizing | drawing | task strip
import { state } from './state.js';
import { send } from './input.js';
import { element, rgb, screenPoint } from './util.js';
import { renderControls } from './controls.js';
import { renderMenuBar, attachPanels, drawMenus, menuInUse } from './menus.js';
import { paintCanvas, addImages, imageUrl } from './paint.js';

const desktop = document.getElementById('desktop');
const taskbar = document.getElementById('taskbar');
const panels = new Map();   // hwnd -> panel
let drag = null;            // { hwnd, p, mode: 'move' | edges, start, rect }
let press = null;           // the element the last left press went to (null: that press is no click)
attachPanels(panels);

export function panelOf(hwnd) { return panels.get(hwnd); }

// ---- Panels ---------------------------------------------------------------------------------------
function captionButton(caption, cls, title, symbol) {
  const b = element('div', 'cbtn ' + cls, caption);
  b.title = title;
  b.setAttribute('role', 'button');
  b.setAttribute('aria-label', title);
  b.textContent = symbol;
  b.addEventListener('mousedown', e => { e.stopPropagation(); e.preventDefault(); });
  return b;
}

function makePanel(hwnd) {
  const el = element('div', 'panel', desktop);
  el.dataset.hwnd = hwnd;
  el.setAttribute('role', 'dialog');
  const caption = element('div', 'caption', el);
  const icon = element('img', 'wicon', caption);
  icon.alt = '';
  const title = element('span', 'title', caption);
  const min = captionButton(caption, 'min', 'Minimize', '\u2581');
  const max = captionButton(caption, 'max', 'Maximize', '\u25A1');
  const close = captionButton(caption, 'close', 'Close', '\u2715');
  const menubar = element('div', 'menubar', el);
  menubar.setAttribute('role', 'menubar');
  const client = element('div', 'client', el);
  const blocker = element('div', 'blocker', el);
  const p = { el, caption, icon, title, min, max, close, menubar, client, blocker, controls: new Map(), x: 0, y: 0 };
  // A click on the frame or on the client's background: the program decides what it means.
  el.addEventListener('click', e => {
    if (e.button !== 0 || e.target !== press || !p.window || p.window.blocked) return;
    const t = e.target;
    if (t === el || t === caption || caption.contains(t) || t === menubar || t === client ||
        (t.parentElement === client && t.matches('canvas.paint'))) {
      send({ type: 'click', hwnd, ...screenPoint(e) });
    }
  });
  caption.addEventListener('dblclick', e => {
    const w = p.window;
    if (e.target.closest('.cbtn')) return;
    if (w.maximizeBox) send({ type: w.showState === 'maximized' ? 'restore' : 'maximize', hwnd });
  });
  caption.addEventListener('mousedown', e => {
    if (e.button !== 0) return;
    e.preventDefault();
    if (p.window.showState === 'maximized' || p.window.blocked) return;
    drag = { hwnd, p, mode: 'move', startX: e.clientX, startY: e.clientY, rect: [...p.rect], moved: false };
  });
  // The sizing border: the cursor shows the edge; a drag sizes the panel.
  el.addEventListener('mousemove', e => {
    if (drag) return;
    el.style.cursor = edgeCursor(edgesAt(p, e));
  });
  el.addEventListener('mousedown', e => {
    if (e.button !== 0) return;
    const edges = edgesAt(p, e);
    if (!edges) return;
    e.preventDefault();
    e.stopPropagation();
    drag = { hwnd, p, mode: edges, startX: e.clientX, startY: e.clientY, rect: [...p.rect], moved: false };
  });
  // Any press in a panel that is not active activates it first (the control's own event follows).
  el.addEventListener('mousedown', e => {
    const w = p.window;
    if (!w || w.active || w.blocked || e.target === blocker) return;
    send({ type: 'activate', hwnd, ...screenPoint(e) });
  }, true);
  blocker.addEventListener('mousedown', e => {
    e.preventDefault();
    e.stopPropagation();
    flash(state.windows.get(state.ui.active) ? panels.get(state.ui.active) : p);
  });
  return p;
}

export function flash(p) {
  if (!p) return;
  p.el.classList.remove('beep');
  void p.el.offsetWidth;
  p.el.classList.add('beep');
}

// Which edges of a resizable, normal panel are under the pointer ('' when none): its frame as
// drawn, which is also where the program's hit test finds the sizing border.
function edgesAt(p, e) {
  const w = p.window;
  if (!w || !w.resizable || w.showState !== 'normal' || w.blocked) return '';
  const r = p.el.getBoundingClientRect();
  const x = e.clientX - r.left, y = e.clientY - r.top, b = p.frame;
  let s = '';
  if (y < b) s += 'n'; else if (y >= r.height - b) s += 's';
  if (x < b) s += 'w'; else if (x >= r.width - b) s += 'e';
  return s;
}

function edgeCursor(edges) {
  return edges ? (edges === 'n' || edges === 's' ? 'ns-resize' : edges === 'e' || edges === 'w' ? 'ew-resize'
                  : edges === 'nw' || edges === 'se' ? 'nwse-resize' : 'nesw-resize') : '';
}

// ---- Dragging and sizing -------------------------------------------------------------------------
// A press that closes an open menu is only that, and a press that becomes a drag is no click.
document.addEventListener('mousedown', e => {
  press = e.button === 0 && !menuInUse() ? e.target : null;
}, true);

document.addEventListener('mousemove', e => {
  if (!drag) return;
  const dx = e.clientX - drag.startX, dy = e.clientY - drag.startY;
  if (!drag.moved && Math.abs(dx) + Math.abs(dy) < 2) return;
  drag.moved = true;
  let [x, y, width, height] = drag.rect;
  if (drag.mode === 'move') {
    x = Math.max(-1000, x + dx);
    y = Math.max(0, y + dy);
  } else {
    const w = drag.p.window;
    const [minW, minH] = w.minTrack || [0, 0], [maxW, maxH] = w.maxTrack || [30000, 30000];
    const clampW = v => Math.max(minW || 1, Math.min(maxW || 30000, v));
    const clampH = v => Math.max(minH || 1, Math.min(maxH || 30000, v));
    if (drag.mode.includes('e')) width = clampW(width + dx);
    if (drag.mode.includes('s')) height = clampH(height + dy);
    if (drag.mode.includes('w')) { const nw = clampW(width - dx); x += width - nw; width = nw; }
    if (drag.mode.includes('n')) { const nh = clampH(height - dy); y += height - nh; height = nh; }
  }
  drag.now = [x, y, width, height];
  placePanel(drag.p, drag.now);
});

document.addEventListener('mouseup', () => {
  if (!drag) return;
  const d = drag;
  drag = null;
  if (d.moved) press = null;
  if (!d.moved || !d.now) return;
  const [x, y, width, height] = d.now;
  if (x !== d.rect[0] || y !== d.rect[1]) send({ type: 'move', hwnd: d.hwnd, x: Math.round(x), y: Math.round(y) });
  if (width !== d.rect[2] || height !== d.rect[3]) send({ type: 'resize', hwnd: d.hwnd, width: Math.round(width), height: Math.round(height) });
});

function placePanel(p, [x, y, width, height]) {
  p.el.style.left = x + 'px';
  p.el.style.top = y + 'px';
  p.el.style.width = width + 'px';
  p.el.style.height = height + 'px';
}

// ---- Drawing ----------------------------------------------------------------------------------------
export function renderDesktop() {
  const seen = new Set();
  const n = state.order.length;
  state.order.forEach((hwnd, i) => {
    const w = state.windows.get(hwnd);
    if (!w) return;
    seen.add(hwnd);
    let p = panels.get(hwnd);
    if (!p) { p = makePanel(hwnd); panels.set(hwnd, p); }
    p.window = w;
    addImages(w.images);
    drawPanel(p, w, n - i);
  });
  for (const [h, p] of panels) {
    if (!seen.has(h)) { p.el.remove(); panels.delete(h); }
  }
  drawMenus();
  drawTaskbar();
  // Keys go to the page when the layer's focus is on no control (a window without controls).
  if (!state.controls.has(state.ui.focus) && document.activeElement && document.activeElement.closest('.panel')) {
    document.activeElement.blur();
  }
}

function drawPanel(p, w, z) {
  const minimized = w.showState === 'minimized' || w.minimized;
  p.el.hidden = !w.visible || minimized;
  p.el.style.zIndex = String(10 + z * 10);
  p.el.classList.toggle('active', !!w.active);
  p.el.classList.toggle('modal', !!w.modal);
  p.el.classList.toggle('maximized', w.showState === 'maximized');
  p.el.setAttribute('aria-modal', String(!!w.modal));
  p.el.setAttribute('aria-label', w.title);
  p.rect = w.rect;
  if (!(drag && drag.hwnd === w.hwnd && drag.moved)) placePanel(p, w.rect);
  const [x, y] = w.rect;
  const [cx, cy, cw, ch] = w.client;
  // The frame on every side, the caption band, then the menu bar down to the client area.
  const frame = Math.max(0, cx - x);
  const capH = w.caption ? Math.min(state.metrics.caption, Math.max(0, cy - y - frame)) : 0;
  const menuH = Math.max(0, cy - y - frame - capH);
  p.frame = frame;
  p.caption.hidden = capH === 0;
  Object.assign(p.caption.style, { left: frame - 1 + 'px', top: frame - 1 + 'px', width: cw + 'px', height: capH + 'px' });
  if (p.title.textContent !== w.title) p.title.textContent = w.title;
  const icon = w.icon ? imageUrl(w.icon) : '';
  p.icon.hidden = !icon;
  if (icon && p.icon.src !== icon) p.icon.src = icon;
  p.close.hidden = !w.sysMenu;
  p.min.hidden = !w.sysMenu || !w.minimizeBox;
  p.max.hidden = !w.sysMenu || !w.maximizeBox;
  p.min.classList.toggle('off', !w.minimizeBox);
  const maximized = w.showState === 'maximized';
  p.max.textContent = maximized ? '\u2750' : '\u25A1';
  p.max.title = maximized ? 'Restore' : 'Maximize';
  p.max.setAttribute('aria-label', p.max.title);
  p.menubar.hidden = menuH === 0;
  Object.assign(p.menubar.style, { left: frame - 1 + 'px', top: frame - 1 + capH + 'px', width: cw + 'px' });
  renderMenuBar(p, w);
  Object.assign(p.client.style, { left: cx - x - 1 + 'px', top: cy - y - 1 + 'px', width: cw + 'px', height: ch + 'px' });
  p.client.style.background = w.colors ? rgb(w.colors.brush) : '';
  drawPainted(p, w, cw, ch);
  p.blocker.hidden = !(w.blocked || !w.enabled);
  renderControls(p, w);
}

// What the window procedure painted (WM_PAINT), under the controls.
function drawPainted(p, w, width, height) {
  let canvas = p.client.querySelector(':scope > canvas.paint');
  if (!w.paint || !w.paint.length) {
    if (canvas) canvas.remove();
    return;
  }
  if (!canvas) {
    canvas = element('canvas', 'paint');
    p.client.prepend(canvas);
  }
  paintCanvas(canvas, w.paint, width, height);
}

// ---- Task strip ---------------------------------------------------------------------------------------
function drawTaskbar() {
  const minimized = state.order.map(h => state.windows.get(h)).filter(w => w && w.visible && (w.showState === 'minimized' || w.minimized));
  taskbar.hidden = minimized.length === 0;
  const sig = JSON.stringify(minimized.map(w => [w.hwnd, w.title, w.blocked]));
  if (taskbar.sig === sig) return;
  taskbar.sig = sig;
  taskbar.replaceChildren(...minimized.map(w => {
    const b = element('div', 'task');
    b.dataset.hwnd = w.hwnd;
    b.title = w.title;
    b.setAttribute('role', 'button');
    b.textContent = w.title;
    b.addEventListener('click', () => send({ type: 'restore', hwnd: w.hwnd }));
    return b;
  }));
}
