#pragma once
// The sizes the layer lays frames and drawn controls out with. The web page draws with the same
// figures: it receives them with every whole state (web/state_hub) and sets them as CSS variables,
// so they are written here once.
namespace win::metrics {

inline constexpr int kCaptionHeight = 19;     // the caption band of a window with WS_CAPTION
inline constexpr int kMenuBarHeight = 19;     // the menu bar of a top-level window with a menu
inline constexpr int kFrameWidth = 3;         // the frame of a captioned, dialog-framed or sizing window
inline constexpr int kListRowHeight = 17;     // a row of a list view
inline constexpr int kListHeaderHeight = 20;  // a list view's column header
inline constexpr int kStatusBarHeight = 20;   // a status bar at the bottom of its parent

}  // namespace win::metrics
