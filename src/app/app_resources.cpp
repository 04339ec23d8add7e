// The application's named dialog resources as declarative tables of controls.
#include "app/app_resources.h"

#include <string>
#include <vector>

#include "config/settings.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;
using win::HWND;

using win::atom::kButton, win::atom::kEdit, win::atom::kStatic, win::atom::kListBox;
// DS_CENTER is added per resource, and every table entry except the error summary adds it.
// DS_SETFONT goes with the font that RegisterAppResources passes from the settings.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// Edits get a border, a tab stop and horizontal auto-scrolling. Read-only multiline edits in the
// table spell out their own style instead.
constexpr DWORD kTab = WS_TABSTOP, kEditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// Radio buttons and check boxes include WS_TABSTOP. The table adds WS_GROUP to the first button of
// each radio group and to the control that follows the group.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP, kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

// One control of a dialog. The position and size are in dialog units, and id -1 marks labels that
// nothing addresses. A nonzero atom selects one of the predefined classes (kButton, kEdit,
// kStatic, kListBox).
struct Item {
  WORD atom;
  // This name is used only when atom is 0, as for the progress bar in PROCESSING.
  const char* className;  // when atom is 0
  const char* text;
  int id, x, y, cx, cy;
  DWORD style;
};

// One dialog. Every string in names is registered with the same template, so "AboutDlg" and
// "AboutDlgS" open identical dialogs.
struct Resource {
  std::vector<const char*> names;
  const char* title;
  int cx, cy;
  DWORD style;
  // The order of the items is their creation and tab order. A group box does not start a radio
  // group, so the first radio inside each box carries WS_GROUP.
  std::vector<Item> items;
};

