// The observable state of the whole user interface as plain data. A display (the browser display,
// the headless test driver) takes a snapshot on the UI thread after a batch of messages and draws
// from it; nothing here refers back into the live window table. Positions are pixels: a window's
// rectangle is on the screen, a control's is relative to its top-level window's client area.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace win {

struct FontSnapshot {
  std::string face;
  int height = 0;  // pixels
  bool bold = false, italic = false, underline = false, strikeOut = false;
};

// One step of what a window procedure or an owner-draw handler painted, in the order painted.
// Coordinates are pixels relative to the painted area (a window's client area, an owner-drawn
// control, an owner-drawn menu item).
struct PaintOp {
  std::string kind;  // "fill" (rect, color), "frame" (rect outline, color),
                     // "line" (rect.left,top -> rect.right,bottom, color, width),
                     // "text" (rect box, text, color, background when opaque, font, format),
                     // "image" (rect destination, image id, source part)
  RECT rect;
  COLORREF color = 0;
  int width = 1;  // line width
  std::string text;
  UINT format = 0;      // DT_ flags of a text: alignment, DT_SINGLELINE, DT_WORDBREAK, ...
  bool opaque = false;  // text: fill its box with `background` first
  COLORREF background = 0;
  FontSnapshot font;
  int image = 0;  // ImageSnapshot id
  RECT source;    // image: the part of the image drawn (whole image when empty)
};

struct MenuItemSnapshot {
  std::string text;  // with its "&" mnemonic marker
  UINT id = 0;       // command id (0 for separators and popups)
  bool separator = false, checked = false, enabled = true;
  bool highlighted = false;  // the item under the keyboard or mouse highlight
  bool open = false;         // a popup item whose items are shown
  bool ownerDraw = false;    // drawn by the program: `paint` holds what it drew, `height` its size
  int height = 0;
  std::vector<PaintOp> paint;
  std::vector<MenuItemSnapshot> items;  // the items of a popup
  HMENU popup = 0;                      // needed by the page: a popup item's menu, which a pointer hover names
};

struct ListColumnSnapshot {
  std::string text;
  int width = 0, format = 0;
};

struct ListRowSnapshot {
  int index = 0;
  bool selected = false, focused = false;
  std::vector<std::string> cells;
};

struct ColorsSnapshot {
  bool set = false;  // false: the display uses its system colours
  COLORREF text = 0, background = 0, brush = 0;
  bool transparent = false;
};

// A calendar month shown by a date-time picker's drop-down.
struct CalendarSnapshot {
  bool open = false;
  int year = 0, month = 0;  // the month shown (1..12)
  int selectedDay = 0;      // day of the value when it lies in the month shown, else 0
  int firstWeekday = 0;     // weekday of the 1st (0 Sunday .. 6 Saturday)
  int days = 0;             // days in the month shown
  int todayYear = 0, todayMonth = 0, todayDay = 0;
};

// The built-in control a window behaves as: a superclass behaves as the control it forwards to, a
// dialog as a dialog, and a class of the program's own as none of them (kCustom). Displays name the
// kinds in their own terms.
enum class ControlKind {
  kCustom,
  kButton,
  kEdit,
  kStatic,
  kListBox,
  kComboBox,
  kScrollBar,
  kListView,
  kTab,
  kDateTime,
  kStatusBar,
  kProgress,
  kDialog
};

