// Keys. The page keeps what the browser does best (typing and moving the caret in text boxes) and
// sends the rest to the program as key events: Tab, Enter, Esc, the function keys, Alt+letters
// and the arrows reach the dialog manager and the focused control. Menus take the keys while one
// is selected (Alt alone or F10 selects the menu bar of the active window); a control kind may
// take keys of its own first (a date picker's calendar, a combo's list).
import { state, focusedControl } from './state.js';
import { send, typesLocally } from './input.js';
import { menuInUse, expectMenu } from './menus.js';
import { panelOf } from './windows.js';
import { pageDropOpen, closeDropdown } from './ctl-combo.js';
import { mnemonicOf } from './util.js';
import { caretKey } from './typing.js';

const VK = { Backspace: 8, Tab: 9, Enter: 13, Escape: 27, ' ': 32, PageUp: 33, PageDown: 34, End: 35, Home: 36,
             ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46 };
const VK_PACKET = 0xE7;  // a typed character with no key of its own
let altAlone = false;

function focusedElement() {
  const c = focusedControl();
  if (!c) return null;
  for (const w of state.windows.values()) {
    const p = panelOf(w.hwnd);
    const el = p && p.controls.get(c.hwnd);
    if (el) return el;
  }
  return null;
}

function isTextBox(t) { return !!t && ((t.tagName === 'INPUT' && t.type === 'text') || t.tagName === 'TEXTAREA'); }

function sendKey(e, vk, extra) {
  send({ type: 'key', vk, shift: e.shiftKey, ...extra });
  e.preventDefault();
}

// The virtual key of a key event: letters and digits by their key position, the rest by name.
function vkOf(e) {
  if (e.code.startsWith('Key')) return e.code.charCodeAt(3);
  if (e.code.startsWith('Digit')) return e.code.charCodeAt(5);
  if (/^F([1-9]|1[0-2])$/.test(e.key)) return 111 + Number(e.key.slice(1));
  return VK[e.key] || 0;
}

function activeHasMenu() {
  const w = state.windows.get(state.ui.active);
  return !!(w && w.menu && w.menu.length);
}

document.addEventListener('keydown', e => {
  if (e.isComposing) return;
  if (e.key === 'Alt') { altAlone = !e.repeat; e.preventDefault(); return; }
  altAlone = false;
  // While a menu is in use every key is the menu's (Enter chooses an item; it presses no button).
  // The character a key typed goes with it: when the menu closes before the key arrives (an
  // earlier key chose an item), the program types that character into the focus, whatever the
  // keyboard's layout. A letter or digit is the menu key it names (its Shift as its case says:
  // Caps Lock); a character with no key of its own (an apostrophe) goes as VK_PACKET.
  if (menuInUse()) {
    const ch = !e.altKey && [...e.key].length === 1 ? e.key : '';
    const named = /^[a-z0-9]$/i.test(ch) ? ch.toUpperCase().charCodeAt(0) : 0;
    const vk = named || vkOf(e) || (ch ? VK_PACKET : 0);
    const letter = ch && ch.toLowerCase() !== ch.toUpperCase();
    const shift = letter ? ch !== ch.toLowerCase() : e.shiftKey;
    if (vk && !e.ctrlKey && !e.metaKey)
      send({ type: 'key', vk, shift, ...(ch ? { text: ch } : {}), ...(e.altKey ? { alt: true } : {}) });
    e.preventDefault();
    return;
  }
  if (e.key === 'F10' && !e.shiftKey && !e.ctrlKey && activeHasMenu()) {
    expectMenu();
    sendKey(e, 121);
    return;
  }
  const el = focusedElement();
  // Ctrl+Home and Ctrl+End move to the first and last row of a list.
  if (e.ctrlKey && !e.altKey && (e.key === 'Home' || e.key === 'End') && el && ['listview', 'listbox'].includes(el.control.kind)) {
    sendKey(e, VK[e.key], { ctrl: true });
    return;
  }
  // Ctrl+A while keys travel: the program selects the text of whichever box its focus is in then, so
  // that what is typed next replaces it there (the browser selects in its own box as well).
  if ((e.ctrlKey || e.metaKey) && !e.altKey && e.code === 'KeyA' && isTextBox(e.target)) {
    const hwnd = Number(e.target.closest('[data-hwnd]')?.dataset.hwnd);
    if (!typesLocally(hwnd)) send({ type: 'selectall' }, { typed: true });
    return;
  }
  if (e.ctrlKey || e.metaKey) return;  // the clipboard and the browser's own keys
  const c = el && el.control;
  // The control's own keys first.
  if (el && el.module && el.module.key && el.module.key(e, el)) { e.preventDefault(); return; }
  if (e.key === 'Escape' && pageDropOpen()) { closeDropdown(false); e.preventDefault(); return; }
  if (/^F([1-9]|1[0-2])$/.test(e.key)) { sendKey(e, vkOf(e)); return; }
  if (e.altKey) {
    const vk = vkOf(e);
    if ((vk >= 0x30 && vk <= 0x5A) || (vk >= 37 && vk <= 40)) {
      const w = state.windows.get(state.ui.active);
      const letter = String.fromCharCode(vk).toLowerCase();
      if (w && (w.menu || []).some(it => mnemonicOf(it.text) === letter)) expectMenu();
      sendKey(e, vk, { alt: true });
    }
    return;
  }
  const target = e.target;
  const textual = (target.tagName === 'INPUT' && target.type === 'text') || target.tagName === 'TEXTAREA';
  const multiline = target.tagName === 'TEXTAREA';
  const vk = VK[e.key];
  if (e.key === 'Tab' || e.key === 'Escape') { sendKey(e, vk); return; }
  if (e.key === 'Enter') {
    if (multiline && c && c.wantReturn) return;  // a new line in the text
    sendKey(e, vk);
    return;
  }
  if (textual && !target.readOnly) {
    // The browser edits the text (typing.js decides where characters go); up and down in a single
    // line still reach the program, and so do caret keys while characters travel to its focus.
    if (!multiline && (e.key === 'ArrowUp' || e.key === 'ArrowDown')) sendKey(e, vk);
    else if (!e.altKey) caretKey(e, Number(target.closest('[data-hwnd]')?.dataset.hwnd));
    return;
  }
  if (textual && ['ArrowLeft', 'ArrowRight', 'Home', 'End'].includes(e.key)) return;  // read-only: caret
  if (vk) sendKey(e, vk);
  else if (e.key.length === 1) { send({ type: 'char', text: e.key }); e.preventDefault(); }
}, true);

// Alt pressed and released alone selects the active window's menu bar (or leaves the menus).
document.addEventListener('keyup', e => {
  if (e.key !== 'Alt') { altAlone = false; return; }
  if (!altAlone) return;
  altAlone = false;
  e.preventDefault();
  if (menuInUse() || activeHasMenu()) {
    expectMenu();
    send({ type: 'alt' });
  }
}, true);

// A press of the mouse between Alt's down and up makes it no menu key.
document.addEventListener('mousedown', () => { altAlone = false; }, true);
