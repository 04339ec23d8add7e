// Child dialogs (the pages of tab controls and property sheets): a transparent layer; their
// controls are drawn in the top-level window's client area like the others, and a page the
// program hides hides all of its controls with it (the snapshot's visibility already counts the
// ancestors).
import { element } from './util.js';
import { paintControl } from './paint.js';

export function shape() { return 'dialog'; }

export function create() { return element('div', 'ctl childdialog'); }

export function update(el, c, ctx) {
  paintControl(el, c, ctx.window);
}
