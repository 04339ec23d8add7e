// The import wizard's first three pages: the template, the input file and destination, and the
// separator with its options and the two previews.
#include <filesystem>

#include "forms/dialogs/app_services.h"
#include "model/model.h"
#include "tools/import/import_run.h"
#include "tools/import/import_wizard.h"
#include "tools/import/import_wizard_pages.h"
#include "tools/import/line_split.h"
#include "win/win.h"
#include "forms/dialogs/file_choice.h"

namespace varo::importwiz {

using namespace win;

// ---------------------------------------------------------------- 1. Select Template

namespace {

void EnableChoice(HWND page) {
  // Enables the name edit only while "new" is checked and the template list only otherwise. It
  // runs at start and on each radio click, so exactly one of the two inputs is ever live.
  const bool fresh = IsDlgButtonChecked(page, kNewRadio) == BST_CHECKED;
  EnableWindow(GetDlgItem(page, kNameEdit), fresh);
  EnableWindow(GetDlgItem(page, kTemplateList), !fresh);
}

// On Next, fills the shared current template from this page, or refuses and keeps the page. A new
// template starts from defaults with a name and file. An existing one is read from the file the
// list showed.
INT_PTR TemplateNext(HWND page) {
  ImportTemplate& t = CurrentImportTemplate();
  if (IsDlgButtonChecked(page, kNewRadio) == BST_CHECKED) {
    std::string name = GetWindowTextString(GetDlgItem(page, kNameEdit));
    // Cuts the name to the 255 characters the edit also allows, so pasted text gets the same
    // limit.
    if (name.size() > 255) name.resize(255);
    if (const std::string problem = TemplateNameProblem(name); !problem.empty()) return Refuse(page, problem);
    const std::string file = TemplatePath(ImportFolder(), name);
    std::error_code ec;
    // An empty path is tested as ".", the current directory, which exists, so it is refused. An
    // error while checking counts as "does not exist".
    if (std::filesystem::exists(file.empty() ? "." : file, ec)) {
      return Refuse(page, "Error: A file exists with this name!");
    }
    // Resetting first keeps nothing of an earlier loaded template in the new one.
    t = ImportTemplate{};
    t.name = name;
    t.file = file;
    t.isNew = true;
    return Reply(page, 0);
  }
  // LB_GETCURSEL gives -1 when nothing is selected, and the range check below turns that into the
  // refusal.
  const int index = static_cast<int>(SendDlgItemMessageA(page, kTemplateList, LB_GETCURSEL, 0, 0));
  const auto& list = Run().templates;
  if (index < 0 || static_cast<size_t>(index) >= list.size()) {
    return Refuse(page, "Please select one of the template files before continuing.");
  }
  // The file the list showed, whatever its name: a copied template loads from its own file.
  ImportTemplate loaded;
  // Reads into a local so that a failed read leaves the current template untouched.
  if (!ReadTemplateFile(list[static_cast<size_t>(index)].path, loaded)) {
    return Refuse(page, "Error: Could not load template file!");
  }
  // Set after the read, so the path from the list wins over anything the file itself held.
  loaded.file = list[static_cast<size_t>(index)].path;
  t = std::move(loaded);
  return Reply(page, 0);
}

}  // namespace

// Each time the dialog starts, the list is rebuilt from ListTemplates, and Run().templates keeps
// the entries. TemplateNext picks its entry by the list's selected position.
INT_PTR SelectTemplateProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      CheckRadioButton(page, kNewRadio, kExistingRadio, kNewRadio);
      // Matches the 255-character cut in TemplateNext.
      SendDlgItemMessageA(page, kNameEdit, EM_LIMITTEXT, 255, 0);
      SetDlgItemTextA(page, kNameEdit, "My Template");
      Run().templates = ListTemplates(ImportFolder());
      for (const TemplateListEntry& e : Run().templates) {
        SendDlgItemMessageA(page, kTemplateList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
      }
      EnableChoice(page);
      return TRUE;
    }
    case WM_COMMAND:
      if ((LOWORD(wParam) == kNewRadio || LOWORD(wParam) == kExistingRadio) && HIWORD(wParam) == BN_CLICKED) {
        // The name edit lies between the two buttons, so they are not one group: checked here.
        CheckRadioButton(page, kNewRadio, kExistingRadio, LOWORD(wParam));
        EnableChoice(page);
      }
      return TRUE;
    case WM_NOTIFY:
      switch (NotifyHeader(lParam)->code) {
        // The first page offers only Next.
        case PSN_SETACTIVE: return ActivatePage(page, PSWIZB_NEXT);
        case PSN_WIZNEXT: return TemplateNext(page);
      }
      return FALSE;
  }
  return FALSE;
}

// ---------------------------------------------------------------- 2. Select Source file

