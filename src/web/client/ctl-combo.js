// Combo boxes: a drop-down list (no edit field), a drop-down combo (edit field and list) and a
// simple combo (edit field over a list that is always shown). The list drops down on a click on
// the arrow (drop lists: anywhere) or when the program drops it (F4, Alt+Down, CB_SHOWDROPDOWN).
// A click gives the combo the focus first, so the program sees CBN_SETFOCUS before the pick.
import { send, editSettled } from './input.js';
import { state } from './state.js';
import { focusHandler, replaceText, giveFocus } from './focus.js';
import { element } from './util.js';
import { attachTyping } from './typing.js';

let openDrop = null;  // { hwnd, el, list, byProgram }

export function shape(c) { return c.role || 'combo'; }

export function create(c) {
  const role = shape(c);
  const el = element('div', 'ctl combo ' + role);
  el.tabIndex = -1;
  el.setAttribute('role', 'combobox');
  el.setAttribute('aria-expanded', 'false');
  const shown = element(role === 'droplist' ? 'div' : 'input', 'shown', el);
  if (role !== 'droplist') {
    shown.type = 'text';
    shown.spellcheck = false;
    shown.autocomplete = 'off';
    shown.tabIndex = -1;
    attachTyping(shown, c.hwnd, { onLocalChange: () => send({ type: 'text', hwnd: c.hwnd, text: shown.value }) });
    focusHandler(shown, c.hwnd);
  } else {
    focusHandler(el, c.hwnd);
  }
  if (role === 'simplecombo') {
    const list = element('div', 'simplelist', el);
    list.addEventListener('mousedown', e => pick(e, el, c.hwnd, false));
  } else {
    const arrow = element('div', 'arrow', el);
    arrow.textContent = '\u25BC';
    const toggle = e => {
      if (e.button !== 0 || el.classList.contains('disabled')) return;
      e.preventDefault();
      giveFocus(focusTarget(el));
      if (state.ui.focus !== c.hwnd) send({ type: 'focus', hwnd: c.hwnd });
      if (openDrop && openDrop.hwnd === c.hwnd) closeDropdown(true); else openDropdown(el, c.hwnd, false);
    };
    arrow.addEventListener('mousedown', toggle);
    if (role === 'droplist') shown.addEventListener('mousedown', toggle);
  }
  return el;
}

function itemsInto(list, c) {
  list.replaceChildren(...(c.items || []).map((t, i) => {
    const li = element('div', 'li' + (i === c.selected ? ' sel' : ''));
    li.textContent = t;
    li.dataset.i = i;
    li.setAttribute('role', 'option');
    return li;
  }));
}

function pick(e, el, hwnd, closes) {
  e.preventDefault();
  e.stopPropagation();
  const li = e.target.closest('.li');
  if (!li || el.classList.contains('disabled')) return;
  if (state.ui.focus !== hwnd) send({ type: 'focus', hwnd });
  if (closes) closeDropdown(false);
  send({ type: 'select', hwnd, index: Number(li.dataset.i) });
}

function openDropdown(el, hwnd, byProgram) {
  closeDropdown(false);
  const c = el.control;
  const list = element('div', 'dropdown');
  list.setAttribute('role', 'listbox');
  itemsInto(list, c);
  list.addEventListener('mousedown', e => pick(e, el, hwnd, true));
  const rows = Math.max(1, Math.min(12, (c.items || []).length));
  Object.assign(list.style, { left: el.style.left, top: parseInt(el.style.top) + el.offsetHeight + 'px',
                              width: el.style.width, maxHeight: rows * 15 + 2 + 'px' });
  el.parentElement.append(list);
  el.setAttribute('aria-expanded', 'true');
  openDrop = { hwnd, el: list, owner: el, byProgram, itemsSig: JSON.stringify(c.items) };
  list.querySelector('.li.sel')?.scrollIntoView({ block: 'nearest' });
}

// Closes the page's drop-down. tell: the user closed it without a pick, and the program had
// dropped it too (F4 closes the program's list again).
export function closeDropdown(tell) {
  if (!openDrop) return false;
  const { hwnd, el, owner } = openDrop;
  el.remove();
  owner.setAttribute('aria-expanded', 'false');
  const c = owner.control;
  openDrop = null;
  if (tell && c && c.dropped && state.ui.focus === hwnd) send({ type: 'key', vk: 115 });
  return true;
}

// True when a list is dropped down by the page alone (the program knows nothing of it).
export function pageDropOpen() { return !!openDrop && !(openDrop.owner.control && openDrop.owner.control.dropped); }

document.addEventListener('mousedown', e => {
  if (openDrop && !openDrop.el.contains(e.target) && !openDrop.owner.contains(e.target)) closeDropdown(true);
}, true);

export function update(el, c) {
  const role = shape(c);
  const shown = el.firstChild;
  if (role === 'droplist') shown.textContent = c.text;
  else if (shown.value !== c.text && editSettled(c.hwnd)) replaceText(shown, c.text);
  if (role !== 'simplecombo') el.style.height = Math.min(c.rect[3], 21) + 'px';
  else {
    const list = el.querySelector('.simplelist');
    const sig = JSON.stringify([c.items, c.selected]);
    if (list.sig !== sig) { list.sig = sig; itemsInto(list, c); }
  }
  const mine = openDrop && openDrop.hwnd === c.hwnd;
  if (c.dropped && !mine) openDropdown(el, c.hwnd, true);
  else if (!c.dropped && mine && openDrop.byProgram) closeDropdown(false);
  else if (mine) {
    const sig = JSON.stringify(c.items);
    if (openDrop.itemsSig !== sig) { openDrop.itemsSig = sig; itemsInto(openDrop.el, c); }
    else openDrop.el.querySelectorAll('.li').forEach(li => li.classList.toggle('sel', Number(li.dataset.i) === c.selected));
    openDrop.el.querySelector('.li.sel')?.scrollIntoView({ block: 'nearest' });
  }
}

export function focusTarget(el) { return el.querySelector('input.shown') || el; }
