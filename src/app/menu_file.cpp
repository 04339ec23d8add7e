// Reading the menu file, command numbers and status texts.
#include "app/menu_file.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/app_paths.h"
#include "config/ui_hooks.h"
#include "model/model.h"
#include "sys/file_lookup.h"
#include "sys/profile.h"
#include "sys/text_compare.h"

namespace varo {
namespace {

using sys::EqualsNoCase;
using sys::StartsWithNoCase;

// One fixed command: its text, its number and its status line. Both CommandNumber and
// CommandStatusText search kFixed, ignoring case.
struct FixedCommand {
  const char* text;
  int number;
  const char* status;
};
constexpr FixedCommand kFixed[] = {
    {"EXIT", kCmdExit, "Exit from program"},
    {"ABOUT", kCmdAbout, "Gives product name, copyright and version info"},
    {"ERRORS", kCmdErrors, "Display more info on error messages"},
    {"TEST", kCmdTest, "Test underlying C++ objects classes (debugging purposes only)"},
    {"SQLSPY", kCmdSqlSpy, "Spy on DEZEVO statements (debugging purposes only)"},
    {"PREFERENCES", kCmdPreferences, "Modify Preferences settings"},
    {"PRINTSETUP", kCmdPrintSetup, "Setup your printer (paper source, size, orientation, etc.)"},
    {"CONTENTS", kCmdContents, "Goes to contents page in help file"},
    {"LOGOUT", kCmdLogout, "End this session and log in again"},
};

// The values of Item0, Item1, ... up to the first missing key.
std::vector<std::string> ReadKeys(const sys::ProfileDocument& doc, const char* section, const char* prefix) {
  std::vector<std::string> out;
  // Stops at the first missing index, so a gap hides every later key. For example, with Item0,
  // Item1 and Item3, only two values are read.
  for (int i = 0;; ++i) {
    std::optional<std::string> v = doc.Get(section, prefix + std::to_string(i));
    if (!v) break;
    // Each value is cut to at most 8191 characters.
    if (v->size() > 8191) v->resize(8191);
    out.push_back(*v);
  }
  return out;
}

// Ignores case, and the first match wins when titles repeat; -1 when none matches.
int FindTitle(const std::vector<std::string>& titles, std::string_view title) {
  for (size_t i = 0; i < titles.size(); ++i) {
    if (EqualsNoCase(titles[i], title)) return static_cast<int>(i);
  }
  return -1;
}

// "title,text[,command]": false for a line without a comma.
bool SplitItemLine(const std::string& line, std::string* title, std::string* text, std::string* command) {
  const size_t first = line.find(',');
  if (first == std::string::npos) return false;
  *title = line.substr(0, first);
  // For example, "File,&Open,EDIT Customer" gives title "File", text "&Open" and command "EDIT
  // Customer"; any commas after the second stay in the command. "File,&Open" gives an empty
  // command, which numbers as a separator.
  const size_t second = line.find(',', first + 1);
  if (second == std::string::npos) {
    *text = line.substr(first + 1);
    command->clear();
  } else {
    *text = line.substr(first + 1, second - first - 1);
    *command = line.substr(second + 1);
  }
  return true;
}

// Splits "a,b,c,..." into `count` fields and the rest (which may hold commas).
std::vector<std::string> SplitFields(const std::string& line, size_t count, std::string* rest) {
  std::vector<std::string> fields;
  size_t start = 0;
  // Always returns exactly `count` fields, so callers may index all of them. For example, "A,1"
  // with count 6 gives "A", "1" and four empty fields, plus an empty rest.
  while (fields.size() < count) {
    const size_t comma = line.find(',', start);
    if (comma == std::string::npos) {
      fields.push_back(start <= line.size() ? line.substr(start) : std::string());
      // Moving start past the end makes each later field, and the rest, empty.
      start = line.size() + 1;
      continue;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  *rest = start <= line.size() ? line.substr(start) : std::string();
  return fields;
}

// Base 10. Text that is not a number reads as 0, and "-1" reads as -1, which Place treats as
// "continue".
int Number(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// Places buttons: a negative coordinate continues from the previous button.
template <class Button>
void Place(Button& b, int* runX, int* runY) {
  // For example, the first button with x = -1 and width 80 goes at x = 0, and runX becomes 0 + 80
  // + 10 = 90; the next button with x = -1 starts at 90. The gap is an eighth of the size, with
  // integer division.
  if (b.x < 0) b.x = *runX;
  if (b.y < 0) b.y = *runY;
  *runX = b.x + b.width + b.width / 8;
  *runY = b.y + b.height + b.height / 8;
}

void AddItem(MenuSet& m, int title, const std::string& text, const std::string& command, CommandCounters& counters) {
  MenuItem item;
  item.title = title;
  item.text = text;
  item.command = command;
  // One counter set is shared across the whole file, so items are numbered in reading order; fixed
  // commands and separators do not advance it.
  item.number = CommandNumber(command, counters);
  m.items.push_back(item);
}

std::string WithoutAmpersands(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c != '&') out += c;
  }
  return out;
}

}  // namespace

int CommandNumber(std::string_view command, CommandCounters& c) {
  // An empty command is a separator, numbered 0. Fixed texts are tested before the prefixes, so
  // "EXIT" is always 100. For example, the third "EDIT " command gets 202.
  if (command.empty()) return 0;
  for (const FixedCommand& f : kFixed) {
    if (EqualsNoCase(command, f.text)) return f.number;
  }
  if (StartsWithNoCase(command, "EDIT ")) return 200 + c.edit++;
  if (StartsWithNoCase(command, "VIEW ")) return 400 + c.view++;
  if (StartsWithNoCase(command, "VELLUM ")) return 600 + c.vellum++;
  if (StartsWithNoCase(command, "RUN ")) return 800 + c.run++;
  return 900 + c.other++;
}

MenuSet ReadMenuFile(const std::string& path, const DataModel& model) {
  MenuSet m;
  m.runSection = path;
  std::string content;
  // A file that cannot be found leaves content empty; parsing then finds no titles, and the
  // default menus are built.
  if (auto found = sys::FindExistingPath(path)) {
    std::ifstream in(*found, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    content = s.str();
  }
  const sys::ProfileDocument doc = sys::ProfileDocument::Parse(content);
  const std::vector<std::string> titles = ReadKeys(doc, "Menus", "Menu");
  const std::vector<std::string> lines = ReadKeys(doc, "Menu Items", "Item");
  bool ownFileAndHelp = false;
  for (const std::string& line : lines) {
    // The test ignores case and needs the line to be longer than ",EXIT" itself; one such line
    // anywhere turns off the system File and Help menus.
    if (line.size() > 5 && EqualsNoCase(std::string_view(line).substr(line.size() - 5), ",EXIT")) {
      ownFileAndHelp = true;
    }
  }
  CommandCounters counters;
  auto addFile = [&](int t) {
    AddItem(m, t, "&Preferences...", "PREFERENCES", counters);
    AddItem(m, t, "P&rint Setup...", "PRINTSETUP", counters);
    AddItem(m, t, "---SEPARATOR---", "", counters);
    AddItem(m, t, "&Logout", "LOGOUT", counters);
    AddItem(m, t, "E&xit", "EXIT", counters);
  };
  auto addHelp = [&](int t) {
    AddItem(m, t, "&Contents...", "CONTENTS", counters);
    AddItem(m, t, "---SEPARATOR---", "", counters);
    AddItem(m, t, "&About...", "ABOUT", counters);
  };

  // If either list is empty, the file's titles and items are both ignored. Edit items go under
  // index 1 and View items under index 2, in entity order.
  if (titles.empty() || lines.empty()) {
    m.systemMenus = true;
    for (const char* t : {"&File", "&Edit", "&View", "&Help"}) m.titles.push_back({t, 0});
    addFile(0);
    for (const Entity& e : model.entities) {
      if (!e.notInMenus) AddItem(m, 1, e.title + "...", "EDIT " + e.name, counters);
    }
    for (const Entity& e : model.entities) {
      if (!e.notInMenus) AddItem(m, 2, e.listTitle + "...", "VIEW " + e.name, counters);
    }
    addHelp(3);
  } else {
    m.systemMenus = !ownFileAndHelp;
    // With a system File menu at index 0, file title i becomes menu i + 1. For example, "Orders"
    // and "Reports" become 1 and 2, and Help becomes 3.
    const int offset = m.systemMenus ? 1 : 0;
    if (m.systemMenus) {
      m.titles.push_back({"&File", 0});
      addFile(0);
    }
    for (const std::string& t : titles) m.titles.push_back({t, 0});
    for (const std::string& line : lines) {
      std::string title, text, command;
      // A line without a comma is skipped silently, while an unknown title stops the program.
      if (!SplitItemLine(line, &title, &text, &command)) continue;
      const int t = FindTitle(titles, title);
      if (t < 0) FatalError("Unknown menu title in .INI file: ", title);
      AddItem(m, t + offset, text, command, counters);
    }
    if (m.systemMenus) {
      m.titles.push_back({"&Help", 0});
      addHelp(static_cast<int>(m.titles.size()) - 1);
    }
  }

  // Tool-bar placement starts at 0,0. Popup buttons restart at 0,0 below, so the two groups are
  // placed on their own.
  int runX = 0, runY = 0;
  for (const std::string& line : ReadKeys(doc, "Toolbar", "Item")) {
    ToolbarButton b;
    // Six fields, then the rest of the line is the command, so a command may contain commas.
    std::vector<std::string> f = SplitFields(line, 6, &b.command);
    b.text = f[0];
    b.x = Number(f[1]);
    b.y = Number(f[2]);
    b.width = Number(f[3]);
    b.height = Number(f[4]);
    b.image = f[5];
    Place(b, &runX, &runY);
    m.toolbar.push_back(b);
  }
  runX = runY = 0;
  std::vector<std::string> popupTitles;
  for (const std::string& line : ReadKeys(doc, "Popup Menu", "Item")) {
    PopupButton b;
    std::string rest;
    std::vector<std::string> f = SplitFields(line, 5, &rest);
    b.title = f[0];
    b.x = Number(f[1]);
    b.y = Number(f[2]);
    b.width = Number(f[3]);
    b.height = Number(f[4]);
    // Everything after the fifth field is the image name.
    b.image = rest;
    Place(b, &runX, &runY);
    popupTitles.push_back(b.title);
    m.popups.push_back(b);
  }
  for (const std::string& line : ReadKeys(doc, "Popup Item", "Item")) {
    std::string title, text, command;
    if (!SplitItemLine(line, &title, &text, &command)) continue;
    const int b = FindTitle(popupTitles, title);
    if (b < 0) FatalError("Unknown menu title in .INI file: ", title);
    // Popup items are matched against popup button titles, not menu titles. Their numbers carry on
    // the same counters after the menu items.
    m.popupItems.push_back({text, command, b, CommandNumber(command, counters)});
  }
  return m;
}

const MenuItem* FindMenuItem(const MenuSet& menus, int number) {
  // Separators carry 0, so they are never found. Popup items are not searched here.
  if (number <= 0) return nullptr;
  for (const MenuItem& i : menus.items) {
    if (i.number == number) return &i;
  }
  return nullptr;
}

std::string CommandStatusText(const DataModel& model, const std::string& itemText, const std::string& command,
                              int number, bool popup, int* helpContext) {
  *helpContext = 0;
  // A fixed command's help context is its own number, 100 to 108.
  for (const FixedCommand& f : kFixed) {
    if (EqualsNoCase(command, f.text)) {
      *helpContext = f.number;
      return f.status;
    }
  }
  const std::string text = WithoutAmpersands(itemText);
  auto entityIndex = [&model](std::string_view name) {
    for (size_t i = 0; i < model.entities.size(); ++i) {
      if (NamesEqual(model.entities[i].name, name)) return static_cast<int>(i);
    }
    return -1;
  };
  auto trimmed = [](std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  };
  // The help context comes from the entity's position in the model, not from the command number.
  // For example, "EDIT  Customer [x]" takes the name "Customer" (cut at the first space or '['),
  // and if that is entity 3 the context is 203.
  if (StartsWithNoCase(command, "EDIT ") || StartsWithNoCase(command, "VIEW ")) {
    const bool edit = StartsWithNoCase(command, "EDIT ");
    std::string_view rest = trimmed(std::string_view(command).substr(5));
    const std::string_view name = rest.substr(0, rest.find_first_of(" ["));
    const int e = entityIndex(name);
    if (e < 0) return edit ? "Edit/inspect an unknown entity" : "View an unknown entity";
    *helpContext = (edit ? 200 : 400) + e;
    const std::string& title = model.entities[e].title;
    if (edit) return "Edit/inspect a " + title + " record";
    return "View a list of all " + title + " records";
  }
  *helpContext = number;
  if (StartsWithNoCase(command, "VELLUM ")) {
    const std::string arg = command.substr(7);
    // In a popup menu the item text is shown with the argument; in the menu bar only the argument
    // is shown.
    return popup ? "Run VELLUM program: " + text + " (" + arg + ")" : "Run VELLUM program: " + arg;
  }
  if (StartsWithNoCase(command, "RUN ")) {
    const std::string arg = command.substr(4);
    return popup ? "Run: " + text + " (" + arg + ")" : "Run external program: " + arg;
  }
  if (StartsWithNoCase(command, "FUNCTION ")) return "Run: " + text + " (" + command.substr(9) + ")";
  if (StartsWithNoCase(command, "SHELL ")) return "Open external file: " + text + " (" + command.substr(6) + ")";
  *helpContext = 0;
  return "Unknown menu command: " + text + " (" + command + ")";
}

std::string FindImageFile(const std::string& appDirectory, const std::string& name) {
  if (name.empty()) return {};
  std::vector<std::string> names;
  if (name.find('.') == std::string::npos) {
    names = {name + ".bmp", name + ".png"};
  } else {
    names = {name};
  }
  // The search order is: the application folder with .bmp, then with .png, then "images" with
  // .bmp, then with .png. The first file that exists wins.
  for (const char* folder : {"", "images"}) {
    for (const std::string& n : names) {
      const std::string dir = *folder ? JoinAppPath(appDirectory, folder) : appDirectory;
      if (auto found = sys::FindExistingPath(JoinAppPath(dir, n))) return *found;
    }
  }
  return {};
}

}  // namespace varo
