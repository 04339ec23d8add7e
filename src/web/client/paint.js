// What the program painted: the paint operations of a window's WM_PAINT, of owner-drawn controls
// and menu items, and images (bitmaps, icons) drawn into a canvas. Images arrive as PNG data with
// the window that uses them and are decoded once per id (an id never changes its pixels).
import { rgb, fontCss } from './util.js';

const images = new Map();    // id -> { img, ready, waiting: Set<canvas> }

// Makes the images a window carries known to the page.
export function addImages(map) {
  for (const [id, url] of Object.entries(map || {})) {
    if (images.has(Number(id))) continue;
    const entry = { img: new Image(), ready: false, waiting: new Set() };
    entry.img.onload = () => {
      entry.ready = true;
      for (const canvas of entry.waiting) if (canvas.isConnected) redraw(canvas);
      entry.waiting.clear();
    };
    entry.img.src = url;
    images.set(Number(id), entry);
  }
}

// An <img> of an image (message-box and window icons).
export function imageElement(id, className) {
  const img = document.createElement('img');
  img.className = className || '';
  img.alt = '';
  img.draggable = false;
  const entry = images.get(id);
  if (entry) img.src = entry.img.src;
  return img;
}

export function imageUrl(id) {
  const entry = images.get(id);
  return entry ? entry.img.src : '';
}

// Draws a control's paint operations (or its image) into a canvas over the control's element.
// Returns true when the control shows what the program painted.
export function paintControl(el, c, w) {
  addImages(w && w.images);
  const ops = c.paint && c.paint.length ? c.paint : c.image ? [imageOp(c)] : null;
  let canvas = el.querySelector(':scope > canvas.paint');
  if (!ops) {
    if (canvas) canvas.remove();
    return false;
  }
  if (!canvas) {
    canvas = document.createElement('canvas');
    canvas.className = 'paint';
    el.append(canvas);
  }
  paintCanvas(canvas, ops, c.rect[2], c.rect[3]);
  return true;
}

// The image of a control without paint operations: an icon or bitmap at its natural size,
// centred in push buttons and where the style asks for it.
function imageOp(c) {
  return { op: 'image', image: c.image, rect: [0, 0, c.rect[2], c.rect[3]], fit: c.kind === 'button' || c.centerImage ? 'center' : 'natural' };
}

export function paintCanvas(canvas, ops, width, height) {
  const sig = JSON.stringify(ops) + '|' + width + 'x' + height;
  if (canvas.sig === sig) return;
  canvas.sig = sig;
  canvas.ops = ops;
  canvas.logical = [width, height];
  redraw(canvas);
}

function redraw(canvas) {
  const [width, height] = canvas.logical;
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.max(1, Math.round(width * ratio));
  canvas.height = Math.max(1, Math.round(height * ratio));
  canvas.style.width = width + 'px';
  canvas.style.height = height + 'px';
  const g = canvas.getContext('2d');
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.clearRect(0, 0, width, height);
  for (const op of canvas.ops) drawOp(g, op, canvas);
}

function drawOp(g, op, canvas) {
  const [x, y, w, h] = op.rect || [0, 0, 0, 0];
  switch (op.op) {
    case 'fill':
      g.fillStyle = rgb(op.color);
      g.fillRect(x, y, w, h);
      break;
    case 'frame':
      g.strokeStyle = rgb(op.color);
      g.lineWidth = 1;
      g.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
      break;
    case 'line': {
      const width = op.width || 1;
      g.strokeStyle = rgb(op.color);
      g.lineWidth = width;
      const half = width % 2 ? 0.5 : 0;
      g.beginPath();
      g.moveTo(x + half, y + half);
      g.lineTo(x + w + half, y + h + half);
      g.stroke();
      break;
    }
    case 'text': drawText(g, op); break;
    case 'image': {
      const entry = images.get(op.image);
      if (!entry) break;
      if (!entry.ready) { entry.waiting.add(canvas); break; }
      const img = entry.img;
      const [sx, sy, sw, sh] = op.source && op.source[2] > 0 ? op.source : [0, 0, img.naturalWidth, img.naturalHeight];
      if (op.fit === 'center') {
        g.drawImage(img, sx, sy, sw, sh, x + Math.floor((w - sw) / 2), y + Math.floor((h - sh) / 2), sw, sh);
      } else if (op.fit === 'natural') {
        g.drawImage(img, sx, sy, sw, sh, x, y, sw, sh);
      } else {
        g.drawImage(img, sx, sy, sw, sh, x, y, w || sw, h || sh);
      }
      break;
    }
  }
}

// DrawText: alignment, single line with vertical centring, word wrap, mnemonic underline.
function drawText(g, op) {
  const [x, y, w, h] = op.rect;
  g.save();
  g.beginPath();
  g.rect(x, y, w, h);
  g.clip();
  if (op.opaque) {
    g.fillStyle = rgb(op.background);
    g.fillRect(x, y, w, h);
  }
  const font = op.font && op.font.face ? op.font : { face: 'MS Sans Serif', height: 11 };
  g.font = fontCss(font).replace('var(--ui-font)', 'sans-serif');
  g.fillStyle = rgb(op.color);
  g.textBaseline = 'top';
  const size = font.height || 11;
  const lineHeight = Math.round(size * 1.2);
  let text = op.text || '';
  let mnemonic = -1;
  if (!op.noPrefix) {
    let plain = '';
    for (let i = 0; i < text.length; i++) {
      if (text[i] === '&' && i + 1 < text.length) {
        if (text[i + 1] !== '&' && mnemonic < 0) mnemonic = plain.length;
        i++;
      }
      plain += text[i];
    }
    text = plain;
  }
  const lines = op.singleLine ? [text.replace(/\r?\n/g, ' ')] : wrapLines(g, text, op.wrap ? w : Infinity);
  let top = y;
  const total = lines.length * lineHeight;
  if (op.singleLine && op.valign === 'center') top = y + Math.round((h - lineHeight) / 2);
  else if (op.singleLine && op.valign === 'bottom') top = y + h - total;
  let offset = 0;
  for (const line of lines) {
    const width = g.measureText(line).width;
    const left = op.align === 'center' ? x + (w - width) / 2 : op.align === 'right' ? x + w - width : x;
    g.fillText(line, left, top + (lineHeight - size) / 2);
    if (mnemonic >= offset && mnemonic < offset + line.length) {
      const before = g.measureText(line.slice(0, mnemonic - offset)).width;
      const ch = g.measureText(line[mnemonic - offset]).width;
      g.fillRect(left + before, top + (lineHeight + size) / 2, ch, 1);
    }
    if (op.font && (op.font.underline || op.font.strikeOut)) {
      if (op.font.underline) g.fillRect(left, top + (lineHeight + size) / 2, width, 1);
      if (op.font.strikeOut) g.fillRect(left, top + lineHeight / 2, width, 1);
    }
    offset += line.length + 1;
    top += lineHeight;
  }
  g.restore();
}

function wrapLines(g, text, width) {
  const out = [];
  for (const para of text.split(/\r?\n/)) {
    if (width === Infinity) { out.push(para); continue; }
    let line = '';
    for (const word of para.split(/(\s+)/)) {
      const next = line + word;
      if (line && g.measureText(next.trimEnd()).width > width) {
        out.push(line.trimEnd());
        line = word.trimStart();
      } else line = next;
    }
    out.push(line);
  }
  return out;
}
