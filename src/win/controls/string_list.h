// Internal: the item list shared by the list box and the combo box (texts with item data, sorted
// insertion, the find messages' prefix and exact searches).
#pragma once

#include <string>
#include <vector>

#include "win/controls/control_base.h"

namespace win::detail {

struct StringItem {
  std::string text;
  LPARAM data = 0;
};

struct StringList {
  std::vector<StringItem> items;

  int Count() const { return static_cast<int>(items.size()); }
  bool Valid(WPARAM i) const { return static_cast<std::intptr_t>(i) >= 0 && i < items.size(); }
  // Adds at the sorted position (case-insensitive) or at the end; returns the index.
  int Add(const std::string& text, bool sorted) {
    size_t pos = items.size();
    if (sorted) {
      std::string key = Lower(text);
      pos = 0;
      while (pos < items.size() && Lower(items[pos].text) <= key) ++pos;
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(pos), StringItem{text, 0});
    return static_cast<int>(pos);
  }
  int Insert(int index, const std::string& text) {
    if (index < 0 || index > Count()) index = Count();
    items.insert(items.begin() + index, StringItem{text, 0});
    return index;
  }
  // Searches after `start` (-1: from the top), wrapping; prefix or exact, case-insensitive.
  int Find(int start, const std::string& text, bool exact) const {
    int n = Count();
    for (int k = 1; k <= n; ++k) {
      int i = (start + k + n) % n;
      if (start < 0) i = k - 1;
      const std::string& t = items[static_cast<size_t>(i)].text;
      if (exact ? Lower(t) == Lower(text) : StartsWithNoCase(t, text)) return i;
    }
    return -1;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& it : items) out.push_back(it.text);
    return out;
  }
};

}  // namespace win::detail