namespace {

// With user rights not in force every entity qualifies; otherwise both of the two lowest rights
// bits must be set.
bool MayImportInto(HWND page, const Entity& e) {
  if (!UserRightsInForce()) return true;
  return (UserRightsFor(page, e.name, false) & 3) == 3;
}

// Runs on every activation, so the combo is rebuilt each time the page is shown. It offers only
// entities the user may import into.
void FillSourcePage(HWND page) {
  const ImportTemplate& t = CurrentImportTemplate();
  SetDlgItemTextA(page, kFileEdit, t.inputFilename.c_str());
  HWND combo = GetDlgItem(page, kTableCombo);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  int chosen = -1, opener = -1;
  for (const Entity& e : GlobalModel().entities) {
    if (!MayImportInto(page, e)) continue;
    const int at = static_cast<int>(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.title.c_str())));
    // Titles are compared exactly here, and only the first match counts.
    if (chosen < 0 && !t.outputTable.empty() && e.title == t.outputTable) chosen = at;
    if (opener < 0 && Run().opener == &e) opener = at;
  }
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  // The preference order is the template's saved table, then the entity the wizard was opened
  // from, then the first entry, else none. For example, an empty outputTable and an opener not in
  // the combo select entry 0.
  const int select = chosen >= 0 ? chosen : opener >= 0 ? opener : count > 0 ? 0 : -1;
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
  CheckDlgButton(page, kRelatedCheck, t.validateRelatedRecords ? BST_CHECKED : BST_UNCHECKED);
}

void Browse(HWND page) {
  FileQuestion q;
  q.title = "Select Input file";
  q.filter =
      "Data Files(*.txt;*.dat;*.csv)|*.txt;*.dat;*.csv|Tab Separated Text(*.ttx;*.txt)|*.ttx;*.txt|"
      "All Files(*.*)|*.*||";
  // Starts in the import folder, or the current directory when none is set. The edit changes only
  // when the user picks a file.
  q.folder = ImportFolder().empty() ? std::filesystem::current_path().string() : ImportFolder();
  q.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (const auto chosen = AskFileName(page, q)) SetDlgItemTextA(page, kFileEdit, chosen->c_str());
}

// Checks in order that a name is given, that the file opens (resolved against the import folder),
// and that a table is chosen. The template is written only when all three pass.
INT_PTR SourceNext(HWND page) {
  const std::string file = GetWindowTextString(GetDlgItem(page, kFileEdit));
  if (file.empty()) return Refuse(page, "A filename must be entered to continue!");
  LineReader probe;
  if (!probe.Open(ResolveImportPath(ImportFolder(), file))) return Refuse(page, "Cannot open input file!");
  const std::string table = GetWindowTextString(GetDlgItem(page, kTableCombo));
  if (table.empty()) return Refuse(page, "Please select a destination table name.");
  ImportTemplate& t = CurrentImportTemplate();
  t.inputFilename = file;
  t.outputTable = table;
  t.validateRelatedRecords = IsDlgButtonChecked(page, kRelatedCheck) == BST_CHECKED;
  return Reply(page, 0);
}

}  // namespace

// Filling happens on activation rather than at start, so returning with Back shows the template's
// current values.
INT_PTR SourceFileProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kBrowse && HIWORD(wParam) == BN_CLICKED) Browse(page);
      return TRUE;
    case WM_NOTIFY:
      switch (NotifyHeader(lParam)->code) {
        case PSN_SETACTIVE: return ActivatePage(page, PSWIZB_BACK | PSWIZB_NEXT, FillSourcePage);
        case PSN_WIZNEXT: return SourceNext(page);
      }
      return FALSE;
  }
  return FALSE;
}

// ---------------------------------------------------------------- 3. Select Field Seperator

namespace {

bool g_loading = false;  // the page is being filled: its own change notifications are not edits

// Shows the input's first five lines as text and as a split table. The table's column 0 is a
// narrow blank column, and fields go into columns 1 to 99.
void RefreshPreview(HWND page) {
  const ImportTemplate& t = CurrentImportTemplate();
  const std::vector<std::string> lines = FirstLines(InputPath(), 5);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  SetDlgItemTextA(page, kTextPreview, text.c_str());

  HWND list = GetDlgItem(page, kListPreview);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  // Deletes from the highest index down, so each index is still valid when it is removed. Column 0
  // is kept.
  for (int i = 99; i >= 1; --i) SendMessageA(list, LVM_DELETECOLUMN, static_cast<WPARAM>(i), 0);
  // A zero width is taken to mean column 0 does not exist yet.
  if (SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0) == 0) AddColumn(list, 0, "", 10);
  size_t columns = 0;
  // Adds only the columns past those already made, so a later, longer row widens the table. Each
  // column is at least 60 wide, or 8 per title character: "Customer Name" gives 104.
  auto ensureColumns = [&](const std::vector<std::string>& fields, bool titles) {
    for (size_t i = 0; i < fields.size() && i < 99; ++i) {
      if (i < columns) continue;
      const std::string title = titles ? fields[i] : "";
      AddColumn(list, static_cast<int>(i) + 1, title, std::max<int>(60, 8 * static_cast<int>(title.size())));
      ++columns;
    }
  };
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> fields = SplitLine(lines[n], t.fieldSeparator, t.stripQuotes);
    // With field names on, the first line becomes the headings and is not shown as a row.
    if (n == 0 && t.fieldNames) {
      ensureColumns(fields, true);
      continue;
    }
    ensureColumns(fields, false);  // a row longer than the headings still shows whole
    std::vector<std::string> cells = {" "};
    for (size_t i = 0; i < fields.size() && i < 99; ++i) cells.push_back(fields[i]);
    AddRow(list, cells);
  }
}

