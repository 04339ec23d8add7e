// The resource tables of the list windows and their compilation into dialog templates.
#include "forms/windows/list_window_resources.h"

#include <string>
#include <vector>

#include "config/settings.h"
#include "forms/templates/dlg_template.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;

// Compile turns each kind into one control; Button and DefaultButton differ only in
// BS_DEFPUSHBUTTON, and only these two take a place in the row of buttons.
enum class Kind { Button, DefaultButton, List, Message, MultiLineEdit };

struct Control {
  Kind kind;
  const char* text;
  int id;
};

struct Resource {
  const char* name;
  const char* title;
  // Compile derives every control's place from these two values, so a window's size is set here
  // alone.
  int cx, cy;  // dialog units
  std::vector<Control> controls;
};

// The table is built on the first call and kept for the life of the process.
const std::vector<Resource>& Resources() {
  using namespace listwin;
  static const std::vector<Resource> table = {
      {"ViewDlg",
       "View",
       360,
       170,
       {{Kind::List, "", kList},
        {Kind::Message, "", kMessage},
        {Kind::Button, "&Add", kAdd},
        {Kind::DefaultButton, "&Edit", kEdit},
        {Kind::Button, "&Delete", kDelete},
        {Kind::Button, "Reca&lc", kRecalc},
        {Kind::Button, "&Report", kReport},
        {Kind::Button, "&Close", kClose},
        {Kind::Button, "&Help", kHelp}}},
      {"Lookup3Dlg",
       "Select",
       360,
       170,
       {{Kind::List, "", kList},
        {Kind::Message, "", kMessage},
        {Kind::DefaultButton, "&OK", kOK},
        {Kind::Button, "&Add", kAdd},
        {Kind::Button, "&Edit", kEdit},
        {Kind::Button, "&Delete", kDelete},
        {Kind::Button, "Reca&lc", kRecalc},
        {Kind::Button, "Cancel", kCancel},
        {Kind::Button, "&Help", kHelp}}},
      {"Lookup0Dlg",
       "Select",
       260,
       150,
       {{Kind::List, "", kList},
        {Kind::Message, "", kMessage},
        {Kind::DefaultButton, "&OK", kOK},
        {Kind::Button, "Cancel", kCancel},
        {Kind::Button, "&Help", kHelp}}},
      {"FindDlg",
       "Found",
       410,
       170,
       {{Kind::List, "", kList},
        {Kind::Message, "", kMessage},
        {Kind::DefaultButton, "&OK", kOK},
        {Kind::Button, "&Add", kAdd},
        {Kind::Button, "&Edit", kEdit},
        {Kind::Button, "&Delete", kDelete},
        {Kind::Button, "Reca&lc", kRecalc},
        {Kind::Button, "&Report", kReport},
        {Kind::Button, "Cancel", kCancel},
        {Kind::Button, "&Help", kHelp}}},
      {"ExpandDlg", "", 260, 140, {{Kind::MultiLineEdit, "", kExpandEdit}, {Kind::DefaultButton, "&Close", kClose}}},
  };
  return table;
}

// Dialog units; each button moves the next one right by 40 + 10 = 50, so ViewDlg's seven buttons
// start at 5, 55, … 305 and end at 345, inside its width of 360.
constexpr int kButtonWidth = 40, kButtonHeight = 14;

// The layout hangs from the bottom edge: for ViewDlg (cy 170) the list fills 0 to 130, the message
// line sits at 134 to 144 and the buttons at 150 to 164. Returns false when the template or any
// control cannot be added or the resource cannot be registered.
bool Compile(const Resource& r, bool focusButtons) {
  const Settings& s = GlobalSettings();
  const DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT;
  DlgTemplatePtr block;
  std::uint16_t size = 0;
  if (!CreateDlgTemplate(&block, &size, style, 20, 20, r.cx, r.cy, "", "", r.title, s.fontSize, s.fontName)) {
    return false;
  }
  // Only the buttons change between the two variants; the list, message line and edit keep their
  // classes.
  const ControlClass button = focusButtons ? ControlClass(std::string("TAVButton")) : ControlClass(atom::kButton);
  int x = 5;
  // Each failed item clears `ok`, but the loop still goes on; any failure means the resource is
  // not registered.
  bool ok = true;
  for (const Control& c : r.controls) {
    switch (c.kind) {
      case Kind::Button:
      case Kind::DefaultButton: {
        const DWORD bs = WS_TABSTOP | (c.kind == Kind::DefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        ok &=
            AddDlgTemplateItem(block.get(), &size, button, c.text, c.id, x, r.cy - 20, kButtonWidth, kButtonHeight, bs);
        x += kButtonWidth + kButtonWidth / 4;
        break;
      }
      case Kind::List:
        ok &= AddDlgTemplateItem(
            block.get(), &size, ControlClass(std::string("SysListView32")), "", c.id, 1, 0, r.cx - 2, r.cy - 40,
            WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
        break;
      case Kind::Message:
        ok &= AddDlgTemplateItem(block.get(), &size, ControlClass(atom::kStatic), "", c.id, 2, r.cy - 36, r.cx - 4, 10,
                                 SS_LEFT);
        break;
      case Kind::MultiLineEdit:
        ok &= AddDlgTemplateItem(block.get(), &size, ControlClass(atom::kEdit), "", c.id, 4, 4, r.cx - 8, r.cy - 28,
                                 WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
        break;
    }
  }
  if (!ok) return false;
  // The S variant is the same template under the name with "S" added.
  const std::string name = std::string(r.name) + (focusButtons ? "S" : "");
  return RegisterDialogResource(name.c_str(), block->Data(), block->Size()) != FALSE;
}

}  // namespace

void RegisterListWindowResources() {
  // ExpandDlgS is the last name registered (the last table row, second call), so finding it means
  // an earlier call has already gone through the whole table.
  if (FindDialogResource("ExpandDlgS")) return;
  for (const Resource& r : Resources()) {
    Compile(r, false);
    Compile(r, true);
  }
}

}  // namespace varo
