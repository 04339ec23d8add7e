// List boxes: single, multiple (every click toggles) and extended (Ctrl toggles) selection.
import { send } from './input.js';
import { element } from './util.js';

export function shape() { return 'listbox'; }

export function create(c) {
  const el = element('div', 'ctl list');
  el.tabIndex = -1;
  el.setAttribute('role', 'listbox');
  el.addEventListener('mousedown', e => {
    const li = e.target.closest('.li');
    if (!li || el.classList.contains('disabled')) return;
    e.preventDefault();
    el.focus({ preventScroll: true });
    send({ type: 'select', hwnd: c.hwnd, index: Number(li.dataset.i), toggle: e.ctrlKey || e.metaKey });
  });
  el.addEventListener('dblclick', e => {
    const li = e.target.closest('.li');
    if (li && !el.classList.contains('disabled')) send({ type: 'select', hwnd: c.hwnd, index: Number(li.dataset.i), double: true });
  });
  return el;
}

export function update(el, c) {
  const multi = c.selectionMode === 'multiple' || c.selectionMode === 'extended';
  const sel = new Set(multi ? (c.selection || []) : [c.selected]);
  el.setAttribute('aria-multiselectable', String(multi));
  const sig = JSON.stringify([c.items, [...sel], c.selected]);
  if (el.sig === sig) return;
  el.sig = sig;
  el.replaceChildren(...(c.items || []).map((t, i) => {
    const li = element('div', 'li' + (sel.has(i) ? ' sel' : '') + (i === c.selected ? ' cur' : ''));
    li.dataset.i = i;
    li.setAttribute('role', 'option');
    li.setAttribute('aria-selected', String(sel.has(i)));
    li.textContent = t;
    return li;
  }));
  const cur = el.querySelector('.li.cur');
  if (cur) cur.scrollIntoView({ block: 'nearest' });
}
