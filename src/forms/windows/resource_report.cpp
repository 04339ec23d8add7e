// The About box's resource report.
#include "forms/windows/resource_report.h"

#include <cstdio>

#include "forms/dialogs/window_manager.h"
#include "win/win.h"

namespace varo {

namespace {
// Whole percent, rounded down: 3 of 128 gives 300 / 128 = 2; a capacity of 0 gives 0.
int Percent(int used, int capacity) { return capacity > 0 ? used * 100 / capacity : 0; }
}  // namespace

std::string ResourceReportText(int usedDialogs, int dialogCapacity, int usedBrushes) {
  char text[200];
  std::snprintf(text, sizeof text, "%d Dialog Handles out of %d used (%d%%)\n%d Brush Handles out if %d used (%d%%)",
                usedDialogs, dialogCapacity, Percent(usedDialogs, dialogCapacity), usedBrushes, kColourBrushCapacity,
                Percent(usedBrushes, kColourBrushCapacity));
  return text;
}

win::HFONT FillResourceReport(win::HWND about, int usedBrushes) {
  using namespace win;
  const TWindowManager& wm = WindowManager();
  // The About dialog's product line and report (its resource is the application's).
  constexpr int kProductId = 100, kReportId = 103;
  SetDlgItemTextA(about, kReportId, ResourceReportText(wm.Count(), wm.Capacity(), usedBrushes).c_str());
  HWND product = GetDlgItem(about, kProductId);
  if (!product) return 0;
  constexpr int kLogPixelsY = 96;
  // A negative height asks for the character height; 14 points at a fixed 96 pixels per inch is 14
  // × 96 / 72 = 18 pixels.
  HFONT font = CreateFontA(-(14 * kLogPixelsY / 72), 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
  SendMessageA(product, WM_SETFONT, font, TRUE);
  return font;
}

}  // namespace varo
