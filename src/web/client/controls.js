// The controls of a window, drawn at the pixel rectangles the layer computed from their dialog
// units, in the font, colours and states the layer holds. Elements are kept per control handle
// and updated in place, so focus, caret and scroll positions survive every new state.
import { send, editSettled, state as appState } from './app.js';
import { rgb } from './windows.js';

const ROW = 17, HEAD = 20;  // the list view's row and header heights (the layer's metrics)
const BS_TYPEMASK = 0xF, BS_LEFTTEXT = 0x20, BS_PUSHLIKE = 0x1000;
const ES_CENTER = 1, ES_RIGHT = 2, ES_MULTILINE = 4, ES_UPPERCASE = 8, ES_LOWERCASE = 0x10, ES_PASSWORD = 0x20, ES_READONLY = 0x800;
const SS_NOPREFIX = 0x80, SS_NOTIFY = 0x100, SS_SUNKEN = 0x1000;
const LBS_MULTIPLESEL = 0x8, LBS_EXTENDEDSEL = 0x800, LVS_SINGLESEL = 4, LVS_NOCOLUMNHEADER = 0x4000;
const DTS_SHOWNONE = 2;
let programmaticFocus = false;
let openDrop = null;  // { hwnd, el }

// "&Save" -> S underlined; "&&" -> "&".
export function mnemonicNodes(text, noPrefix) {
  if (noPrefix || !text.includes('&')) return [document.createTextNode(text)];
  const out = [];
  let plain = '';
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '&' && i + 1 < text.length) {
      if (text[i + 1] === '&') { plain += '&'; i++; continue; }
      if (plain) out.push(document.createTextNode(plain));
      plain = '';
      const u = document.createElement('u');
      u.className = 'mn';
      u.textContent = text[++i];
      out.push(u);
    } else plain += text[i];
  }
  if (plain) out.push(document.createTextNode(plain));
  return out;
}

function fontCss(f) {
  if (!f) return '';
  const face = f.face ? `"${f.face.replace(/"/g, '')}", var(--ui-font)` : 'var(--ui-font)';
  return `${f.italic ? 'italic ' : ''}${f.bold ? 'bold ' : ''}${f.height || 11}px ${face}`;
}

function kindKey(c) {
  if (c.kind === 'button') {
    const t = c.style & BS_TYPEMASK;
    if (c.style & BS_PUSHLIKE) return 'push';
    if (t === 7) return 'group';
    if ([2, 3, 5, 6].includes(t)) return 'checkbox';
    if (t === 4 || t === 9) return 'radio';
    return 'push';
  }
  if (c.kind === 'edit') return (c.style & ES_MULTILINE) ? 'textarea' : 'edit';
  if (c.kind === 'combobox') return (c.style & 3) === 3 ? 'droplist' : (c.style & 3) === 1 ? 'simplecombo' : 'dropcombo';
  return c.kind;
}

function focusHandler(el, hwnd) {
  el.addEventListener('focus', () => {
    if (!programmaticFocus && appState.ui.focus !== hwnd) send({ type: 'focus', hwnd });
  });
}

