// Buttons: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons (the
// program paints those; see paint.js). The click itself is the program's: the page only asks.
import { send } from './input.js';
import { element, setMnemonicText, screenPoint } from './util.js';
import { paintControl } from './paint.js';

// The element's structure for a control; a new one is made when it changes.
export function shape(c) {
  if (c.role === 'group') return 'group';
  if ((c.role === 'check' || c.role === 'radio') && !c.pushLike) return c.role;
  return 'push';
}

export function create(c) {
  const kind = shape(c);
  if (kind === 'group') {
    const el = element('div', 'ctl groupbox');
    element('span', 'legend', el);
    return el;
  }
  const el = element('div', 'ctl ' + (kind === 'push' ? 'pushbutton' : 'check' + (kind === 'radio' ? ' radio' : '')));
  el.setAttribute('role', kind === 'push' ? 'button' : kind === 'check' ? 'checkbox' : 'radio');
  el.tabIndex = -1;
  if (kind !== 'push') element('span', 'box', el);
  element('span', 'cap', el);
  el.addEventListener('mousedown', e => { if (e.button === 0) e.preventDefault(); });
  el.addEventListener('click', e => {
    if (!el.classList.contains('disabled')) send({ type: 'click', hwnd: c.hwnd, ...screenPoint(e) });
  });
  // A double click on a check box or radio button is two clicks for the program.
  el.addEventListener('dblclick', () => {
    if (!el.classList.contains('disabled') && kind !== 'push') send({ type: 'click', hwnd: c.hwnd });
  });
  return el;
}

export function update(el, c, ctx) {
  const kind = shape(c);
  if (kind === 'group') {
    const legend = el.firstChild;
    setMnemonicText(legend, c.text);
    legend.hidden = !c.text;
    return;
  }
  const cap = el.querySelector('.cap');
  setMnemonicText(cap, c.text);
  el.classList.toggle('default', c.role === 'default' || !!c.default);
  el.classList.toggle('lefttext', !!c.leftText);
  el.classList.toggle('multiline', !!c.multiline);
  el.classList.toggle('flat', !!c.flat);
  el.setAttribute('aria-disabled', String(!!c.disabled));
  el.style.justifyContent = c.align === 'left' ? 'flex-start' : c.align === 'right' ? 'flex-end' : '';
  if (kind === 'check' || kind === 'radio') {
    const box = el.querySelector('.box');
    box.classList.toggle('on', c.check === 1);
    box.classList.toggle('mixed', c.check === 2);
    el.setAttribute('aria-checked', c.check === 2 ? 'mixed' : String(c.check === 1));
  } else {
    // A push-like check box stays pressed while checked.
    el.classList.toggle('pushed', c.check === 1 || c.check === 2);
    if (c.pushLike) el.setAttribute('aria-pressed', String(c.check === 1));
    el.style.backgroundColor = '';
  }
  // Owner-drawn buttons and buttons with an image show what the program painted; a bitmap or
  // icon button shows its image alone (its text stays its name).
  const painted = paintControl(el, c, ctx.window);
  cap.hidden = painted && (c.role === 'ownerdraw' || !c.text || !!c.imageOnly);
  if (c.imageOnly && c.text) el.setAttribute('aria-label', c.text.replace(/&(.)/g, '$1'));
  else el.removeAttribute('aria-label');
}
