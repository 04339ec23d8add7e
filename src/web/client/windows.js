// Top-level windows as panels: frame, caption with close box, menu bar, dragging, modal blocking,
// the menu bar's drop-downs and the popup menu the program tracks.
import { send } from './app.js';
import { renderControls, mnemonicNodes } from './controls.js';

const WS_CAPTION = 0x00C00000, WS_SYSMENU = 0x00080000;
const desktop = document.getElementById('desktop');
const panels = new Map();   // hwnd -> { el, caption, title, close, menubar, client, blocker, controls }
let openMenu = null;        // { hwnd, item, el } a drop-down of a menu bar
let popupEl = null;         // the tracked popup menu
let drag = null;

export function menuOpen() { return !!openMenu || !!popupEl; }

export function closeMenus(tell) {
  if (openMenu) {
    if (tell) send({ type: 'menuclose', hwnd: openMenu.hwnd });
    openMenu.el.remove();
    const p = panels.get(openMenu.hwnd);
    if (p) p.menubar.querySelectorAll('.top.open').forEach(t => t.classList.remove('open'));
    openMenu = null;
  }
}

function makePanel(hwnd) {
  const el = document.createElement('div');
  el.className = 'panel';
  el.dataset.hwnd = hwnd;
  const caption = document.createElement('div');
  caption.className = 'caption';
  const title = document.createElement('span');
  title.className = 'title';
  const close = document.createElement('div');
  close.className = 'close';
  close.textContent = '\u2715';
  close.title = 'Close';
  caption.append(title, close);
  const menubar = document.createElement('div');
  menubar.className = 'menubar';
  const client = document.createElement('div');
  client.className = 'client';
  const blocker = document.createElement('div');
  blocker.className = 'blocker';
  el.append(caption, menubar, client, blocker);
  desktop.append(el);
  const p = { el, caption, title, close, menubar, client, blocker, controls: new Map(), x: 0, y: 0 };
  close.addEventListener('mousedown', e => e.stopPropagation());
  close.addEventListener('click', () => send({ type: 'close', hwnd }));
  caption.addEventListener('mousedown', e => {
    if (e.button !== 0) return;
    drag = { hwnd, p, dx: e.clientX - p.x, dy: e.clientY - p.y, moved: false };
    e.preventDefault();
  });
  blocker.addEventListener('mousedown', e => { e.preventDefault(); e.stopPropagation(); el.classList.add('beep'); setTimeout(() => el.classList.remove('beep'), 500); });
  return p;
}

document.addEventListener('mousemove', e => {
  if (!drag) return;
  drag.moved = true;
  drag.p.x = Math.max(-1000, e.clientX - drag.dx);
  drag.p.y = Math.max(0, e.clientY - drag.dy);
  drag.p.el.style.left = drag.p.x + 'px';
  drag.p.el.style.top = drag.p.y + 'px';
});
document.addEventListener('mouseup', () => {
  if (!drag) return;
  if (drag.moved) send({ type: 'move', hwnd: drag.hwnd, x: Math.round(drag.p.x), y: Math.round(drag.p.y) });
  drag = null;
});
document.addEventListener('mousedown', e => {
  if (openMenu && !openMenu.el.contains(e.target) && !e.target.closest('.menubar')) closeMenus(true);
}, true);

function menuItems(items, onChoose, depth) {
  const box = document.createElement('div');
  box.className = 'menu';
  box.dataset.depth = depth;
  items.forEach((it, i) => {
    if (it.sep) {
      const s = document.createElement('div');
      s.className = 'sep';
      box.append(s);
      return;
    }
    const row = document.createElement('div');
    row.className = 'item' + (it.disabled ? ' disabled' : '') + (it.checked ? ' checked' : '') + (it.items ? ' sub' : '');
    row.dataset.id = it.id;
    row.append(...mnemonicNodes(it.text.split('\t')[0]));
    if (it.items) {
      let sub = null;
      row.addEventListener('mouseenter', () => {
        box.querySelectorAll(':scope > .item > .menu').forEach(m => m.remove());
        sub = menuItems(it.items, onChoose, depth + 1);
        sub.style.left = '100%';
        sub.style.top = '-3px';
        row.append(sub);
      });
    } else {
      row.addEventListener('mousedown', e => e.stopPropagation());
      row.addEventListener('click', e => {
        e.stopPropagation();
        if (!it.disabled) onChoose(it.id);
      });
    }
    box.append(row);
  });
  return box;
}

function renderMenuBar(p, w) {
  const items = w.menu || [];
  const sig = JSON.stringify(items);
  if (p.menuSig !== sig) {
    p.menuSig = sig;
    p.menubar.replaceChildren();
    items.forEach((it, i) => {
      const top = document.createElement('div');
      top.className = 'top' + (it.disabled ? ' disabled' : '');
      top.dataset.item = i;
      top.append(...mnemonicNodes(it.text));
      top.addEventListener('mousedown', e => {
        e.preventDefault();
        if (openMenu && openMenu.hwnd === w.hwnd && openMenu.item === i) { closeMenus(true); return; }
        closeMenus(false);
        if (it.items || it.id === 0) {
          send({ type: 'menuhover', hwnd: w.hwnd, item: i });
          openMenu = { hwnd: w.hwnd, item: i, el: null };
          top.classList.add('open');
          drawOpenMenu();
        } else {
          send({ type: 'menuchoose', hwnd: w.hwnd, id: it.id });
        }
      });
      p.menubar.append(top);
    });
  }
}

