// The menu file: menus, menu items, tool-bar buttons, popup buttons and their items, read into
// plain records with their command numbers; and the status texts and help contexts of commands.
//
// Keys are read from 0 until the first missing one. A configuration whose items include one ending
// in ",EXIT" brings its own File and Help menus; otherwise the system adds them. Without titles or
// items the default menus are File, Edit, View and Help, with an Edit and a View item for every
// entity not marked notInMenus. Command numbers: the fixed commands 100-108, then "EDIT " 200...,
// "VIEW " 400..., "VELLUM " 600..., "RUN " 800... and every other text 900..., each counter running
// over the whole file; an empty command is a separator (number 0).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace varo {

struct DataModel;

inline constexpr int kCmdExit = 100, kCmdAbout = 101, kCmdErrors = 102, kCmdTest = 103, kCmdSqlSpy = 104,
                     kCmdPreferences = 105, kCmdPrintSetup = 106, kCmdContents = 107, kCmdLogout = 108;
inline constexpr int kFirstToolbarId = 3000, kFirstPopupButtonId = 4000;

struct MenuTitle {
  std::string title;
  win::HMENU popup = 0;
};
struct MenuItem {
  std::string text, command;
  int title = -1;  // index into titles
  int number = 0;  // 0 for a separator
};
struct ToolbarButton {
  std::string text, image, command;
  int x = 0, y = 0, width = 0, height = 0;
  win::HWND button = 0;
};
struct PopupButton {
  std::string title, image;
  int x = 0, y = 0, width = 0, height = 0;
  win::HWND button = 0;
};
struct PopupItem {
  std::string text, command;
  int button = -1;  // index into popups
  int number = 0;   // the command number, counted on from the menu items' (help context)
};

struct MenuSet {
  std::vector<MenuTitle> titles;
  std::vector<MenuItem> items;
  std::vector<ToolbarButton> toolbar;
  std::vector<PopupButton> popups;
  std::vector<PopupItem> popupItems;
  bool systemMenus = false;  // File and Help were added by the system
  std::string runSection;    // the menu file, for the edit forms' "Run" entries
};

// Numbers a command text, advancing the kind's counter.
struct CommandCounters {
  int edit = 0, view = 0, vellum = 0, run = 0, other = 0;
};
int CommandNumber(std::string_view command, CommandCounters& counters);

// Reads a menu file (a missing file reads as empty: the default menus). An item or popup item
// naming an unknown title ends the program through FatalError.
MenuSet ReadMenuFile(const std::string& path, const DataModel& model);

// The menu item that carries a command number, or nullptr.
const MenuItem* FindMenuItem(const MenuSet& menus, int number);

// The status-line text of a menu item and its help context. `popup`: the item is in a popup
// button's menu (two texts differ there).
std::string CommandStatusText(const DataModel& model, const std::string& itemText, const std::string& command,
                              int number, bool popup, int* helpContext);

// The file of an image name: a name without a full stop gets ".bmp" (or ".png"); looked up in the
// application directory, then in its "images" folder. Empty when there is none.
std::string FindImageFile(const std::string& appDirectory, const std::string& name);

}  // namespace varo
