// Edits. Typed locally, the page sends the whole new text; the program's edit takes it character
// by character through its own rules (a numeric field drops letters and beeps, a limit stops the
// text), and the page then shows the program's text with the caret where the user was typing.
// While keys that may move the focus travel, typing goes to the program's focus as characters
// (typing.js). A password edit only ever holds the masked text, so the page always sends the
// characters typed.
import { send, editSettled } from './input.js';
import { focusHandler, replaceText } from './focus.js';
import { attachTyping } from './typing.js';

export function shape(c) { return c.multiline ? 'textarea' : 'input'; }

export function create(c) {
  const el = document.createElement(c.multiline ? 'textarea' : 'input');
  el.className = 'ctl edit';
  if (!c.multiline) el.type = 'text';
  el.spellcheck = false;
  el.autocomplete = 'off';
  el.tabIndex = -1;
  attachTyping(el, c.hwnd, {
    multiline: !!c.multiline,
    onLocalChange: () => send({ type: 'text', hwnd: c.hwnd, text: el.value.replace(/\n/g, c.multiline ? '\r\n' : '') }),
  });
  el.addEventListener('beforeinput', e => {
    if (!el.dataset.password) return;
    e.preventDefault();
    if (e.inputType === 'deleteContentBackward') send({ type: 'char', text: '\b' }, { typed: true });
    else if (e.data) send({ type: 'char', text: e.data.replace(/[\x00-\x1f]/g, '') }, { typed: true });
  });
  focusHandler(el, c.hwnd);
  return el;
}

export function update(el, c) {
  if (c.password) el.dataset.password = '1'; else delete el.dataset.password;
  el.readOnly = !!c.readOnly;
  el.disabled = el.classList.contains('disabled');  // as drawn (see controls.js)
  el.classList.toggle('upper', c.textCase === 'upper');
  el.classList.toggle('lower', c.textCase === 'lower');
  el.classList.toggle('numeric', !!c.numberOnly);
  el.inputMode = c.numberOnly ? 'numeric' : 'text';
  el.style.textAlign = c.align === 'right' ? 'right' : c.align === 'center' ? 'center' : '';
  const text = c.multiline ? c.text.replace(/\r\n/g, '\n') : c.text;
  if (el.value !== text && (c.password || editSettled(c.hwnd))) {
    if (c.password) {
      el.value = text;
      if (document.activeElement === el) el.setSelectionRange(text.length, text.length);
    } else {
      replaceText(el, text);
    }
  }
}

export function focusTarget(el) { return el; }
