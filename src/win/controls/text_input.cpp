// The display's whole-text input turned into typed characters, and UTF-8 helpers.
#include "win/controls/text_input.h"

#include <vector>

#include "win/message_queue.h"
#include "win/messages.h"
#include "win/window.h"

namespace win::detail {
namespace {

// A byte of the form 10xxxxxx continues a multi-byte UTF-8 sequence and never starts a character.
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Splits UTF-8 text into characters (a stray byte is a character of its own).
std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the expected length: 0xF0 and above means four bytes, 0xE0 three, 0xC0
    // two, and anything else (ASCII or a continuation byte) one.
    size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    while (n < want && i + n < s.size() && Continuation(static_cast<unsigned char>(s[i + n]))) ++n;
    // A short sequence falls back to one byte, so the next byte starts a fresh character; e.g.
    // 0xE2 followed by "a" gives "\xE2" and then "a".
    if (n != want) n = 1;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Decodes one element that Characters produced by keeping the payload bits of each byte; e.g. "é"
// = C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
WPARAM CodePoint(const std::string& ch) {
  auto b = [&](size_t i) { return static_cast<WPARAM>(static_cast<unsigned char>(ch[i])); };
  switch (ch.size()) {
    case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    case 4: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  }
  // Only one-byte elements reach here: ASCII maps to itself, and a lone lead or continuation byte
  // becomes U+FFFD.
  return b(0) < 0x80 ? b(0) : 0xFFFD;  // a stray byte is no character
}

}  // namespace

size_t Utf8Length(const std::string& text) {
  size_t n = 0;
  // Only non-continuation bytes are counted, so each lead byte or stray byte adds one.
  for (unsigned char c : text) n += !Continuation(c);
  return n;
}

size_t Utf8Floor(const std::string& text, size_t offset) {
  // Offsets past the end are clamped to the size; offset 0 and the end are boundaries already.
  offset = std::min(offset, text.size());
  while (offset > 0 && offset < text.size() && Continuation(static_cast<unsigned char>(text[offset]))) --offset;
  return offset;
}

size_t Utf8PrefixBytes(const std::string& text, size_t from, size_t chars) {
  size_t i = from;
  while (i < text.size() && chars > 0) {
    // Each step passes one lead byte and then all continuation bytes after it; the end of the text
    // stops early, so fewer than `chars` characters may be covered. E.g. "aé" from 0 with chars 2
    // gives 3.
    ++i;
    while (i < text.size() && Continuation(static_cast<unsigned char>(text[i]))) ++i;
    --chars;
  }
  return i - from;
}

std::string Utf8Encode(WPARAM cp) {
  std::string out;
  // Surrogates return empty; values of 0x110000 and above match no branch and also return empty.
  if (cp >= 0xD800 && cp <= 0xDFFF) return out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

void ApplyAsTyped(HWND h, const std::string& current, std::string wanted, bool multiline, char mask,
                  const std::function<void(size_t, size_t)>& select, const std::function<bool()>& full) {
  // Line breaks arrive as "\n" or "\r\n"; the control keeps "\r\n" (multi-line) or one line.
  std::string norm;
  for (size_t i = 0; i < wanted.size(); ++i) {
    // Carriage returns are dropped, so "\r\n" and "\n" both come out as one "\r\n" below.
    if (wanted[i] == '\r') continue;
    if (wanted[i] == '\n') {
      // A single-line control keeps only the text before the first line break.
      if (!multiline) break;
      norm += "\r\n";
      continue;
    }
    norm += wanted[i];
  }
  // The comparison works on characters rather than bytes, so a multi-byte character is never split
  // between prefix, change and suffix.
  std::vector<std::string> now = Characters(current), next = Characters(norm);
  auto same = [&](const std::string& was, const std::string& is) {
    // A mask character in `wanted` matches whatever real character `current` holds at that place.
    return was == is || (mask && is.size() == 1 && is[0] == mask);
  };
  size_t p = 0;
  while (p < now.size() && p < next.size() && same(now[p], next[p])) ++p;
  size_t q = 0;
  while (q < now.size() - p && q < next.size() - p && same(now[now.size() - 1 - q], next[next.size() - 1 - q])) ++q;
  size_t start = 0, end = 0;
  // Character counts become byte offsets: the first p characters add to start, the rest before the
  // suffix add to end, and end is then shifted by start. For "abc" to "abxc", start = end = 2, an
  // empty selection at byte 2.
  for (size_t i = 0; i < now.size() - q; ++i) (i < p ? start : end) += now[i].size();
  end += start;
  if (p == now.size() - q && p == next.size() - q) return;  // nothing changed
  select(start, end);
  // A selection replaced by nothing is deleted with one backspace.
  if (p == next.size() - q) {  // only removed
    SendMessageA(h, WM_CHAR, '\b', 1);
    return;
  }
  // IsWindow is checked each step because a WM_CHAR handler may destroy the control.
  for (size_t i = p; i < next.size() - q && IsWindow(h); ++i) {
    if (next[i] == "\r") continue;
    // After normalisation "\r" and "\n" are separate elements: "\r" is skipped and "\n" is sent as
    // a carriage return, the character that Enter types.
    WPARAM cp = next[i] == "\n" ? '\r' : CodePoint(next[i]);
    SendMessageA(h, WM_CHAR, cp, 1);
    if (!IsWindow(h) || full()) break;
  }
}

}  // namespace win::detail
