// Statics: labels (with mnemonics unless noPrefix), frames and rectangles, images (icons and
// bitmaps) and owner-drawn statics. A label with notify reports clicks.
import { send } from './input.js';
import { element, setMnemonicText, screenPoint } from './util.js';
import { paintControl } from './paint.js';

export function shape() { return 'static'; }

export function create(c) {
  const el = element('div', 'ctl static');
  element('span', 'text', el);
  el.addEventListener('click', e => { if (el.dataset.notify) send({ type: 'click', hwnd: c.hwnd, ...screenPoint(e) }); });
  return el;
}

const FRAMES = ['etchedHorz', 'etchedVert', 'etched', 'blackFrame', 'grayFrame', 'whiteFrame', 'blackRect', 'grayRect', 'whiteRect'];

export function update(el, c, ctx) {
  const role = c.role || 'label';
  for (const f of FRAMES) el.classList.toggle(f, role === 'frame' && c.frame === f);
  el.classList.toggle('nowrap', role === 'label' && !c.wordWrap);
  el.classList.toggle('sunken', !!c.sunken);
  el.classList.toggle('bordered', !!c.border);
  el.style.textAlign = c.align === 'right' ? 'right' : c.align === 'center' ? 'center' : '';
  if (c.notify) el.dataset.notify = '1'; else delete el.dataset.notify;
  const text = el.firstChild;
  setMnemonicText(text, role === 'label' ? c.text : '', !!c.noPrefix);
  // The brush a WM_CTLCOLORSTATIC handler returns fills the control; a transparent mode only
  // leaves the text's own background unpainted.
  // A message box names its icon on the window; its icon place is the image static.
  const box = ctx.window.messageBox;
  const image = c.image || (role === 'image' && box && box.icon) || 0;
  paintControl(el, image === c.image ? c : { ...c, image }, ctx.window);
}