// The open drop-down, redrawn from the latest state (WM_INITMENUPOPUP may have changed items).
function drawOpenMenu() {
  if (!openMenu) return;
  const p = panels.get(openMenu.hwnd);
  const w = p && p.window;
  const it = w && w.menu && w.menu[openMenu.item];
  if (!it) { closeMenus(false); return; }
  const sig = JSON.stringify(it);
  if (openMenu.el && openMenu.sig === sig) return;
  openMenu.sig = sig;
  const hwnd = openMenu.hwnd;
  const el = menuItems(it.items || [], id => { closeMenus(false); send({ type: 'menuchoose', hwnd, id }); }, 0);
  const top = p.menubar.querySelector(`.top[data-item="${openMenu.item}"]`);
  const pr = p.el.getBoundingClientRect(), tr = top.getBoundingClientRect();
  el.style.left = (tr.left - pr.left - 1) + 'px';
  el.style.top = (tr.bottom - pr.top) + 'px';
  if (openMenu.el) openMenu.el.replaceWith(el); else p.el.append(el);
  openMenu.el = el;
}

function renderPopup(ui) {
  const sig = ui.popup ? JSON.stringify(ui.popup) : '';
  if (popupEl && popupEl.dataset.sig === sig) return;
  if (popupEl) { popupEl.remove(); popupEl = null; }
  if (!ui.popup) return;
  const owner = ui.popup.owner;
  popupEl = menuItems(ui.popup.items, id => send({ type: 'menuchoose', hwnd: owner, id }), 0);
  popupEl.classList.add('popup');
  popupEl.dataset.sig = sig;
  popupEl.style.left = ui.popup.x + 'px';
  popupEl.style.top = ui.popup.y + 'px';
  popupEl.style.zIndex = 95000;
  desktop.append(popupEl);
}
document.addEventListener('mousedown', e => {
  if (popupEl && !popupEl.contains(e.target)) {
    const owner = JSON.parse(popupEl.dataset.sig).owner;
    send({ type: 'menuclose', hwnd: owner });
    e.preventDefault();
    e.stopPropagation();
  }
}, true);

export function renderDesktop(state) {
  const seen = new Set();
  const n = state.order.length;
  state.order.forEach((hwnd, i) => {
    const w = state.windows.get(hwnd);
    if (!w) return;
    seen.add(hwnd);
    const p = panels.get(hwnd) || makePanel(hwnd);
    panels.set(hwnd, p);
    p.window = w;
    const [x, y, width, height] = w.rect;
    const [cx, cy, cw, ch] = w.client;
    p.el.hidden = !w.visible || w.minimized;
    p.el.style.zIndex = String(10 + (n - i) * 10);
    p.el.classList.toggle('active', w.active);
    p.el.classList.toggle('modal', w.modal);
    if (!(drag && drag.hwnd === hwnd)) {
      p.x = x; p.y = y;
      p.el.style.left = x + 'px';
      p.el.style.top = y + 'px';
    }
    p.el.style.width = width + 'px';
    p.el.style.height = height + 'px';
    const frame = Math.max(0, cx - x);
    const menuH = w.menu && w.menu.length ? 19 : 0;
    const capH = (w.style & WS_CAPTION) === WS_CAPTION ? Math.max(0, cy - y - frame - menuH) : 0;
    p.caption.hidden = capH === 0;
    Object.assign(p.caption.style, { left: frame - 1 + 'px', top: frame - 1 + 'px', width: cw + 'px', height: capH + 'px' });
    p.title.textContent = w.title;
    p.close.hidden = !(w.style & WS_SYSMENU);
    p.menubar.hidden = menuH === 0;
    Object.assign(p.menubar.style, { left: frame - 1 + 'px', top: frame - 1 + capH + 'px', width: cw + 'px' });
    renderMenuBar(p, w);
    Object.assign(p.client.style, { left: cx - x - 1 + 'px', top: cy - y - 1 + 'px', width: cw + 'px', height: ch + 'px' });
    p.client.style.background = w.colors ? rgb(w.colors.brush) : '';
    // A window under a modal dialog takes no input.
    p.blocker.hidden = w.enabled;
    renderControls(p, w, state);
  });
  for (const [h, p] of panels) {
    if (!seen.has(h)) {
      p.el.remove();
      panels.delete(h);
      if (openMenu && openMenu.hwnd === h) openMenu = null;
    }
  }
  if (openMenu) drawOpenMenu();
  renderPopup(state.ui);
}

export function rgb(c) {
  return `rgb(${c & 255},${(c >> 8) & 255},${(c >> 16) & 255})`;
}
