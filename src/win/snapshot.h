// The observable state of the whole user interface as plain data. A display (the browser display,
// the headless test driver) takes a snapshot on the UI thread after a batch of messages and draws
// from it; nothing here refers back into the live window table. Positions are pixels: a window's
// rectangle is on the screen, a control's is relative to its top-level window's client area.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace win {

struct MenuItemSnapshot {
  std::string text;        // with its "&" mnemonic marker
  UINT id = 0;             // command id (0 for separators and popups)
  bool separator = false, checked = false, enabled = true;
  std::vector<MenuItemSnapshot> items;  // the items of a popup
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
  bool set = false;                 // false: the display uses its system colours
  COLORREF text = 0, background = 0, brush = 0;
  bool transparent = false;
};

struct FontSnapshot {
  std::string face;
  int height = 0;  // pixels
  bool bold = false, italic = false, underline = false;
};

struct ControlSnapshot {
  HWND hwnd = 0;
  std::string className;  // the registered class (superclasses keep their own name)
  std::string kind;       // the built-in control it behaves as: "button", "edit", ... or "dialog"
  int id = 0;
  RECT rect;
  std::string text;  // passwords are masked
  DWORD style = 0, exStyle = 0;
  bool visible = true, enabled = true, focused = false, isDefault = false;
  int check = 0;                     // buttons: BST_ value
  std::vector<std::string> items;    // list box, combo box, tab items, status parts
  int selected = -1;                 // list box, combo box, tab: current index
  std::vector<int> selection;        // multi-selection list box, list view
  bool dropped = false;              // combo box
  int rangeLow = 0, rangeHigh = 0, position = 0;  // progress bar
  bool hasValue = true;              // date-time picker: false when "none" is checked
  std::string format;                // date-time picker format
  std::vector<ListColumnSnapshot> columns;  // list view
  int itemCount = 0, topIndex = 0;   // list view
  DWORD extendedStyle = 0;           // list view
  std::vector<ListRowSnapshot> rows; // list view: the visible rows
  ColorsSnapshot colors;
  FontSnapshot font;
  std::vector<ControlSnapshot> children;  // child dialogs (pages) and their controls
};

struct MessageBoxSnapshot {
  bool present = false;
  std::string text, caption;
  UINT type = 0;  // MB_ flags
};

struct WindowSnapshot {
  HWND hwnd = 0;
  std::string className, title;
  RECT rect;          // screen pixels, frame included
  RECT client;        // screen pixels
  DWORD style = 0, exStyle = 0;
  bool visible = true, enabled = true, active = false, minimized = false;
  bool modal = false;           // a modal loop runs for this window
  HWND owner = 0;
  MessageBoxSnapshot messageBox;
  HMENU menu = 0;               // the menu bar (a display names it when the user opens a menu)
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

struct UiSnapshot {
  unsigned long long sequence = 0;   // grows with every batch of messages
  std::vector<WindowSnapshot> windows;  // top-level windows, topmost first
  HWND focus = 0, active = 0;
  std::string cursor;                // "arrow", "wait", "help", ...
  int modalDepth = 0;
  PopupMenuSnapshot popupMenu;
  unsigned beeps = 0;                // MessageBeep calls so far; a display sounds the difference
  UINT lastBeepType = 0;
};

}  // namespace win
