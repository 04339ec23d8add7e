// The printed screen dump of a record: a PDF with the title centred at the top and one row per
// field, the field name right-aligned in the left third and its value word-wrapped in the right
// two thirds, rows separated by lines, a vertical line at one third, new pages as needed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace varo::edit {

struct ScreenDumpRow {
  std::string name;
  std::string value;
};

// Writes the PDF; the number of pages, 0 on failure.
int RenderScreenDump(const std::string& path, const std::string& title, const std::vector<ScreenDumpRow>& rows);

}  // namespace varo::edit
