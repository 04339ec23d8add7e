// Tab controls: the strip of tabs and the page frame. The pages themselves are child dialogs (see
// ctl-dialog.js) that the program shows and hides; only the current one is drawn.
import { send } from './input.js';
import { element, setMnemonicText } from './util.js';
import { focusHandler } from './focus.js';

export function shape() { return 'tab'; }

export function create(c) {
  const el = element('div', 'ctl tabs');
  el.tabIndex = -1;
  const strip = element('div', 'strip', el);
  strip.setAttribute('role', 'tablist');
  element('div', 'page', el);
  strip.addEventListener('mousedown', e => {
    const t = e.target.closest('.tab');
    if (!t || el.classList.contains('disabled')) return;
    e.preventDefault();
    send({ type: 'select', hwnd: c.hwnd, index: Number(t.dataset.i) });
  });
  focusHandler(el, c.hwnd);
  return el;
}

export function update(el, c) {
  const strip = el.firstChild;
  const items = c.items || [];
  if (strip.children.length !== items.length) {
    strip.replaceChildren(...items.map((t, i) => {
      const d = element('div', 'tab');
      d.dataset.i = i;
      d.setAttribute('role', 'tab');
      return d;
    }));
  }
  items.forEach((t, i) => {
    const d = strip.children[i];
    setMnemonicText(d, t);
    d.classList.toggle('cur', i === c.selected);
    d.setAttribute('aria-selected', String(i === c.selected));
  });
  el.style.backgroundColor = '';
}
