// Status bars: parts ending at the program's right edges (-1: the window's edge).
import { element } from './util.js';

export function shape() { return 'status'; }

export function create() {
  const el = element('div', 'ctl statusbar');
  el.setAttribute('role', 'status');
  return el;
}

export function update(el, c) {
  const width = c.rect[2];
  const edges = c.selection && c.selection.length ? c.selection : [-1];
  const items = c.items || [];
  const sig = JSON.stringify([items, edges, width]);
  if (el.sig === sig) return;
  el.sig = sig;
  let left = 0;
  el.replaceChildren(...items.map((t, i) => {
    const d = element('div', 'part');
    const right = edges[i] === undefined || edges[i] < 0 ? width : edges[i];
    d.style.width = Math.max(0, right - left - 2) + 'px';
    if (i === items.length - 1 && (edges[i] === undefined || edges[i] < 0)) d.style.flex = '1';
    left = right;
    d.textContent = t.replace(/\t/g, ' ');
    return d;
  }));
}