// ---- Creation ---------------------------------------------------------------------------------
function create(c, key) {
  const hwnd = c.hwnd;
  let el;
  switch (key) {
    case 'push': case 'checkbox': case 'radio': {
      el = document.createElement('div');
      el.className = 'ctl ' + (key === 'push' ? 'pushbutton' : 'check' + (key === 'radio' ? ' radio' : ''));
      el.setAttribute('role', key === 'push' ? 'button' : key);
      el.tabIndex = -1;
      if (key !== 'push') { const box = document.createElement('span'); box.className = 'box'; el.append(box); }
      const cap = document.createElement('span');
      cap.className = 'cap';
      el.append(cap);
      el.addEventListener('mousedown', e => { if (e.button === 0) e.preventDefault(); });
      el.addEventListener('click', () => { if (!el.classList.contains('disabled')) send({ type: 'click', hwnd }); });
      el.addEventListener('dblclick', () => {
        if (!el.classList.contains('disabled') && key !== 'push') send({ type: 'click', hwnd });
      });
      break;
    }
    case 'group': {
      el = document.createElement('div');
      el.className = 'ctl groupbox';
      const legend = document.createElement('span');
      legend.className = 'legend';
      el.append(legend);
      break;
    }
    case 'edit': case 'textarea': {
      el = document.createElement(key === 'edit' ? 'input' : 'textarea');
      el.className = 'ctl edit';
      if (key === 'edit') el.type = 'text';
      el.spellcheck = false;
      el.autocomplete = 'off';
      el.tabIndex = -1;
      el.addEventListener('input', () => { if (!el.dataset.password) send({ type: 'text', hwnd, text: el.value }); });
      focusHandler(el, hwnd);
      break;
    }
    case 'static': {
      el = document.createElement('div');
      el.className = 'ctl static';
      el.addEventListener('click', () => { if (el.dataset.notify) send({ type: 'click', hwnd }); });
      break;
    }
    case 'listbox': {
      el = document.createElement('div');
      el.className = 'ctl list';
      el.tabIndex = -1;
      el.setAttribute('role', 'listbox');
      el.addEventListener('mousedown', e => {
        const li = e.target.closest('.li');
        if (!li || el.classList.contains('disabled')) return;
        e.preventDefault();
        send({ type: 'select', hwnd, index: Number(li.dataset.i), toggle: e.ctrlKey || e.metaKey });
      });
      el.addEventListener('dblclick', e => {
        const li = e.target.closest('.li');
        if (li) send({ type: 'select', hwnd, index: Number(li.dataset.i), double: true });
      });
      break;
    }
    case 'droplist': case 'dropcombo': case 'simplecombo': {
      el = document.createElement('div');
      el.className = 'ctl combo' + (key === 'droplist' ? ' droplist' : '');
      el.tabIndex = -1;
      el.setAttribute('role', 'combobox');
      const shown = document.createElement(key === 'droplist' ? 'div' : 'input');
      shown.className = 'shown';
      if (key !== 'droplist') {
        shown.type = 'text';
        shown.spellcheck = false;
        shown.autocomplete = 'off';
        shown.tabIndex = -1;
        shown.addEventListener('input', () => send({ type: 'text', hwnd, text: shown.value }));
        focusHandler(shown, hwnd);
      }
      const arrow = document.createElement('div');
      arrow.className = 'arrow';
      arrow.textContent = '\u25BC';
      el.append(shown, arrow);
      const toggle = e => {
        if (el.classList.contains('disabled')) return;
        e.preventDefault();
        if (openDrop && openDrop.hwnd === hwnd) closeDrop(); else openDropdown(el, hwnd);
      };
      arrow.addEventListener('mousedown', toggle);
      if (key === 'droplist') shown.addEventListener('mousedown', toggle);
      break;
    }
    case 'listview': el = createListView(hwnd); break;
    case 'tab': {
      el = document.createElement('div');
      el.className = 'ctl tabs';
      const strip = document.createElement('div');
      strip.className = 'strip';
      const page = document.createElement('div');
      page.className = 'page';
      el.append(strip, page);
      strip.addEventListener('mousedown', e => {
        const t = e.target.closest('.tab');
        if (!t || el.classList.contains('disabled')) return;
        e.preventDefault();
        send({ type: 'select', hwnd, index: Number(t.dataset.i) });
      });
      break;
    }
    case 'datetime': {
      el = document.createElement('div');
      el.className = 'ctl datetime';
      const none = document.createElement('input');
      none.type = 'checkbox';
      none.tabIndex = -1;
      const text = document.createElement('input');
      text.type = 'text';
      text.tabIndex = -1;
      text.spellcheck = false;
      el.append(none, text);
      text.addEventListener('change', () => send({ type: 'text', hwnd, text: text.value }));
      none.addEventListener('change', () => send({ type: 'text', hwnd, text: none.checked ? (text.value || today()) : '' }));
      focusHandler(text, hwnd);
      break;
    }
    case 'statusbar': el = document.createElement('div'); el.className = 'ctl statusbar'; break;
    case 'progress': {
      el = document.createElement('div');
      el.className = 'ctl progress';
      const fill = document.createElement('div');
      fill.className = 'fill';
      el.append(fill);
      el.setAttribute('role', 'progressbar');
      break;
    }
    case 'dialog': el = document.createElement('div'); el.className = 'ctl childdialog'; break;
    default: el = document.createElement('div'); el.className = 'ctl frame'; break;
  }
  el.dataset.hwnd = hwnd;
  el.dataset.kind = key;
  if (!el.hasAttribute('tabindex') && key !== 'group' && key !== 'static' && key !== 'dialog') el.tabIndex = -1;
  if (el.tabIndex === -1 && !el.matches('input,textarea')) focusHandler(el, hwnd);
  return el;
}

