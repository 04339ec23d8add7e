// Internal: the menu tables and the state of menus in use, shared by the menu calls (menu.cpp) and
// the keyboard and pointer handling of open menus (menu_keyboard.cpp).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "win/menu.h"
#include "win/snapshot.h"

namespace win::detail_menu {

struct MenuItem {
  UINT flags = 0;
  UINT id = 0;
  HMENU popup = 0;
  std::string text;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

// The menus in use: a window's menu bar selected from the keyboard (Alt, F10) or opened by the
// display, or a tracked popup. `open` lists the popups shown, outermost first, each with its
// highlighted item (-1 when none).
struct MenuMode {
  HWND owner = 0;  // 0: no menu in use
  HMENU root = 0;  // the bar, or the tracked popup
  bool bar = false;
  int barIndex = -1;
  struct Level {
    HMENU menu = 0;
    int highlight = -1;
  };
  std::vector<Level> open;
};

struct MenuTables {
  std::map<HMENU, Menu> menus;
  HMENU next = 1;
  std::map<HWND, HMENU> bars;
  // The popup being tracked.
  HMENU tracked = 0;
  HWND trackOwner = 0;
  POINT trackAt;
  bool trackDone = false;
  UINT trackResult = 0;
  MenuMode mode;
  bool altPending = false;  // Alt went down with no other key since
};

MenuTables& M();
Menu* Get(HMENU h);

// menu_keyboard.cpp
void EnterMode(HWND owner, HMENU root, bool bar);
void LeaveMode(bool notify);
// Opens the popup of bar item `index` (highlighting its first item when `highlightFirst`).
void OpenBarItem(int index, bool highlightFirst);
// The display's pointer over an item: highlights it, opening a popup item's popup.
void Hover(HWND owner, HMENU menu, int index);
// Highlight and open state of the items for the snapshot.
void MarkState(HMENU menu, std::vector<MenuItemSnapshot>& items);

}  // namespace win::detail_menu
