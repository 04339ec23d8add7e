// Menus: the menu bars of top-level windows, their drop-downs and submenus, and the popup menu
// the program tracks. The program keeps the menu state (which bar item is selected, which popups
// are open, the highlighted item in each: it sends WM_INITMENUPOPUP and WM_MENUSELECT as they
// change) and the page draws it from the state. The mouse names the item it is over; keys go to
// the program while a menu is in use (Alt alone or F10 selects the bar there).
import { state } from './state.js';
import { send, reflected } from './input.js';
import { element, mnemonicNodes } from './util.js';
import { paintCanvas } from './paint.js';

let panels = null;   // hwnd -> panel, given by windows.js
let shown = [];      // the drop-down elements on the page
let shownSig = '';
let expectUntil = 0; // a menu key was sent: keys go to the program until the state answers
let leftAt = 0;      // the latest menu choice or close made with the mouse (its input number)

export function attachPanels(map) { panels = map; }

// The window whose menu is in use (bar selected or a popup open), or 0.
function barInUse() {
  for (const w of state.windows.values()) {
    if (w.menuActive || (w.menuOpen ?? -1) >= 0 || (w.menu || []).some(it => it.highlighted || it.open)) return w.hwnd;
  }
  return 0;
}

// A menu item chosen or the menus closed with the mouse ends menu mode: the keys typed next are
// the focus's (a clerk types the parameter a chosen command asks for at once), also while the
// state still shows the menu open.
export function menuInUse() {
  if (performance.now() < expectUntil) return true;
  if (leftAt && !reflected(leftAt)) return false;
  return !!state.ui.popup || !!barInUse();
}

export function leaveMenus(ev) {
  expectUntil = 0;
  leftAt = send(ev);
}

// A key that starts menu mode was sent (Alt, F10): the next keys follow it to the program.
export function expectMenu() { expectUntil = performance.now() + 400; }
export function stateArrived() { expectUntil = 0; }

// Where the pointer was when it last took a highlight.
let hoverAt = '';

function itemRow(it, i, menuHandle, owner) {
  if (it.sep) return element('div', 'sep');
  const row = element('div', 'item' + (it.disabled ? ' disabled' : '') + (it.checked ? ' checked' : '') +
                             (it.items ? ' sub' : '') + (it.highlighted ? ' hilite' : ''));
  row.dataset.id = it.id;
  row.dataset.index = i;
  row.setAttribute('role', 'menuitem');
  if (it.ownerDraw && it.paint && it.paint.length) {
    row.classList.add('ownerdraw');
    const canvas = element('canvas', 'paint', row);
    const width = Math.max(80, ...it.paint.map(op => (op.rect ? op.rect[0] + op.rect[2] : 0)));
    canvas.style.position = 'static';
    paintCanvas(canvas, it.paint, width, it.height || 18);
  } else {
    const [label, accel] = (it.text || '').split('\t');
    element('span', 'label', row).append(...mnemonicNodes(label));
    if (accel) element('span', 'accel', row).textContent = accel;
  }
  row.addEventListener('mouseenter', e => {
    // A drop-down redrawn under a pointer that has not moved (after a key moved the highlight)
    // fires this again: only a pointer that moved takes the highlight.
    const at = e.clientX + ',' + e.clientY;
    if (at === hoverAt) return;
    hoverAt = at;
    if (!it.highlighted && menuHandle) send({ type: 'menuhover', hwnd: owner, menu: menuHandle, item: i });
  });
  // The item under the pointer when the button is released is chosen (as menus do): a 'click'
  // would be lost when the highlight's new state redraws the drop-down between press and release.
  row.addEventListener('mouseup', e => {
    if (e.button === 0 && !it.disabled && !it.items && it.id) leaveMenus({ type: 'menuchoose', hwnd: owner, id: it.id });
  });
  return row;
}