function today() {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

// ---- Combo drop-downs -------------------------------------------------------------------------
function openDropdown(el, hwnd) {
  closeDrop();
  const c = el.control;
  const list = document.createElement('div');
  list.className = 'dropdown';
  list.setAttribute('role', 'listbox');
  (c.items || []).forEach((t, i) => {
    const li = document.createElement('div');
    li.className = 'li' + (i === c.selected ? ' sel' : '');
    li.textContent = t;
    li.dataset.i = i;
    list.append(li);
  });
  list.addEventListener('mousedown', e => {
    const li = e.target.closest('.li');
    e.preventDefault();
    e.stopPropagation();
    if (!li) return;
    closeDrop();
    send({ type: 'select', hwnd, index: Number(li.dataset.i) });
  });
  Object.assign(list.style, { left: el.style.left, top: parseInt(el.style.top) + parseInt(el.style.height) + 'px',
                              width: el.style.width, maxHeight: Math.min(15 * 12 + 2, 15 * (c.items || []).length + 2) + 'px' });
  el.parentElement.append(list);
  openDrop = { hwnd, el: list };
}
function closeDrop() { if (openDrop) { openDrop.el.remove(); openDrop = null; } }
document.addEventListener('mousedown', e => { if (openDrop && !openDrop.el.contains(e.target) && !e.target.closest('.combo')) closeDrop(); }, true);

// ---- List view ----------------------------------------------------------------------------------
// Virtual: a spacer as tall as all the rows; only the rows in sight exist. Scrolling tells the
// program the first row in sight, and the next state carries those rows (earlier ones stay in a
// cache meanwhile, so scrolling back and forth never shows holes for long).
function createListView(hwnd) {
  const el = document.createElement('div');
  el.className = 'ctl listview';
  el.setAttribute('role', 'grid');
  const head = document.createElement('div');
  head.className = 'head';
  const body = document.createElement('div');
  body.className = 'body';
  const spacer = document.createElement('div');
  spacer.className = 'spacer';
  body.append(spacer);
  el.append(head, body);
  el.lv = { head, body, spacer, cache: new Map(), count: -1, postedTop: null, rows: new Map() };
  body.addEventListener('scroll', () => {
    head.style.left = -body.scrollLeft + 'px';
    const top = Math.floor(body.scrollTop / ROW);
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
    if (row) send({ type: 'select', hwnd, index: Number(row.dataset.i), double: true });
  });
  return el;
}

function drawRows(el) {
  const lv = el.lv, c = el.control;
  if (!c) return;
  const first = Math.floor(lv.body.scrollTop / ROW);
  const visible = Math.ceil(lv.body.clientHeight / ROW) + 1;
  const last = Math.min(lv.count - 1, first + visible);
  const selected = new Set(c.selection || []);
  const widths = (c.columns || []).map(col => col.width);
  const keep = new Set();
  for (let i = first; i <= last; i++) {
    keep.add(i);
    const data = lv.cache.get(i);
    let row = lv.rows.get(i);
    if (!row) {
      row = document.createElement('div');
      row.className = 'row';
      row.dataset.i = i;
      row.style.top = i * ROW + 'px';
      lv.spacer.append(row);
      lv.rows.set(i, row);
    }
    const sig = (data ? data.cells.join('\u0001') : '\u0002') + '|' + widths.join(',') + '|' + selected.has(i) + (c.selected === i);
    if (row.sig === sig) continue;
    row.sig = sig;
    row.classList.toggle('sel', selected.has(i));
    row.classList.toggle('cur', c.selected === i);
    row.replaceChildren();
    const cells = data ? data.cells : [];
    (c.columns && c.columns.length ? c.columns : [{ width: 100, format: 0 }]).forEach((col, k) => {
      const cell = document.createElement('div');
      cell.className = 'cell';
      cell.style.width = col.width + 'px';
      if (col.format === 1) cell.style.textAlign = 'right'; else if (col.format === 2) cell.style.textAlign = 'center';
      cell.textContent = cells[k] ?? '';
      row.append(cell);
    });
  }
  for (const [i, row] of lv.rows) if (!keep.has(i)) { row.remove(); lv.rows.delete(i); }
}

function updateListView(el, c) {
  const lv = el.lv;
  if (lv.count !== c.count) { lv.cache.clear(); lv.count = c.count; for (const r of lv.rows.values()) r.sig = null; }
  for (const r of c.rows || []) lv.cache.set(r.i, r);
  if (lv.cache.size > 5000) {  // keep the cache near what is in sight
    for (const k of lv.cache.keys()) { if (Math.abs(k - c.top) > 1000) lv.cache.delete(k); }
  }
  const total = (c.columns || []).reduce((a, col) => a + col.width, 0);
  const noHead = c.style & LVS_NOCOLUMNHEADER;
  lv.head.hidden = !!noHead;
  lv.body.style.top = (noHead ? 0 : HEAD) + 'px';
  lv.spacer.style.height = c.count * ROW + 'px';
  lv.spacer.style.width = total + 'px';
  const sig = JSON.stringify(c.columns);
  if (lv.headSig !== sig) {
    lv.headSig = sig;
    lv.head.replaceChildren(...(c.columns || []).map(col => {
      const d = document.createElement('div');
      d.className = 'col';
      d.style.width = col.width + 'px';
      d.textContent = col.text;
      if (col.format === 1) d.style.textAlign = 'right';
      return d;
    }));
  }
  lv.head.style.width = Math.max(total, el.clientWidth) + 'px';
  el.classList.toggle('grid', !!(c.lvStyle & 1));
  // The program moved the view (keyboard, ensure-visible): follow it unless the user is scrolling.
  const userScrolling = lv.scrolling && performance.now() - lv.scrolling < 400;
  const shownTop = Math.floor(lv.body.scrollTop / ROW);
  if (!userScrolling && c.top !== shownTop && c.top !== lv.postedTop) {
    lv.body.scrollTop = c.top * ROW;
    lv.postedTop = c.top;
  }
  drawRows(el);
}

// ---- Updating -----------------------------------------------------------------------------------
function update(el, c, key, w) {
  el.control = c;
  const [x, y, width, height] = c.rect;
  const s = el.style;
  s.left = x + 'px'; s.top = y + 'px'; s.width = width + 'px'; s.height = height + 'px';
  s.font = fontCss(c.font);
  el.classList.toggle('hidden', !!c.hidden);
  el.classList.toggle('disabled', !!c.disabled);
  el.classList.toggle('focused', !!c.focused);
  el.dataset.id = c.id;
  if (c.colors) {
    s.color = rgb(c.colors.text);
    if (key !== 'push') s.backgroundColor = rgb(c.colors.brush);
  } else {
    s.color = '';
    s.backgroundColor = '';
  }
  switch (key) {
    case 'push': case 'checkbox': case 'radio': {
      const cap = el.querySelector('.cap');
      if (cap.textSource !== c.text) { cap.textSource = c.text; cap.replaceChildren(...mnemonicNodes(c.text)); }
      el.classList.toggle('default', !!c.default);
      el.classList.toggle('lefttext', !!(c.style & BS_LEFTTEXT));
      el.setAttribute('aria-disabled', !!c.disabled);
      if (key !== 'push') {
        const box = el.querySelector('.box');
        box.classList.toggle('on', c.check === 1);
        box.classList.toggle('mixed', c.check === 2);
        el.setAttribute('aria-checked', c.check === 2 ? 'mixed' : String(c.check === 1));
      } else {
        s.backgroundColor = '';
      }
      break;
    }
    case 'group': {
      const legend = el.firstChild;
      if (legend.textSource !== c.text) { legend.textSource = c.text; legend.replaceChildren(...mnemonicNodes(c.text)); }
      legend.hidden = !c.text;
      break;
    }
    case 'edit': case 'textarea': {
      const password = !!(c.style & ES_PASSWORD);
      if (password) el.dataset.password = '1'; else delete el.dataset.password;
      el.readOnly = !!(c.style & ES_READONLY);
      el.disabled = !!c.disabled;
      el.classList.toggle('upper', !!(c.style & ES_UPPERCASE));
      el.classList.toggle('lower', !!(c.style & ES_LOWERCASE));
      s.textAlign = (c.style & ES_RIGHT) ? 'right' : (c.style & ES_CENTER) ? 'center' : '';
      const text = key === 'textarea' ? c.text.replace(/\r\n/g, '\n') : c.text;
      if (el.value !== text && (password || editSettled(c.hwnd))) {
        const focused = document.activeElement === el;
        const caret = el.selectionStart;
        el.value = text;
        if (focused) { const p = password ? text.length : Math.min(caret ?? text.length, text.length); el.setSelectionRange(p, p); }
      }
      break;
    }
    case 'static': {
      const type = c.style & 0x1F;
      el.className = 'ctl static' + (c.hidden ? ' hidden' : '') + (c.disabled ? ' disabled' : '');
      if (c.style & SS_SUNKEN) el.classList.add('sunken');
      if (type === 0x10) el.classList.add('etched');
      else if (type === 0x11) el.classList.add('etchedv');
      else if (type >= 4 && type <= 9 || type === 0x12) el.classList.add('frame');
      else if (type === 0xC || type === 0xB) el.classList.add('nowrap');
      if (type === 4) s.backgroundColor = '#000'; else if (type === 5) s.backgroundColor = '#808080'; else if (type === 6) s.backgroundColor = '#fff';
      s.textAlign = type === 1 ? 'center' : type === 2 ? 'right' : '';
      if (c.style & SS_NOTIFY) el.dataset.notify = '1'; else delete el.dataset.notify;
      const shows = type <= 2 || type === 0xB || type === 0xC;
      const src = shows ? c.text : '';
      if (el.textSource !== src) { el.textSource = src; el.replaceChildren(...mnemonicNodes(src, c.style & SS_NOPREFIX)); }
      // The brush a WM_CTLCOLORSTATIC handler returns fills the control; a transparent mode only
      // leaves the text's own background unpainted.
      break;
    }
    case 'listbox': {
      const multi = c.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
      const sel = new Set(multi ? (c.selection || []) : [c.selected]);
      const sig = JSON.stringify([c.items, [...sel], c.selected]);
      if (el.sig !== sig) {
        el.sig = sig;
        el.replaceChildren(...(c.items || []).map((t, i) => {
          const li = document.createElement('div');
          li.className = 'li' + (sel.has(i) ? ' sel' : '') + (i === c.selected ? ' cur' : '');
          li.dataset.i = i;
          li.textContent = t;
          return li;
        }));
      }
      break;
    }
    case 'droplist': case 'dropcombo': case 'simplecombo': {
      const shown = el.firstChild;
      if (key === 'droplist') shown.textContent = c.text;
      else if (shown.value !== c.text && editSettled(c.hwnd)) shown.value = c.text;
      s.height = Math.min(height, 21) + 'px';
      s.backgroundColor = c.colors ? rgb(c.colors.brush) : '';
      if (c.dropped && !(openDrop && openDrop.hwnd === c.hwnd)) openDropdown(el, c.hwnd);
      else if (openDrop && openDrop.hwnd === c.hwnd && el.itemsSig !== JSON.stringify(c.items)) { closeDrop(); }
      el.itemsSig = JSON.stringify(c.items);
      break;
    }
    case 'listview': updateListView(el, c); break;
    case 'tab': {
      const strip = el.firstChild;
      const sig = JSON.stringify([c.items, c.selected]);
      if (el.sig !== sig) {
        el.sig = sig;
        strip.replaceChildren(...(c.items || []).map((t, i) => {
          const d = document.createElement('div');
          d.className = 'tab' + (i === c.selected ? ' cur' : '');
          d.dataset.i = i;
          d.append(...mnemonicNodes(t));
          return d;
        }));
      }
      s.backgroundColor = '';
      break;
    }
    case 'datetime': {
      const [none, text] = el.children;
      none.hidden = !(c.style & DTS_SHOWNONE);
      none.checked = c.hasValue;
      text.disabled = !c.hasValue || !!c.disabled;
      if (document.activeElement !== text && text.value !== c.text) text.value = c.text;
      text.title = c.format;
      break;
    }
    case 'statusbar': {
      const edges = c.selection && c.selection.length ? c.selection : [-1];
      const items = c.items || [];
      const sig = JSON.stringify([items, edges, width]);
      if (el.sig !== sig) {
        el.sig = sig;
        let left = 0;
        el.replaceChildren(...items.map((t, i) => {
          const d = document.createElement('div');
          d.className = 'part';
          const right = edges[i] === undefined || edges[i] < 0 ? width : edges[i];
          d.style.width = Math.max(0, right - left - 2) + 'px';
          if (i === items.length - 1 && (edges[i] === undefined || edges[i] < 0)) d.style.flex = '1';
          left = right;
          d.textContent = t.replace(/\t/g, ' ');
          return d;
        }));
      }
      break;
    }
    case 'progress': {
      const [lo, hi, pos] = c.range;
      const pct = hi > lo ? Math.max(0, Math.min(100, (pos - lo) * 100 / (hi - lo))) : 0;
      el.firstChild.style.width = pct + '%';
      el.classList.toggle('blocks', !(c.style & 1));
      el.setAttribute('aria-valuenow', pos);
      break;
    }
    case 'dialog': break;
    default: el.textContent = c.text; break;
  }
}

// Draws every control of window w (child dialogs' controls too) into panel p.
export function renderControls(p, w, state) {
  const seen = new Set();
  const walk = list => {
    for (const c of list) {
      const key = kindKey(c);
      let el = p.controls.get(c.hwnd);
      if (el && el.dataset.kind !== key) { el.remove(); el = null; }
      if (!el) {
        el = create(c, key);
        p.client.append(el);
        p.controls.set(c.hwnd, el);
      }
      seen.add(c.hwnd);
      update(el, c, key, w);
      if (c.children) walk(c.children);
    }
  };
  walk(w.controls);
  for (const [h, el] of p.controls) if (!seen.has(h)) { el.remove(); p.controls.delete(h); }
  // The layer's focus is the page's focus.
  if (w.active || p.controls.has(state.ui.focus)) {
    const el = p.controls.get(state.ui.focus);
    if (el) {
      const target = el.matches('input,textarea') ? el : (el.querySelector('input.shown, input[type=text]') || el);
      if (document.activeElement !== target && target.focus) {
        programmaticFocus = true;
        target.focus({ preventScroll: true });
        programmaticFocus = false;
      }
    }
  }
}
