// Windows of the program's own classes (and anything the page has no better drawing for): what
// the program painted, or a plain frame with the window's text.
import { element, screenPoint } from './util.js';
import { send } from './input.js';
import { paintControl } from './paint.js';
import { focusHandler } from './focus.js';

export function shape() { return 'custom'; }

export function create(c) {
  const el = element('div', 'ctl custom');
  el.tabIndex = -1;
  element('span', 'text', el);
  focusHandler(el, c.hwnd);
  el.addEventListener('mousedown', e => {
    if (e.button === 0 && !el.classList.contains('disabled')) send({ type: 'click', hwnd: c.hwnd, ...screenPoint(e) });
  });
  return el;
}

export function update(el, c, ctx) {
  const painted = paintControl(el, c, ctx.window);
  el.classList.toggle('painted', painted);
  el.firstChild.textContent = painted ? '' : c.text;
}
