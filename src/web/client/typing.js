// Typing into text boxes (edits, editable combos, date pickers), in the order of the keys.
//
// Two ways, chosen at every change the browser is about to make to a box:
// * Locally: the box is the program's focus, no key or click that may move that focus travels, and
//   the box shows every character typed before (input.js: typesLocally). The browser edits the box
//   (caret, selection, words, undo, paste, input methods all work) and the page sends the box's
//   whole new text (date pickers: when the entry ends); the program applies it as typed.
// * As characters, otherwise: the browser's box may not be where the keys on their way will put the
//   focus, so the page keeps the browser out of it and sends what was typed as characters to the
//   program's focus, where they land in order, as a window system's input queue does. They show
//   when the state does (within a round trip); once it reflects them, typing is local again.
import { send, typesLocally } from './input.js';

// The UTF-8 byte offset of a UTF-16 index of text (the program counts bytes).
export function byteOffset(text, index) { return new TextEncoder().encode(text.slice(0, index)).length; }

// Tells the program where the page's caret and selection are in box hwnd.
export function sendCaret(input, hwnd) {
  const v = input.value;
  send({ type: 'caret', hwnd, start: byteOffset(v, input.selectionStart ?? v.length),
         end: byteOffset(v, input.selectionEnd ?? v.length) });
}

// The characters an input event inserts, as the program's edit takes them ('\b' for a backspace,
// 'delete' for the Delete key); null when the change is not one of typing (a word deletion, undo):
// those are left out while characters travel.
function charsOf(e, multiline) {
  const t = e.inputType;
  let text = null;
  if (t === 'insertText' || t === 'insertReplacementText' || t === 'insertFromPaste' || t === 'insertFromDrop' || t === 'insertFromYank')
    text = e.data ?? (e.dataTransfer ? e.dataTransfer.getData('text/plain') : '');
  else if (t === 'insertLineBreak' || t === 'insertParagraph') text = '\n';
  else if (t === 'deleteContentBackward') return '\b';
  else if (t === 'deleteContentForward') return 'delete';
  if (text === null) return null;
  text = multiline ? text.replace(/\r\n?/g, '\n').replace(/\n/g, '\r') : text.replace(/[\r\n]+/g, ' ');
  return text.replace(/[\x00-\x08\x0a-\x0c\x0e-\x1f\x7f]/g, '');
}

// Sends typed characters (or the Delete key) to the program's focus.
// A long paste goes in pieces of at most 64 characters (the display takes 256 bytes an event).
// A lone space goes as the Space key: the program's focus may be a button, a check box or a radio
// button, which Space presses (a box takes the space the key gives).
export function typeChars(what) {
  if (!what) return;
  if (what === 'delete') { send({ type: 'key', vk: 46 }, { typed: true }); return; }
  if (what === ' ') { send({ type: 'key', vk: 32 }); return; }
  const chars = [...what];
  for (let i = 0; i < chars.length; i += 64) send({ type: 'char', text: chars.slice(i, i + 64).join('') }, { typed: true });
}

// Installs the rules on input (the box of control hwnd). onLocalChange runs after the browser
// changed the box locally (it sends the text); multiline boxes take line breaks.
export function attachTyping(input, hwnd, { multiline = false, onLocalChange = null } = {}) {
  let composingFrom = null;  // the box's text when an input method began composing as characters
  // input.varoKnown: the box's text before the browser's latest change (focus.js keeps it when the
  // program's text replaces the box's).
  input.addEventListener('focus', () => { input.varoKnown = input.value; });
  input.addEventListener('beforeinput', e => {
    input.varoKnown = input.value;
    if (input.dataset.password || typesLocally(hwnd)) return;
    if (e.inputType === 'insertCompositionText' || e.isComposing) return;  // taken at its end
    e.preventDefault();
    typeChars(charsOf(e, multiline));
  });
  input.addEventListener('compositionstart', () => { composingFrom = typesLocally(hwnd) ? null : input.value; });
  input.addEventListener('compositionend', e => {
    if (composingFrom === null) return;
    input.value = composingFrom;
    composingFrom = null;
    typeChars(charsOf({ inputType: 'insertText', data: e.data }, multiline));
  });
  input.addEventListener('input', () => {
    if (input.dataset.password || composingFrom !== null) return;
    const before = input.varoKnown ?? '';
    input.varoKnown = input.value;
    if (typesLocally(hwnd)) {
      if (onLocalChange) onLocalChange();
      return;
    }
    // A change that came without a cancellable event (text inserted by an automation or an
    // assistive tool): taken back on the page and sent as typed.
    const now = input.value;
    let a = 0;
    while (a < before.length && a < now.length && before[a] === now[a]) a++;
    let b = 0;
    while (b < before.length - a && b < now.length - a && before[before.length - 1 - b] === now[now.length - 1 - b]) b++;
    input.value = before;
    input.varoKnown = before;
    for (let i = a; i < before.length - b; i++) typeChars('\b');
    typeChars(charsOf({ inputType: 'insertText', data: now.slice(a, now.length - b) }, multiline));
  });
  // A click places the caret, and the program's caret follows: characters typed at once land there.
  input.addEventListener('mouseup', () => { if (!input.dataset.password && !input.readOnly) sendCaret(input, hwnd); });
}

// Caret keys in a box while characters travel go to the program's focus, where the characters go
// (the browser's caret is not where they land). True when handled.
export function caretKey(e, hwnd) {
  if (typesLocally(hwnd)) return false;
  const VK = { ArrowLeft: 37, ArrowRight: 39, Home: 36, End: 35 };
  if (!VK[e.key]) return false;
  send({ type: 'key', vk: VK[e.key], shift: e.shiftKey });  // may move the focus (a radio group's arrows)
  e.preventDefault();
  return true;
}

// A paste where the browser's focus is on no box (a button the program's focus has left, the
// page itself) goes to the program's focus as typed text: the keys before it may have moved the
// focus to a box the page has not shown yet.
document.addEventListener('paste', e => {
  const t = e.target;
  if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA')) return;  // the box's own rules
  const text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
  e.preventDefault();
  typeChars(charsOf({ inputType: 'insertFromPaste', data: text }, false));
});
