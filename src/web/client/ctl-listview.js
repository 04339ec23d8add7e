// List views (report view). Virtual: a spacer as tall as all the rows; only the rows in sight
// exist. Scrolling tells the program the first row in sight, and the next state carries those
// rows (earlier ones stay in a cache meanwhile, so scrolling back and forth never shows holes for
// long). Column dividers in the header can be dragged; the program gets the new width.
import { send } from './input.js';
import { element } from './util.js';
import { state } from './state.js';

// The layer's row and header heights (win/metrics.h), sent with the state.
const rowHeight = () => state.metrics.listRow;
const headHeight = () => state.metrics.listHeader;
const GRIP = 4;             // pixels either side of a divider that start a resize
let resizingEl = null;      // the list view whose column divider is being dragged

export function shape() { return 'listview'; }

export function create(c) {
  const hwnd = c.hwnd;
  const el = element('div', 'ctl listview');
  el.tabIndex = -1;
  el.setAttribute('role', 'grid');
  const head = element('div', 'head', el);
  const body = element('div', 'body', el);
  const spacer = element('div', 'spacer', body);
  el.lv = { head, body, spacer, cache: new Map(), count: -1, postedTop: null, rows: new Map(), widths: null, resizing: null };
  body.addEventListener('scroll', () => {
    head.style.left = -body.scrollLeft + 'px';
    const top = Math.floor(body.scrollTop / rowHeight());
    drawRows(el);
    if (top !== el.lv.postedTop) {
      el.lv.postedTop = top;
      el.lv.scrolling = performance.now();
      send({ type: 'scroll', hwnd, top: Math.min(top, Math.max(0, el.lv.count - 1)) });
    }
  });
  body.addEventListener('mousedown', e => {
    const row = e.target.closest('.row');
    if (!row || el.classList.contains('disabled')) return;
    e.preventDefault();
    el.focus({ preventScroll: true });
    send({ type: 'select', hwnd, index: Number(row.dataset.i), toggle: e.ctrlKey || e.metaKey });
  });
  body.addEventListener('dblclick', e => {
    const row = e.target.closest('.row');
    if (row && !el.classList.contains('disabled')) send({ type: 'select', hwnd, index: Number(row.dataset.i), double: true });
  });
  head.addEventListener('mousemove', e => {
    if (!el.lv.resizing) head.style.cursor = dividerAt(el, e) >= 0 ? 'col-resize' : '';
  });
  head.addEventListener('mousedown', e => {
    const column = dividerAt(el, e);
    if (column < 0 || e.button !== 0 || el.classList.contains('disabled')) return;
    e.preventDefault();
    e.stopPropagation();
    el.lv.resizing = { column, startX: e.clientX, startWidth: el.lv.widths[column] };
    resizingEl = el;
  });
  return el;
}

// The column whose right divider is under the pointer, or -1.
function dividerAt(el, e) {
  const widths = el.lv.widths || [];
  const x = e.clientX - el.lv.head.getBoundingClientRect().left;
  let edge = 0;
  for (let i = 0; i < widths.length; i++) {
    edge += widths[i];
    if (Math.abs(x - edge) <= GRIP) return i;
  }
  return -1;
}

document.addEventListener('mousemove', e => {
  const el = resizingEl;
  if (!el) return;
  const r = el.lv.resizing;
  el.classList.add('resizing');
  r.width = Math.max(0, Math.round(r.startWidth + e.clientX - r.startX));
  el.lv.widths[r.column] = r.width;
  layoutColumns(el);
});
document.addEventListener('mouseup', () => {
  const el = resizingEl;
  if (!el) return;
  resizingEl = null;
  const r = el.lv.resizing;
  el.lv.resizing = null;
  el.classList.remove('resizing');
  if (r.width !== undefined && r.width !== r.startWidth) send({ type: 'colwidth', hwnd: Number(el.dataset.hwnd), column: r.column, width: r.width });
});

function columnsOf(el) {
  const c = el.control;
  const cols = c.columns && c.columns.length ? c.columns : [{ width: 100, format: 0, text: '' }];
  return cols.map((col, k) => ({ ...col, width: el.lv.widths && el.lv.widths[k] !== undefined ? el.lv.widths[k] : col.width }));
}

