// Date-time pickers. The field shows the program's text in the picker's display format and is
// typed in that same format (the program parses it when the user leaves the field or presses a
// key that ends the entry). Up and Down step the part under the caret. The calendar drops down
// from the button, F4 or Alt+Down; it is the program's (it knows the month shown and the value),
// and the page draws it and sends the month changes and the day picked.
import { send, editSettled } from './input.js';
import { state } from './state.js';
import { focusHandler, replaceText, giveFocus } from './focus.js';
import { element } from './util.js';
import { attachTyping } from './typing.js';
import * as dates from './date-format.js';

export function shape() { return 'datetime'; }

export function create(c) {
  const hwnd = c.hwnd;
  const el = element('div', 'ctl datetime');
  const none = element('input', 'none', el);
  none.type = 'checkbox';
  none.tabIndex = -1;
  const text = element('input', 'value', el);
  text.type = 'text';
  text.tabIndex = -1;
  text.spellcheck = false;
  text.autocomplete = 'off';
  const drop = element('div', 'drop', el);
  drop.textContent = '\u25BC';
  drop.setAttribute('aria-label', 'Calendar');
  text.addEventListener('change', () => commit(el));
  // The "none" box: ticked, the picker takes a date again (the one it showed, or today).
  none.addEventListener('change', () => send({ type: 'check', hwnd, checked: none.checked }));
  // Typed in the display format and sent when the entry ends; while keys that may move the focus
  // travel, digits go to the program's focus as characters, where the picker takes them part by
  // part.
  attachTyping(text, hwnd);
  drop.addEventListener('mousedown', e => {
    if (e.button !== 0 || el.classList.contains('disabled')) return;
    e.preventDefault();
    giveFocus(text);
    if (state.ui.focus !== hwnd) send({ type: 'focus', hwnd });
    commit(el);
    send({ type: 'calendar', hwnd, open: !(el.control.calendar && el.control.calendar.open) });
  });
  focusHandler(text, hwnd);
  return el;
}

// Sends what the user typed, when it differs from the program's text.
export function commit(el) {
  const c = el.control, text = el.querySelector('input.value');
  if (!c || text.value === text.sent) return;
  if (text.value === c.text && text.sent === undefined) return;
  text.sent = text.value;
  send({ type: 'text', hwnd: c.hwnd, text: text.value });
}

export function update(el, c, ctx) {
  const none = el.querySelector('input.none'), text = el.querySelector('input.value');
  none.hidden = !c.showNone;
  none.checked = !!c.hasValue;
  const off = el.classList.contains('disabled');  // as drawn (see controls.js)
  none.disabled = off;
  text.disabled = off;
  text.readOnly = !c.hasValue;
  el.querySelector('.drop').hidden = !!c.upDown;
  text.title = c.format || '';
  text.style.textAlign = c.align === 'right' ? 'right' : '';
  if (editSettled(c.hwnd)) {
    text.sent = undefined;
    if (text.value !== c.text && (document.activeElement !== text || text.value === text.shownText)) replaceText(text, c.text);
    text.shownText = c.text;
  }
  drawCalendar(el, c, ctx.panel);
}

export function focusTarget(el) { return el.querySelector('input.value'); }

// ---- Keys ---------------------------------------------------------------------------------------
// Returns true when the page handled the key (it is then not sent to the program).
export function key(e, el) {
  const c = el.control;
  const cal = c.calendar || {};
  if (e.key === 'F4' || (e.altKey && e.key === 'ArrowDown')) {
    commit(el);
    send({ type: 'calendar', hwnd: c.hwnd, open: !cal.open });
    return true;
  }
  if (cal.open) return calendarKey(e, el, c, cal);
  if ((e.key === 'ArrowUp' || e.key === 'ArrowDown') && !e.altKey && c.hasValue) {
    stepField(el, c, e.key === 'ArrowUp' ? 1 : -1);
    return true;
  }
  // Keys that end the entry (Tab, Enter, Esc...) go to the program after what was typed.
  if (['Tab', 'Enter', 'Escape'].includes(e.key)) commit(el);
  return false;
}

function stepField(el, c, delta) {
  const text = el.querySelector('input.value');
  const toks = dates.tokens(c.format, c.time);
  const fields = dates.split(text.value, toks);
  if (!fields) return;
  const caret = text.selectionStart ?? 0;
  const i = dates.fieldAt(fields, caret);
  if (i < 0) return;
  const v = dates.step(dates.parse(fields, { y: 2000, M: 1, d: 1, H: 0, m: 0, s: 0 }), fields[i].token.letter, delta);
  const next = dates.format(v, toks);
  text.value = next;
  // Keep the same field selected, as the desktop's picker does.
  const again = dates.split(next, toks);
  if (again && again[i]) text.setSelectionRange(again[i].start, again[i].end);
  text.sent = next;
  send({ type: 'text', hwnd: c.hwnd, text: next });
}

