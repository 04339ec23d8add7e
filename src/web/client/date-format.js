// The date-time picker's display format, for finding the field under the caret and stepping it:
// format letters d dd ddd dddd M MM MMM MMMM y yy yyyy h hh H HH m mm s ss t tt and 'quoted'
// literal text, as the program formats them. No format: yyyy-MM-dd (time pickers: HH:mm:ss).

export const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
                'October', 'November', 'December'];
const DAYS = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];
const LETTERS = 'dMyhHmst';

export function tokens(format, time) {
  const fmt = format || (time ? 'HH:mm:ss' : 'yyyy-MM-dd');
  const out = [];
  for (let i = 0; i < fmt.length;) {
    const c = fmt[i];
    if (c === "'") {
      const end = fmt.indexOf("'", i + 1);
      out.push({ literal: fmt.slice(i + 1, end < 0 ? fmt.length : end) });
      i = end < 0 ? fmt.length : end + 1;
      continue;
    }
    let n = 1;
    while (i + n < fmt.length && fmt[i + n] === c) n++;
    if (LETTERS.includes(c)) out.push({ letter: c, n });
    else out.push({ literal: c.repeat(n) });
    i += n;
  }
  return out;
}

// Splits a displayed text into its fields: [{ token, start, end }]; null when it does not fit.
export function split(text, toks) {
  const out = [];
  let p = 0;
  for (let k = 0; k < toks.length; k++) {
    const t = toks[k];
    if (t.literal !== undefined) {
      if (!text.startsWith(t.literal, p)) return null;
      p += t.literal.length;
      continue;
    }
    let m;
    const rest = text.slice(p);
    if ((t.letter === 'd' || t.letter === 'M') && t.n >= 3) m = rest.match(/^[A-Za-z]+/);
    else if (t.letter === 't') m = rest.match(/^[AP]M?/i);
    else m = rest.match(t.letter === 'y' && t.n > 2 ? /^\d{1,4}/ : /^\d{1,2}/);
    if (!m) return null;
    out.push({ token: t, start: p, end: p + m[0].length, text: m[0] });
    p += m[0].length;
  }
  return p === text.length ? out : null;
}

// The field at a caret offset (the one it is in or right after), or -1.
export function fieldAt(fields, caret) {
  if (!fields || !fields.length) return -1;
  for (let i = 0; i < fields.length; i++) if (caret <= fields[i].end) return i;
  return fields.length - 1;
}

function daysIn(y, m) { return new Date(Date.UTC(y, m, 0)).getUTCDate(); }

// The value a text shows: { y, M, d, H, m, s } (missing fields from base).
export function parse(fields, base) {
  const v = { ...base };
  for (const f of fields) {
    const { letter, n } = f.token;
    const num = Number(f.text);
    if (letter === 'd' && n <= 2) v.d = num;
    else if (letter === 'M' && n <= 2) v.M = num;
    else if (letter === 'M') {
      const i = MONTHS.findIndex(x => x.toLowerCase().startsWith(f.text.toLowerCase()));
      if (i >= 0) v.M = i + 1;
    } else if (letter === 'y') v.y = n <= 2 ? 2000 + num - (num > 49 ? 100 : 0) : num;
    else if (letter === 'H') v.H = num;
    else if (letter === 'h') v.H = (num % 12) + (v.H >= 12 ? 12 : 0);
    else if (letter === 'm') v.m = num;
    else if (letter === 's') v.s = num;
    else if (letter === 't') v.H = (v.H % 12) + (/^p/i.test(f.text) ? 12 : 0);
  }
  return v;
}

export function format(v, toks) {
  const pad = (x, n) => String(x).padStart(n, '0');
  const dow = new Date(Date.UTC(v.y, v.M - 1, v.d)).getUTCDay();
  return toks.map(t => {
    if (t.literal !== undefined) return t.literal;
    const n = t.n;
    switch (t.letter) {
      case 'd': return n <= 2 ? pad(v.d, n) : n === 3 ? DAYS[dow].slice(0, 3) : DAYS[dow];
      case 'M': return n <= 2 ? pad(v.M, n) : n === 3 ? MONTHS[v.M - 1].slice(0, 3) : MONTHS[v.M - 1];
      case 'y': return n <= 2 ? pad(v.y % 100, n) : pad(v.y, 4);
      case 'h': return pad(v.H % 12 === 0 ? 12 : v.H % 12, Math.min(n, 2));
      case 'H': return pad(v.H, Math.min(n, 2));
      case 'm': return pad(v.m, Math.min(n, 2));
      case 's': return pad(v.s, Math.min(n, 2));
      case 't': return n === 1 ? (v.H < 12 ? 'A' : 'P') : (v.H < 12 ? 'AM' : 'PM');
    }
    return '';
  }).join('');
}

// One step up (+1) or down (-1) of one field; like the desktop's picker, a field wraps within its
// own range and leaves the others alone (the day is kept within the month).
export function step(v, letter, delta) {
  const wrap = (x, lo, hi) => lo + ((((x - lo) % (hi - lo + 1)) + (hi - lo + 1)) % (hi - lo + 1));
  const r = { ...v };
  switch (letter) {
    case 'd': r.d = wrap(v.d + delta, 1, daysIn(v.y, v.M)); break;
    case 'M': r.M = wrap(v.M + delta, 1, 12); break;
    case 'y': r.y = Math.min(9999, Math.max(1601, v.y + delta)); break;
    case 'h': case 'H': r.H = wrap(v.H + delta, 0, 23); break;
    case 't': r.H = (v.H + 12) % 24; break;
    case 'm': r.m = wrap(v.m + delta, 0, 59); break;
    case 's': r.s = wrap(v.s + delta, 0, 59); break;
  }
  r.d = Math.min(r.d, daysIn(r.y, r.M));
  return r;
}
