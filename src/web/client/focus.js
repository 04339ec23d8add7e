// The layer's focus is the page's focus. A control that the user focuses (a click, the browser's
// own focus move) tells the program; a focus the program sets is given to the element without
// echoing it back.
import { state } from './state.js';
import { send } from './input.js';

let programmatic = false;

// el gets the focus of control hwnd (el may be an inner input of the control's element).
export function focusHandler(el, hwnd) {
  el.addEventListener('focus', () => {
    if (!programmatic && state.ui.focus !== hwnd) send({ type: 'focus', hwnd });
  });
}

// selection: the program's selection in the box, in bytes ([start, end]), which the page takes on
// (the dialog manager selects a box's whole text when Tab moves into it).
export function giveFocus(target, selection) {
  if (!target || document.activeElement === target || !target.focus) return;
  programmatic = true;
  try { target.focus({ preventScroll: true }); } finally { programmatic = false; }
  if (selection && selection.length === 2 && typeof target.setSelectionRange === 'function') {
    const v = target.value;
    target.setSelectionRange(indexOfByte(v, selection[0]), indexOfByte(v, selection[1]));
  }
}

// The UTF-16 index of a UTF-8 byte offset of text (the program counts bytes).
export function indexOfByte(text, bytes) {
  let b = 0, i = 0;
  for (const ch of text) {
    if (b >= bytes) break;
    b += new TextEncoder().encode(ch).length;
    i += ch.length;
  }
  return i;
}

// Keeps the caret sensible when the program replaces an edit's text (filtered characters, case
// changes): a caret that had text after it keeps the same distance from the end when that text is
// unchanged, otherwise it stays where it was (within the new text).
export function replaceText(input, text) {
  const old = input.value;
  input.varoKnown = text;
  if (old === text) return;
  const focused = document.activeElement === input;
  const caret = input.selectionEnd ?? old.length;
  input.value = text;
  if (!focused) return;
  const tail = old.length - caret;
  let p = Math.min(caret, text.length);
  if (tail >= 0 && tail <= text.length && text.endsWith(old.slice(caret))) p = text.length - tail;
  input.setSelectionRange(p, p);
}