// ---- Calendar -----------------------------------------------------------------------------------
function calendarKey(e, el, c, cal) {
  const days = cal.days || 30;
  const hi = el.calHi || cal.selectedDay || 1;
  const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };
  if (e.key === 'Escape') {
    send({ type: 'calendar', hwnd: c.hwnd, open: false });
  } else if (e.key === 'Enter' || e.key === ' ') {
    send({ type: 'calpick', hwnd: c.hwnd, year: cal.year, month: cal.month, day: hi });
  } else if (moves[e.key] !== undefined) {
    const next = hi + moves[e.key];
    if (next < 1 || next > days) {
      const m = cal.month + (next < 1 ? -1 : 1);
      el.calHi = next < 1 ? -next : next - days;  // fixed up when the month arrives
      el.calHiRelative = next < 1 ? 'end' : 'start';
      sendMonth(c, cal.year, m);
    } else {
      el.calHi = next;
      drawCalendar(el, c, null, true);
    }
  } else if (e.key === 'PageUp' || e.key === 'PageDown') {
    sendMonth(c, cal.year, cal.month + (e.key === 'PageUp' ? -1 : 1));
  } else if (e.key === 'Tab') {
    send({ type: 'calendar', hwnd: c.hwnd, open: false });
    return false;
  } else {
    return false;
  }
  return true;
}

// A click anywhere else closes an open calendar.
document.addEventListener('mousedown', e => {
  for (const box of document.querySelectorAll('.calendar')) {
    const el = box.owner;
    if (!el || box.contains(e.target) || el.contains(e.target)) continue;
    send({ type: 'calendar', hwnd: el.control.hwnd, open: false });
  }
}, true);

function sendMonth(c, year, month) {
  if (month < 1) { year--; month = 12; } else if (month > 12) { year++; month = 1; }
  send({ type: 'calmonth', hwnd: c.hwnd, year, month });
}

function drawCalendar(el, c, panel, force) {
  const cal = c.calendar;
  let box = el.calendar;
  if (!cal || !cal.open || c.hidden) {
    if (box) { box.remove(); el.calendar = null; }
    el.calHi = 0;
    el.calMonth = null;
    return;
  }
  const monthKey = cal.year * 100 + cal.month;
  if (el.calMonth !== monthKey) {
    // A new month: the highlight follows the arrow key that led there, else the value's day.
    if (el.calHiRelative === 'end') el.calHi = (cal.days || 30) - el.calHi;
    else if (el.calHiRelative !== 'start') el.calHi = cal.selectedDay || (cal.todayYear === cal.year && cal.todayMonth === cal.month ? cal.todayDay : 1);
    el.calHiRelative = null;
    el.calMonth = monthKey;
  }
  el.calHi = Math.max(1, Math.min(cal.days || 30, el.calHi || 1));
  const sig = JSON.stringify(cal) + '|' + el.calHi + '|' + c.rect.join(',');
  if (box && box.sig === sig && !force) return;
  if (!box) {
    box = element('div', 'calendar');
    box.setAttribute('role', 'dialog');
    box.addEventListener('mousedown', e => {
      e.preventDefault();
      e.stopPropagation();
      const cc = el.control, k = cc.calendar;
      const t = e.target.closest('[data-act]');
      if (!t) return;
      if (t.dataset.act === 'prev') sendMonth(cc, k.year, k.month - 1);
      else if (t.dataset.act === 'next') sendMonth(cc, k.year, k.month + 1);
      else if (t.dataset.act === 'day') send({ type: 'calpick', hwnd: cc.hwnd, year: k.year, month: k.month, day: Number(t.dataset.day) });
    });
    (panel ? panel.client : el.parentElement).append(box);
    box.owner = el;
    el.calendar = box;
  }
  box.sig = sig;
  const [x, y, , h] = c.rect;
  box.style.left = x + 'px';
  box.style.top = y + h + 'px';
  const head = element('div', 'calhead');
  const prev = element('span', 'nav', head);
  prev.dataset.act = 'prev';
  prev.textContent = '\u25C0';
  const title = element('span', 'month', head);
  title.textContent = `${dates.MONTHS[cal.month - 1]} ${cal.year}`;
  const next = element('span', 'nav', head);
  next.dataset.act = 'next';
  next.textContent = '\u25B6';
  const grid = element('div', 'days');
  grid.setAttribute('role', 'grid');
  for (const d of ['Su', 'Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa']) element('span', 'wd', grid).textContent = d;
  for (let i = 0; i < cal.firstWeekday; i++) element('span', 'blank', grid);
  for (let d = 1; d <= cal.days; d++) {
    const cell = element('span', 'day', grid);
    cell.textContent = d;
    cell.dataset.act = 'day';
    cell.dataset.day = d;
    cell.setAttribute('role', 'gridcell');
    cell.classList.toggle('selected', d === cal.selectedDay);
    cell.classList.toggle('hilite', d === el.calHi);
    cell.classList.toggle('today', cal.todayYear === cal.year && cal.todayMonth === cal.month && cal.todayDay === d);
  }
  box.replaceChildren(head, grid);
}
