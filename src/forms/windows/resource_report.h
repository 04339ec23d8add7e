// The resource report of the About box: how many of the window manager's dialog slots and of the
// named colour brushes are in use.
#pragma once

#include <string>

#include "win/types.h"

namespace varo {

inline constexpr int kColourBrushCapacity = 128;

// "%d Dialog Handles out of %d used (%d%%)\n%d Brush Handles out if %d used (%d%%)".
std::string ResourceReportText(int usedDialogs, int dialogCapacity, int usedBrushes);

// Fills the About box: id 103 the report (for the window manager's slots and `usedBrushes` named
// colour brushes), id 100 in a bold "Helv" font 14 points high. Returns the font, which the caller
// deletes when the box closes (0 when there is no id 100).
win::HFONT FillResourceReport(win::HWND about, int usedBrushes);

}  // namespace varo
