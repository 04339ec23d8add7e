// Comparing names and keywords without regard to letter case, and the case and blank changes that
// go with it (ASCII letters and C-locale white space, as the C locale does). Header-only, so every
// library of ours can use it.
#pragma once

#include <string>
#include <string_view>

namespace varo::sys {

inline char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = FoldAscii(c);
  return out;
}

inline std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

inline bool IsBlankAscii(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text without the white space at either end.
inline std::string TrimAscii(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlankAscii(text[b])) ++b;
  while (e > b && IsBlankAscii(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace varo::sys