function layoutColumns(el) {
  const lv = el.lv;
  const cols = columnsOf(el);
  [...lv.head.children].forEach((d, k) => { if (cols[k]) d.style.width = cols[k].width + 'px'; });
  const total = cols.reduce((a, col) => a + col.width, 0);
  lv.spacer.style.width = total + 'px';
  lv.head.style.width = Math.max(total, el.clientWidth) + 'px';
  for (const row of lv.rows.values()) {
    [...row.children].forEach((cell, k) => { if (cols[k]) cell.style.width = cols[k].width + 'px'; });
  }
}

function drawRows(el) {
  const lv = el.lv, c = el.control;
  if (!c) return;
  const first = Math.floor(lv.body.scrollTop / rowHeight());
  const visible = Math.ceil(lv.body.clientHeight / rowHeight()) + 1;
  const last = Math.min(lv.count - 1, first + visible);
  const selected = new Set(c.selection || []);
  const cols = columnsOf(el);
  const widths = cols.map(col => col.width).join(',');
  const keep = new Set();
  for (let i = first; i <= last; i++) {
    keep.add(i);
    const data = lv.cache.get(i);
    let row = lv.rows.get(i);
    if (!row) {
      row = element('div', 'row', lv.spacer);
      row.dataset.i = i;
      row.setAttribute('role', 'row');
      row.style.top = i * rowHeight() + 'px';
      lv.rows.set(i, row);
    }
    const sig = (data ? data.cells.join('\u0001') : '\u0002') + '|' + widths + '|' + selected.has(i) + (c.selected === i);
    if (row.sig === sig) continue;
    row.sig = sig;
    row.classList.toggle('sel', selected.has(i));
    row.classList.toggle('cur', c.selected === i);
    row.setAttribute('aria-selected', String(selected.has(i)));
    const cells = data ? data.cells : [];
    row.replaceChildren(...cols.map((col, k) => {
      const cell = element('div', 'cell');
      cell.setAttribute('role', 'gridcell');
      cell.style.width = col.width + 'px';
      cell.style.textAlign = col.align === 'right' ? 'right' : col.align === 'center' ? 'center' : '';
      cell.textContent = cells[k] ?? '';
      return cell;
    }));
  }
  for (const [i, row] of lv.rows) if (!keep.has(i)) { row.remove(); lv.rows.delete(i); }
}

export function update(el, c) {
  const lv = el.lv;
  if (lv.count !== c.count) { lv.cache.clear(); lv.count = c.count; for (const r of lv.rows.values()) r.sig = null; }
  for (const r of c.rows || []) lv.cache.set(r.i, r);
  if (lv.cache.size > 5000) {  // keep the cache near what is in sight
    for (const k of lv.cache.keys()) { if (Math.abs(k - c.top) > 1000) lv.cache.delete(k); }
  }
  // The program's widths win once a drag has ended.
  if (!lv.resizing) lv.widths = (c.columns || []).map(col => col.width);
  lv.head.hidden = !c.header;
  lv.body.style.top = (c.header ? headHeight() : 0) + 'px';
  lv.spacer.style.height = c.count * rowHeight() + 'px';
  const sig = JSON.stringify((c.columns || []).map(col => [col.text, col.align]));
  if (lv.headSig !== sig) {
    lv.headSig = sig;
    lv.head.replaceChildren(...(c.columns || []).map(col => {
      const d = element('div', 'col');
      d.setAttribute('role', 'columnheader');
      d.textContent = col.text;
      if (col.align === 'right') d.style.textAlign = 'right';
      else if (col.align === 'center') d.style.textAlign = 'center';
      return d;
    }));
  }
  layoutColumns(el);
  el.classList.toggle('grid', !!c.gridLines);
  // The program moved the view (keyboard, ensure-visible): follow it unless the user is scrolling.
  const userScrolling = lv.scrolling && performance.now() - lv.scrolling < 400;
  const shownTop = Math.floor(lv.body.scrollTop / rowHeight());
  if (!userScrolling && c.top !== shownTop && c.top !== lv.postedTop) {
    lv.body.scrollTop = c.top * rowHeight();
    lv.postedTop = c.top;
  }
  drawRows(el);
}