// One drop-down of items at (x, y) in host; returns the element and the row of its open item.
function dropDown(items, menuHandle, owner, host, x, y, depth, popup) {
  // Without the popup's handle the program cannot be told of the pointer: the page highlights alone.
  const box = element('div', 'menu' + (popup ? ' popup' : '') + (menuHandle ? '' : ' local'));
  box.dataset.depth = depth;
  box.setAttribute('role', 'menu');
  let openRow = null, openItem = null;
  items.forEach((it, i) => {
    const row = itemRow(it, i, menuHandle, owner);
    box.append(row);
    if (it.open && it.items) { openRow = row; openItem = it; }
  });
  box.addEventListener('mousedown', e => { e.preventDefault(); e.stopPropagation(); });
  box.style.left = x + 'px';
  box.style.top = y + 'px';
  box.style.zIndex = String(95000 + depth);
  host.append(box);
  shown.push(box);
  if (openItem) {
    const hr = host.getBoundingClientRect(), rr = openRow.getBoundingClientRect();
    dropDown(openItem.items, openItem.popup, owner, host, rr.right - hr.left - 3, rr.top - hr.top - 3, depth + 1, popup);
  }
}

// Draws the bars' highlights and every open drop-down from the state.
export function drawMenus() {
  const bar = barInUse();
  const w = bar ? state.windows.get(bar) : null;
  const popup = state.ui.popup;
  const sig = JSON.stringify([bar, w && w.menu, w && w.rect, popup]);
  if (sig === shownSig && shown.every(el => el.isConnected)) return;
  shownSig = sig;
  for (const el of shown) el.remove();
  shown = [];
  if (panels) {
    for (const [h, p] of panels) {
      const items = (p.window && p.window.menu) || [];
      p.menubar.querySelectorAll('.top').forEach((t, i) => {
        const it = items[i] || {};
        t.classList.toggle('hilite', h === bar && !!it.highlighted);
        t.classList.toggle('open', h === bar && !!it.open);
      });
    }
  }
  if (w && panels && panels.get(bar)) {
    const p = panels.get(bar);
    const i = (w.menu || []).findIndex(it => it.open && it.items);
    if (i >= 0) {
      // Drawn on the desktop, not inside the window's panel: a drop-down lies above every window,
      // also above the forms that stay in front of their owner.
      const top = p.menubar.querySelector(`.top[data-item="${i}"]`);
      const desk = document.getElementById('desktop');
      const dr = desk.getBoundingClientRect(), tr = top.getBoundingClientRect();
      dropDown(w.menu[i].items, w.menu[i].popup, bar, desk, tr.left - dr.left - 1, tr.bottom - dr.top, 0, false);
    }
  }
  if (popup) dropDown(popup.items, popup.menu, popup.owner, document.getElementById('desktop'), popup.x, popup.y, 0, true);
}

// Draws a window's menu bar (the items change rarely: rebuilt only when they do).
export function renderMenuBar(p, w) {
  const items = w.menu || [];
  const sig = JSON.stringify(items.map(it => [it.text, it.disabled, !!it.items, it.id]));
  if (p.menuSig === sig) return;
  p.menuSig = sig;
  p.menubar.replaceChildren(...items.map((it, i) => {
    const top = element('div', 'top' + (it.disabled ? ' disabled' : ''));
    top.dataset.item = i;
    top.setAttribute('role', 'menuitem');
    top.append(...mnemonicNodes(it.text));
    top.addEventListener('mousedown', e => {
      e.preventDefault();
      if (e.button !== 0) return;
      const cur = state.windows.get(w.hwnd);
      const item = cur && cur.menu && cur.menu[i];
      if (!item) return;
      if (item.open) leaveMenus({ type: 'menuclose', hwnd: w.hwnd });
      else if (item.items) send({ type: 'menuhover', hwnd: w.hwnd, item: i });
      else if (!item.disabled) leaveMenus({ type: 'menuchoose', hwnd: w.hwnd, id: item.id });
    });
    // With a menu open, moving along the bar opens the next one.
    top.addEventListener('mouseenter', () => {
      const cur = state.windows.get(w.hwnd);
      const items = (cur && cur.menu) || [];
      if (items.some(x => x.open) && !items[i].open) send({ type: 'menuhover', hwnd: w.hwnd, item: i });
    });
    return top;
  }));
}

// A press outside the menus leaves them.
document.addEventListener('mousedown', e => {
  if (e.target.closest('.menu') || e.target.closest('.menubar')) return;
  const popup = state.ui.popup;
  const bar = barInUse();
  if (popup) {
    leaveMenus({ type: 'menuclose', hwnd: popup.owner });
    e.preventDefault();
    e.stopPropagation();
  } else if (bar) {
    leaveMenus({ type: 'menuclose', hwnd: bar });
  }
}, true);