// Ticks the radio for tab, comma or tilde, and "other" for any other character. Only "other" puts
// the character in its edit; for example ';' ticks other and shows ";". Otherwise the edit is
// emptied.
void ShowSeparator(HWND page, char separator) {
  int button = kOtherRadio;
  if (separator == '\t')
    button = kTabRadio;
  else if (separator == ',')
    button = kCommaRadio;
  else if (separator == '~')
    button = kTildeRadio;
  CheckRadioButton(page, kTabRadio, kOtherRadio, button);
  const char other[2] = {button == kOtherRadio ? separator : '\0', '\0'};
  SetDlgItemTextA(page, kOtherEdit, other);
}

// Setting edit texts raises EN_CHANGE. g_loading keeps those notifications from writing back into
// the template halfway through; the preview is then drawn once.
void FillSeparatorPage(HWND page) {
  ImportTemplate& t = CurrentImportTemplate();
  g_loading = true;
  if (t.isNew) {
    // For a new template, the separator is guessed from the first line, and the current separator
    // is passed along to GuessSeparator.
    const std::vector<std::string> first = FirstLines(InputPath(), 1);
    t.fieldSeparator = GuessSeparator(first.empty() ? "" : first[0], t.fieldSeparator);
  }
  ShowSeparator(page, t.fieldSeparator);
  SetDlgItemInt(page, kSkipEdit, static_cast<UINT>(t.skipRows), FALSE);
  CheckDlgButton(page, kNamesCheck, t.fieldNames ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kStripCheck, t.stripQuotes ? BST_CHECKED : BST_UNCHECKED);
  g_loading = false;
  RefreshPreview(page);
}

// Copies the touched control's value into the template, then redraws the preview. Commands from
// other controls return before the redraw.
void SeparatorCommand(HWND page, int id, int code) {
  if (g_loading) return;
  ImportTemplate& t = CurrentImportTemplate();
  const bool clicked = code == BN_CLICKED;
  if (id == kTabRadio && clicked)
    t.fieldSeparator = '\t';
  else if (id == kCommaRadio && clicked)
    t.fieldSeparator = ',';
  else if (id == kTildeRadio && clicked)
    t.fieldSeparator = '~';
  else if ((id == kOtherRadio && clicked) ||
           (id == kOtherEdit && code == EN_CHANGE && IsDlgButtonChecked(page, kOtherRadio) == BST_CHECKED)) {
    // An empty edit leaves the separator as it was: no character separates nothing.
    const std::string other = GetWindowTextString(GetDlgItem(page, kOtherEdit));
    if (!other.empty()) t.fieldSeparator = other[0];
  } else if (id == kNamesCheck && clicked)
    t.fieldNames = IsDlgButtonChecked(page, kNamesCheck) == BST_CHECKED;
  else if (id == kStripCheck && clicked)
    t.stripQuotes = IsDlgButtonChecked(page, kStripCheck) == BST_CHECKED;
  else if (id == kSkipEdit && code == EN_CHANGE)
    t.skipRows = static_cast<int>(GetDlgItemInt(page, kSkipEdit, nullptr, FALSE));
  else
    return;
  RefreshPreview(page);
}

}  // namespace

INT_PTR SeparatorProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // The other-separator edit holds one character. There is no Next handler, because each change
    // has already reached the template.
    case WM_INITDIALOG: SendDlgItemMessageA(page, kOtherEdit, EM_LIMITTEXT, 1, 0); return TRUE;
    case WM_COMMAND: SeparatorCommand(page, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_NOTIFY:
      if (NotifyHeader(lParam)->code == PSN_SETACTIVE) {
        return ActivatePage(page, PSWIZB_BACK | PSWIZB_NEXT, FillSeparatorPage);
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace varo::importwiz
