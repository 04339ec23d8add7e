// The controls of a window, drawn at the pixel rectangles the layer computed from their dialog
// units, in the font, colours and states the layer holds. Elements are kept per control handle
// and updated in place, so focus, caret and scroll positions survive every new state. Each kind
// of control has its own module exporting shape (the element's structure), create and update.
import { state } from './state.js';
import { giveFocus } from './focus.js';
import { focusSettled } from './input.js';
import { rgb, fontCss, fontDecoration } from './util.js';
import * as button from './ctl-button.js';
import * as edit from './ctl-edit.js';
import * as label from './ctl-static.js';
import * as listbox from './ctl-listbox.js';
import * as combo from './ctl-combo.js';
import * as listview from './ctl-listview.js';
import * as tab from './ctl-tab.js';
import * as datetime from './ctl-datetime.js';
import * as statusbar from './ctl-statusbar.js';
import * as progress from './ctl-progress.js';
import * as dialog from './ctl-dialog.js';
import * as custom from './ctl-custom.js';

const BY_KIND = { button, edit, static: label, listbox, combobox: combo, listview, tab, datetime,
                  statusbar, progress, dialog };

export function moduleOf(c) { return BY_KIND[c.kind] || custom; }

// The element that takes the keyboard focus for control c.
export function focusTarget(el) {
  const m = el.module;
  return m && m.focusTarget ? m.focusTarget(el) : el;
}

// A window under a modal one is disabled, and so, in the state, is every control in it; the desktop
// draws those controls as they are (only the input is refused), so the page greys a control only
// while its window is enabled.
function updateCommon(el, c, w) {
  const [x, y, width, height] = c.rect;
  const s = el.style;
  s.left = x + 'px'; s.top = y + 'px'; s.width = width + 'px'; s.height = height + 'px';
  s.font = fontCss(c.font);
  s.textDecoration = fontDecoration(c.font);
  el.classList.toggle('hidden', !!c.hidden);
  el.classList.toggle('disabled', !!c.disabled && w.enabled !== false);
  el.classList.toggle('focused', !!c.focused);
  el.dataset.id = c.id;
  if (c.colors) {
    s.color = rgb(c.colors.text);
    s.backgroundColor = rgb(c.colors.brush);
  } else {
    s.color = '';
    s.backgroundColor = '';
  }
}

// Draws every control of window w (child dialogs' controls too) into panel p, and gives the
// page's focus to the control that has the layer's.
export function renderControls(p, w) {
  const seen = new Set();
  const ctx = { panel: p, window: w };
  const walk = list => {
    for (const c of list || []) {
      const m = moduleOf(c);
      const shape = c.kind + ':' + m.shape(c);
      let el = p.controls.get(c.hwnd);
      if (el && el.shape !== shape) { el.remove(); el = null; }
      if (!el) {
        el = m.create(c, ctx);
        el.shape = shape;
        el.module = m;
        el.dataset.hwnd = c.hwnd;
        el.dataset.kind = c.kind;
        p.client.append(el);
        p.controls.set(c.hwnd, el);
      }
      seen.add(c.hwnd);
      el.control = c;
      updateCommon(el, c, w);
      m.update(el, c, ctx);
      walk(c.children);
    }
  };
  walk(w.controls);
  for (const [h, el] of p.controls) if (!seen.has(h)) { el.remove(); p.controls.delete(h); }
  // Not while a key or click that may move the program's focus travels: the state would move the
  // page's focus back under the user's hands.
  const el = p.controls.get(state.ui.focus);
  if (el && !el.control.hidden && focusSettled())
    giveFocus(focusTarget(el), el.control.kind === 'edit' && !el.control.password ? el.control.selection : null);
}
