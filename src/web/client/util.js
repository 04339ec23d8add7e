// Small helpers shared by the page's modules: mnemonic text, colours, fonts, elements.

// "&Save" -> S underlined; "&&" -> "&".
export function mnemonicNodes(text, noPrefix) {
  text = text ?? '';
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

// The mnemonic letter of a text ("&Save" -> "s"), or '' when it has none.
export function mnemonicOf(text) {
  text = text ?? '';
  for (let i = 0; i < text.length - 1; i++) {
    if (text[i] !== '&') continue;
    if (text[i + 1] === '&') { i++; continue; }
    return text[i + 1].toLowerCase();
  }
  return '';
}

// Replaces an element's children with a mnemonic text, only when the text changed.
export function setMnemonicText(el, text, noPrefix) {
  const key = (noPrefix ? '1' : '0') + (text ?? '');
  if (el.textKey === key) return;
  el.textKey = key;
  el.replaceChildren(...mnemonicNodes(text, noPrefix));
}

// A COLORREF (0x00BBGGRR) as CSS.
export function rgb(c) {
  return `rgb(${c & 255},${(c >> 8) & 255},${(c >> 16) & 255})`;
}

// A font of the snapshot as a CSS font shorthand; the classic face names map to fonts of the same
// metrics in style.css.
export function fontCss(f) {
  if (!f || !f.face) return '';
  const face = `"${f.face.replace(/["\\]/g, '')}", var(--ui-font)`;
  return `${f.italic ? 'italic ' : ''}${f.bold ? 'bold ' : ''}${f.height || 11}px ${face}`;
}

export function fontDecoration(f) {
  if (!f) return '';
  return [f.underline ? 'underline' : '', f.strikeOut ? 'line-through' : ''].filter(Boolean).join(' ');
}

export function element(tag, className, parent) {
  const el = document.createElement(tag);
  if (className) el.className = className;
  if (parent) parent.append(el);
  return el;
}

// The screen position of a pointer event: the page's desktop is the program's screen.
export function screenPoint(e) {
  return { x: Math.round(e.pageX), y: Math.round(e.pageY) };
}
