// Progress bars: smooth or in blocks, horizontal or vertical.
import { element } from './util.js';

export function shape() { return 'progress'; }

export function create() {
  const el = element('div', 'ctl progress');
  element('div', 'fill', el);
  el.setAttribute('role', 'progressbar');
  return el;
}

export function update(el, c) {
  const [lo, hi, pos] = c.range || [0, 100, 0];
  const pct = hi > lo ? Math.max(0, Math.min(100, (pos - lo) * 100 / (hi - lo))) : 0;
  const fill = el.firstChild;
  el.classList.toggle('vertical', !!c.vertical);
  fill.style.width = c.vertical ? '100%' : pct + '%';
  fill.style.height = c.vertical ? pct + '%' : '100%';
  el.classList.toggle('blocks', !c.smooth);
  el.setAttribute('aria-valuemin', lo);
  el.setAttribute('aria-valuemax', hi);
  el.setAttribute('aria-valuenow', pos);
}