// A fresh table is built on each call. RegisterAppResources reads it once per call and discards
// it.
std::vector<Resource> Resources() {
  // In the preferences dialog, the check-box column starts with WS_GROUP, so arrow keys in the
  // last radio group ("Ask (Update is the default)") do not move on into the check boxes.
  return {
      {{"LoginDlg"},
       "User Authentication",
       200,
       100,
       kDialogStyle | DS_CENTER,
       {{kStatic, "", "Please enter your user name and password.", -1, 8, 6, 184, 10, SS_LEFT},
        {kStatic, "", "&User name:", -1, 8, 24, 50, 10, SS_LEFT},
        {kEdit, "", "", resid::kLoginUser, 62, 22, 130, 12, kEditStyle | WS_GROUP},
        {kStatic, "", "&Password:", -1, 8, 42, 50, 10, SS_LEFT},
        {kEdit, "", "", resid::kLoginPassword, 62, 40, 130, 12, kEditStyle | ES_PASSWORD},
        {kStatic, "", "", resid::kMessageLine, 8, 58, 184, 10, SS_LEFT},
        {kButton, "", "OK", IDOK, 46, 78, 50, 14, kTab | BS_DEFPUSHBUTTON | WS_GROUP},
        {kButton, "", "Cancel", IDCANCEL, 104, 78, 50, 14, kTab}}},
      {{"DATABASECONNECTION"},
       "Database Connection Error",
       260,
       150,
       kDialogStyle | DS_CENTER,
       {{kStatic, "", "The program could not connect to the database server.", -1, 8, 6, 244, 10, SS_LEFT},
        {kStatic, "",
         "Check that the database service is running on the server (for PostgreSQL:"
         " systemctl status postgresql), then correct the settings below.",
         -1, 8, 18, 244, 20, SS_LEFT},
        {kStatic, "", "&Server name:", -1, 8, 46, 60, 10, SS_LEFT},
        {kEdit, "", "", resid::kConnServer, 72, 44, 180, 12, kEditStyle | WS_GROUP},
        {kStatic, "", "&User name:", -1, 8, 64, 60, 10, SS_LEFT},
        {kEdit, "", "", resid::kConnUser, 72, 62, 180, 12, kEditStyle},
        {kStatic, "", "&Password:", -1, 8, 82, 60, 10, SS_LEFT},
        {kEdit, "", "", resid::kConnPassword, 72, 80, 180, 12, kEditStyle | ES_PASSWORD},
        {kButton, "", "Use trusted connection (Windows NT/2000/XP Only)", resid::kConnTrusted, 72, 98, 180, 12, kCheck},
        {kButton, "", "Connect", IDOK, 70, 126, 56, 14, kTab | BS_DEFPUSHBUTTON | WS_GROUP},
        {kButton, "", "Cancel", IDCANCEL, 134, 126, 56, 14, kTab}}},
      {{"PROCESSING"},
       "Processing...",
       240,
       76,
       kDialogStyle | DS_CENTER,
       {{kStatic, "", "", resid::kProcHeading, 8, 6, 224, 12, SS_LEFT},
        {kStatic, "", "", resid::kProcLine, 8, 22, 224, 10, SS_LEFT | SS_NOPREFIX},
        {0, PROGRESS_CLASS, "", resid::kProcProgress, 8, 36, 224, 10, 0},
        {kButton, "", "Cancel", IDCANCEL, 95, 54, 50, 14, kTab}}},
      {{"RunScript"},
       "Run Database Script",
       300,
       200,
       kDialogStyle | DS_CENTER,
       {{kStatic, "", "This screen allows you to run an external SQL command script.", -1, 8, 6, 284, 10, SS_LEFT},
        {kStatic, "", "Select the script file to run:", -1, 8, 20, 284, 10, SS_LEFT},
        {kEdit, "", "", resid::kScriptName, 8, 32, 222, 12, kEditStyle | WS_GROUP},
        {kButton, "", "&Select File", resid::kScriptSelect, 236, 31, 56, 14, kTab},
        {kStatic, "", "", resid::kMessageLine, 8, 48, 284, 10, SS_LEFT},
        {kListBox, "", "", resid::kScriptList, 8, 60, 284, 112, WS_BORDER | WS_VSCROLL | WS_TABSTOP},
        {kButton, "", "&Run Script", IDOK, 60, 178, 56, 14, kTab | BS_DEFPUSHBUTTON},
        {kButton, "", "&Preview", resid::kScriptPreview, 122, 178, 56, 14, kTab},
        {kButton, "", "&Close", IDCANCEL, 184, 178, 56, 14, kTab}}},
      {{"AboutDlg", "AboutDlgS"},
       "About",
       220,
       120,
       kDialogStyle | DS_CENTER,
       {{kStatic, "", "", resid::kAboutTitle, 8, 8, 204, 16, SS_CENTER},
        {kStatic, "", "", resid::kAboutMaker, 8, 28, 204, 10, SS_CENTER},
        {kStatic, "", "VARO for Linux", -1, 8, 40, 204, 10, SS_CENTER},
        {kStatic, "", "", resid::kAboutReport, 8, 54, 204, 36, SS_LEFT},
        {kButton, "", "OK", IDOK, 85, 98, 50, 14, kTab | BS_DEFPUSHBUTTON}}},
      {{"ErrorsDlg", "ErrorsDlgS"},
       "Error Summary",
       300,
       178,
       kDialogStyle,
       {{kStatic, "", "DEZEVO Error:", -1, 8, 6, 284, 10, SS_LEFT},
        {kEdit, "", "", resid::kErrDb, 8, 16, 284, 22, WS_BORDER | ES_MULTILINE | ES_READONLY},
        {kStatic, "", "Field Expression Error:", -1, 8, 42, 284, 10, SS_LEFT},
        {kEdit, "", "", resid::kErrExpr, 8, 52, 284, 22, WS_BORDER | ES_MULTILINE | ES_READONLY},
        {kStatic, "", "Database Record Error:", -1, 8, 78, 284, 10, SS_LEFT},
        {kEdit, "", "", resid::kErrRecord, 8, 88, 284, 22, WS_BORDER | ES_MULTILINE | ES_READONLY},
        {kStatic, "", "Record List Error:", -1, 8, 114, 284, 10, SS_LEFT},
        {kEdit, "", "", resid::kErrList, 8, 124, 284, 22, WS_BORDER | ES_MULTILINE | ES_READONLY},
        {kButton, "", "&Close", resid::kErrClose, 62, 156, 54, 14, kTab | BS_DEFPUSHBUTTON},
        {kButton, "", "Reca&lc", resid::kErrRecalc, 122, 156, 54, 14, kTab},
        {kButton, "", "&Help", resid::kErrHelp, 182, 156, 54, 14, kTab}}},
      {{"PreferencesDlg", "PreferencesDlgS"},
       "Preferences",
       330,
       214,
       kDialogStyle | DS_CENTER,
       {{kButton, "", "Auto-close on successful [Save] or [Delete]", -1, 6, 4, 156, 52, BS_GROUPBOX},
        {kButton, "", "Never", resid::kPrefCloseNever, 12, 16, 144, 10, kRadio | WS_GROUP},
        {kButton, "", "Only if window was opened from list", resid::kPrefCloseList, 12, 28, 144, 10, kRadio},
        {kButton, "", "Always", resid::kPrefCloseAlways, 12, 40, 144, 10, kRadio},
        {kButton, "", "Warn if [Find] could take a while", -1, 6, 60, 156, 40, BS_GROUPBOX},
        {kButton, "", "Never warn", resid::kPrefWarnNever, 12, 72, 144, 10, kRadio | WS_GROUP},
        {kButton, "", "Warn if all fields are blank", resid::kPrefWarnBlank, 12, 84, 144, 10, kRadio},
        {kButton, "", "If record's key fields have been changed", -1, 6, 104, 156, 64, BS_GROUPBOX},
        {kButton, "", "Always insert a new record", resid::kPrefKeysInsert, 12, 116, 144, 10, kRadio | WS_GROUP},
        {kButton, "", "Always update the record", resid::kPrefKeysUpdate, 12, 128, 144, 10, kRadio},
        {kButton, "", "Ask (Insert is the default)", resid::kPrefKeysAskInsert, 12, 140, 144, 10, kRadio},
        {kButton, "", "Ask (Update is the default)", resid::kPrefKeysAskUpdate, 12, 152, 144, 10, kRadio},
        {kButton, "", "Auto-Find (after keys entered)", resid::kPrefAutoFind, 170, 8, 154, 10, kCheck | WS_GROUP},
        {kButton, "", "Auto-Recalc (when necessary)", resid::kPrefAutoRecalc, 170, 22, 154, 10, kCheck},
        {kButton, "", "Allow cascading updating of records", resid::kPrefCascadeUpdates, 170, 36, 154, 10, kCheck},
        {kButton, "", "Prompt before updating a record", resid::kPrefPromptUpdate, 170, 50, 154, 10, kCheck},
        {kButton, "", "Prompt before deleting a record", resid::kPrefPromptDelete, 170, 64, 154, 10, kCheck},
        {kButton, "", "Skip list if only single record found", resid::kPrefSkipFind, 170, 78, 154, 10, kCheck},
        {kButton, "", "Skip list if only single record for view", resid::kPrefSkipView, 170, 92, 154, 10, kCheck},
        {kButton, "", "Change &Colours...", resid::kPrefColours, 170, 110, 80, 14, kTab},
        {kStatic, "", "", resid::kMessageLine, 6, 174, 318, 10, SS_LEFT},
        {kButton, "", "OK", IDOK, 40, 192, 54, 14, kTab | BS_DEFPUSHBUTTON | WS_GROUP},
        {kButton, "", "&Save", resid::kPrefSave, 100, 192, 54, 14, kTab},
        {kButton, "", "Cancel", IDCANCEL, 160, 192, 54, 14, kTab},
        {kButton, "", "&Help", resid::kPrefHelp, 220, 192, 54, 14, kTab}}},
      {{"ChangeColorsDlg", "ChangeColorsDlgS"},
       "Change Colors",
       250,
       190,
       kDialogStyle | DS_CENTER,
       {{kStatic, "", "Text colours:", -1, 8, 6, 120, 10, SS_LEFT},
        {kListBox, "", "", resid::kColList, 8, 18, 120, 40, WS_BORDER | LBS_NOTIFY | WS_TABSTOP | WS_GROUP},
        {kStatic, "", "", resid::kColSample, 136, 18, 104, 40, SS_LEFT | WS_BORDER},
        {kButton, "", "Window background", -1, 8, 64, 114, 50, BS_GROUPBOX},
        {kButton, "", "System colour", resid::kColBackSystem, 14, 76, 104, 10, kRadio | WS_GROUP},
        {kButton, "", "White", resid::kColBackWhite, 14, 88, 104, 10, kRadio},
        {kButton, "", "Light grey", resid::kColBackGrey, 14, 100, 104, 10, kRadio},
        {kButton, "", "Mandatory field colouring", -1, 128, 64, 114, 62, BS_GROUPBOX},
        {kButton, "", "Off", resid::kColMandOff, 134, 76, 104, 10, kRadio | WS_GROUP},
        {kButton, "", "Labels", resid::kColMand1, 134, 88, 104, 10, kRadio},
        {kButton, "", "Labels, bold", resid::kColMand2, 134, 100, 104, 10, kRadio},
        {kButton, "", "Labels and fields", resid::kColMand3, 134, 112, 104, 10, kRadio},
        {kStatic, "", "", resid::kMessageLine, 8, 132, 234, 10, SS_LEFT},
        {kButton, "", "Change &Colour...", resid::kColChange, 8, 168, 64, 14, kTab | WS_GROUP},
        {kButton, "", "&OK", IDOK, 78, 168, 50, 14, kTab | BS_DEFPUSHBUTTON},
        {kButton, "", "Cancel", IDCANCEL, 134, 168, 50, 14, kTab},
        {kButton, "", "&Help", resid::kColHelp, 190, 168, 50, 14, kTab}}},
  };
}

}  // namespace

// Each resource is written with the font named in the global settings. The name and size therefore
// come from the settings at the time of the call.
void RegisterAppResources() {
  const Settings& s = GlobalSettings();
  for (const Resource& r : Resources()) {
    // A template found under the first name is left as it is, and none of its other names are
    // registered either. The first name therefore decides for the whole entry.
    if (FindDialogResource(r.names.front())) continue;
    // The position is 0, 0, and DS_CENTER places the centered dialogs.
    DialogTemplateWriter t(r.style, 0, 0, r.cx, r.cy, r.title, "", s.fontName, s.fontSize);
    // The items are passed to the writer in table order, so creation and tab order follow the
    // table.
    for (const Item& i : r.items) { t.AddItem(i.atom, i.className, i.text, i.id, i.x, i.y, i.cx, i.cy, i.style); }
    // Every alias is registered with the same bytes from the one writer.
    for (const char* name : r.names) RegisterDialogResource(name, t.Data(), t.Size());
  }
}

}  // namespace varo