struct ControlSnapshot {
  HWND hwnd = 0;
  std::string className;  // the registered class (superclasses keep their own name)
  ControlKind kind = ControlKind::kCustom;
  int id = 0;
  RECT rect;
  std::string text;  // passwords are masked
  DWORD style = 0, exStyle = 0;
  // Effective state: a control is visible (enabled) only when it and all its ancestors are.
  bool visible = true, enabled = true, focused = false, isDefault = false;
  // What the style bits mean, so that a display never decodes them:
  // role: "push", "default" (default push button), "check", "radio", "group", "ownerdraw"
  // (buttons); "label", "frame" (etched/black/gray frames and rectangles), "image" (icon or
  // bitmap), "ownerdraw" (statics); "edit", "listbox", "combo" (with an edit field), "droplist",
  // "simplecombo", "listview", "tab", "datetime", "status", "progress", "scrollbar", "dialog",
  // or "custom" (a class of the program's own: see `paint`).
  std::string role;
  std::string align = "left";  // text alignment: "left", "center", "right"
  bool multiline = false, password = false, readOnly = false, numberOnly = false;
  bool wordWrap = false;  // labels: text wraps at the right edge
  bool border = false, sunken = false;
  bool threeState = false, pushLike = false, flat = false;
  bool imageOnly = false;                         // buttons: BS_BITMAP or BS_ICON, the image stands for the text
  std::string textCase;                           // "", "upper" or "lower"
  int limit = 0;                                  // edits: maximum characters (0 when none applies)
  int image = 0;                                  // icon or bitmap shown (ImageSnapshot id, 0 when none)
  std::vector<PaintOp> paint;                     // owner-drawn or custom controls: what the program drew
  int check = 0;                                  // buttons: BST_ value
  std::vector<std::string> items;                 // list box, combo box, tab items, status parts
  int selected = -1;                              // list box, combo box, tab: current index
  std::vector<int> selection;                     // multi-selection list box, list view
  bool dropped = false;                           // combo box
  int rangeLow = 0, rangeHigh = 0, position = 0;  // progress bar
  bool hasValue = true;                           // date-time picker: false when "none" is checked
  std::string format;                             // date-time picker format
  int caretPart = 0;                              // date-time picker: the field under the caret (0 = first)
  CalendarSnapshot calendar;                      // date-time picker drop-down
  std::vector<ListColumnSnapshot> columns;        // list view
  int itemCount = 0, topIndex = 0;                // list view
  DWORD extendedStyle = 0;                        // list view
  std::vector<ListRowSnapshot> rows;              // list view: the visible rows
  ColorsSnapshot colors;
  FontSnapshot font;
  std::vector<ControlSnapshot> children;  // child dialogs (pages) and their controls
};

struct MessageBoxSnapshot {
  bool present = false;
  std::string text, caption;
  UINT type = 0;  // MB_ flags
  int icon = 0;   // ImageSnapshot id of the icon (MB_ICON...), 0 when none
};

struct WindowSnapshot {
  HWND hwnd = 0;
  std::string className, title;
  RECT rect;    // screen pixels, frame included
  RECT client;  // screen pixels
  DWORD style = 0, exStyle = 0;
  bool visible = true, enabled = true, active = false, minimized = false;
  bool modal = false;    // a modal loop runs for this window
  bool blocked = false;  // input refused: disabled, or under a running modal window
  // Frame: what the style bits mean.
  bool caption = false, sysMenu = false, minimizeBox = false, maximizeBox = false;
  bool resizable = false;            // a sizing border (WS_THICKFRAME)
  std::string showState = "normal";  // "normal", "minimized", "maximized"
  POINT minTrack, maxTrack;          // smallest and largest frame size (WM_GETMINMAXINFO)
  int icon = 0;                      // ImageSnapshot id of the window's icon, 0 when none
  std::vector<PaintOp> paint;        // windows of the program's own class: what WM_PAINT drew
  int menuOpen = -1;                 // menu bar: index of the item whose popup is open
  bool menuActive = false;           // menu bar selected from the keyboard (Alt, F10)
  HWND owner = 0;
  MessageBoxSnapshot messageBox;
  HMENU menu = 0;  // the menu bar (a display names it when the user opens a menu)
  std::vector<MenuItemSnapshot> menuBar;
  ColorsSnapshot colors;
  std::vector<ControlSnapshot> controls;
};

struct PopupMenuSnapshot {
  bool present = false;
  HWND owner = 0;
  HMENU menu = 0;
  POINT at;
  std::vector<MenuItemSnapshot> items;
};

// An image (bitmap or icon) that snapshots refer to by id. The pixels are fetched once per id
// with ImagePng() (observe.h); an id never changes its pixels.
struct ImageSnapshot {
  int id = 0;
  int width = 0, height = 0;
};

struct UiSnapshot {
  unsigned long long sequence = 0;      // grows with every batch of messages
  std::vector<WindowSnapshot> windows;  // top-level windows, topmost first
  HWND focus = 0, active = 0;
  std::string cursor;  // "arrow", "wait", "help", ...
  int modalDepth = 0;
  PopupMenuSnapshot popupMenu;
  unsigned beeps = 0;  // MessageBeep calls so far; a display sounds the difference
  UINT lastBeepType = 0;
  int screenWidth = 0, screenHeight = 0;
  RECT workArea;                      // the screen less nothing yet: maximised windows fill it
  POINT cursorPos;                    // the last pointer event's position (screen)
  std::vector<ImageSnapshot> images;  // every image the windows above refer to
};

}  // namespace win
