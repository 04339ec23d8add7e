// Matching picture elements at a position, shared by the picture formatter and parser.
#pragma once

#include <cctype>
#include <string_view>

namespace varo::picture_scan {

// True when `element` stands at position i of the picture, letters compared without regard to case.
inline bool At(std::string_view p, size_t i, std::string_view element) {
  if (i > p.size() || p.size() - i < element.size()) return false;
  for (size_t k = 0; k < element.size(); ++k) {
    if (std::toupper(static_cast<unsigned char>(p[i + k])) != std::toupper(static_cast<unsigned char>(element[k]))) {
      return false;
    }
  }
  return true;
}

// True when `element` stands at position i exactly as written.
inline bool AtExact(std::string_view p, size_t i, std::string_view element) {
  return i <= p.size() && p.substr(i, element.size()) == element;
}

}  // namespace varo::picture_scan
