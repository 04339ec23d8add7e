// The import wizard: the current template, the dialog resources of its six pages, the sheet that
// runs them, and the helpers the pages share.
//
// Contents: state · page resources · the sheet · shared helpers.
#include "tools/import/import_wizard.h"

#include "forms/dialogs/app_services.h"
#include "model/model.h"
#include "tools/import/import_run.h"
#include "tools/import/import_wizard_pages.h"
#include "win/win.h"

namespace varo {

using namespace win;

// ---------------------------------------------------------------- state

namespace {
// Set through SetImportFolder; InputPath resolves a relative input file name against it.
std::string g_folder;
}  // namespace

void SetImportFolder(const std::string& folder) { g_folder = folder; }
const std::string& ImportFolder() { return g_folder; }

// One template shared by every page of the wizard; OpenImportWizard resets it before each run.
ImportTemplate& CurrentImportTemplate() {
  static ImportTemplate current;
  return current;
}

namespace importwiz {

// The state of one wizard session, kept for the pages and reset by OpenImportWizard.
WizardRun& Run() {
  static WizardRun run;
  return run;
}

// ---------------------------------------------------------------- page resources

namespace {

// Sizes are in dialog units, as DialogTemplateWriter items are placed.
constexpr int kPageWidth = 317, kPageHeight = 193;
constexpr DWORD kPageStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
using win::atom::kButton, win::atom::kEdit, win::atom::kStatic, win::atom::kListBox;
constexpr WORD kCombo = win::atom::kComboBox;
// WS_GROUP on every tab stop starts a new group, so a radio button without it (Comma, Tilde,
// Other) joins the group of the one before it.
constexpr DWORD kTab = WS_TABSTOP | WS_GROUP;

// Refuse writes its reason into this line, and ActivatePage clears it each time a page is shown.
void AddStatusLine(DialogTemplateWriter& t) {
  t.AddItem(kStatic, "", kStatus, 7, kPageHeight - 14, kPageWidth - 14, 10, SS_LEFT);
}

std::vector<std::uint8_t> SelectTemplatePage() {
  DialogTemplateWriter t(kPageStyle, 0, 0, kPageWidth, kPageHeight, "Select Template");
  t.AddItem(kStatic, "Create a new import template or select one saved before.", -1, 7, 7, 300, 10, SS_LEFT);
  t.AddItem(kButton, "&Create new template", kNewRadio, 14, 24, 120, 10, kTab | BS_AUTORADIOBUTTON);
  t.AddItem(kStatic, "Template &name:", -1, 28, 38, 60, 10, SS_LEFT);
  t.AddItem(kEdit, "", kNameEdit, 90, 36, 200, 12, kTab | WS_BORDER | ES_AUTOHSCROLL);
  t.AddItem(kButton, "&Use existing template", kExistingRadio, 14, 56, 120, 10, kTab | BS_AUTORADIOBUTTON);
  t.AddItem(kListBox, "", kTemplateList, 28, 70, 262, 96, kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY);
  AddStatusLine(t);
  return t.Bytes();
}

std::vector<std::uint8_t> SourceFilePage() {
  DialogTemplateWriter t(kPageStyle, 0, 0, kPageWidth, kPageHeight, "Select Source file");
  t.AddItem(kStatic, "&Input file:", -1, 7, 10, 60, 10, SS_LEFT);
  t.AddItem(kEdit, "", kFileEdit, 70, 8, 180, 12, kTab | WS_BORDER | ES_AUTOHSCROLL);
  t.AddItem(kButton, "&Browse", kBrowse, 255, 7, 50, 14, kTab | BS_PUSHBUTTON);
  t.AddItem(kStatic, "&Destination table:", -1, 7, 34, 62, 10, SS_LEFT);
  t.AddItem(kCombo, "", kTableCombo, 70, 32, 180, 120, kTab | CBS_DROPDOWNLIST | WS_VSCROLL);
  t.AddItem(kButton, "Enable related record checking", kRelatedCheck, 70, 54, 180, 10, kTab | BS_AUTOCHECKBOX);
  AddStatusLine(t);
  return t.Bytes();
}

std::vector<std::uint8_t> SeparatorPage() {
  DialogTemplateWriter t(kPageStyle, 0, 0, kPageWidth, kPageHeight, "Select Field Seperator");
  t.AddItem(kButton, "Field separator", -1, 7, 4, 120, 62, BS_GROUPBOX);
  t.AddItem(kButton, "&Tab", kTabRadio, 14, 16, 50, 10, kTab | BS_AUTORADIOBUTTON);
  t.AddItem(kButton, "&Comma", kCommaRadio, 14, 28, 50, 10, BS_AUTORADIOBUTTON);
  t.AddItem(kButton, "T&ilde (~)", kTildeRadio, 14, 40, 50, 10, BS_AUTORADIOBUTTON);
  t.AddItem(kButton, "&Other", kOtherRadio, 14, 52, 40, 10, BS_AUTORADIOBUTTON);
  // This edit's WS_GROUP closes the group of four separator radios that Tab begins.
  t.AddItem(kEdit, "", kOtherEdit, 58, 50, 16, 12, kTab | WS_BORDER);
  t.AddItem(kStatic, "Number of rows to &skip", -1, 135, 10, 90, 10, SS_LEFT);
  // ES_NUMBER lets only digits be typed into the skip count.
  t.AddItem(kEdit, "", kSkipEdit, 228, 8, 30, 12, kTab | WS_BORDER | ES_NUMBER);
  t.AddItem(kButton, "Field &names in 1st row", kNamesCheck, 135, 28, 120, 10, kTab | BS_AUTOCHECKBOX);
  t.AddItem(kButton, "Strip &Quotes", kStripCheck, 135, 42, 120, 10, kTab | BS_AUTOCHECKBOX);
  t.AddItem(kEdit, "", kTextPreview, 7, 70, 303, 48,
            kTab | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY);
  // The list view has no predefined class atom, so it is named by its class string.
  t.AddItem(0, WC_LISTVIEW, "", kListPreview, 7, 122, 303, 55, kTab | WS_BORDER | LVS_REPORT);
  AddStatusLine(t);
  return t.Bytes();
}

// Pages 4 and 5 share one layout: the list on top, below it a read-only line showing the selected
// row, and under that the page's own control that changes the row.
void AddListAndShownRow(DialogTemplateWriter& t, int list, const char* shownLabel, int shown) {
  // Single selection keeps SelectedRow to at most one row.
  t.AddItem(0, WC_LISTVIEW, "", list, 7, 7, 303, 120,
            kTab | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  t.AddItem(kStatic, shownLabel, -1, 7, 136, 60, 10, SS_LEFT);
  t.AddItem(kEdit, "", shown, 70, 134, 240, 12, WS_BORDER | ES_READONLY | ES_AUTOHSCROLL);
}

std::vector<std::uint8_t> MappingPage() {
  DialogTemplateWriter t(kPageStyle, 0, 0, kPageWidth, kPageHeight, "Match import fields with database fields");
  AddListAndShownRow(t, kMapList, "Import column:", kColumnEdit);
  t.AddItem(kStatic, "&Mapped to:", -1, 7, 154, 60, 10, SS_LEFT);
  t.AddItem(kCombo, "", kTargetCombo, 70, 152, 240, 120, kTab | CBS_DROPDOWNLIST | WS_VSCROLL);
  AddStatusLine(t);
  return t.Bytes();
}

std::vector<std::uint8_t> ValuesPage() {
  DialogTemplateWriter t(kPageStyle, 0, 0, kPageWidth, kPageHeight, "Assign values to remaining database fields");
  AddListAndShownRow(t, kValueList, "Database field:", kLabelEdit);
  t.AddItem(kStatic, "&Value:", -1, 7, 154, 60, 10, SS_LEFT);
  t.AddItem(kEdit, "", kValueEdit, 70, 152, 240, 12, kTab | WS_BORDER | ES_AUTOHSCROLL);
  AddStatusLine(t);
  return t.Bytes();
}

std::vector<std::uint8_t> SummaryPage() {
  DialogTemplateWriter t(kPageStyle, 0, 0, kPageWidth, kPageHeight, "Summary");
  t.AddItem(kStatic, "Summary of Import Actions to be carried out (Press Finish to start processing)\n", kHeading, 7, 4,
            303, 20, SS_LEFT);
  t.AddItem(kListBox, "", kSummaryList, 7, 26, 303, 150, kTab | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT);
  AddStatusLine(t);
  return t.Bytes();
}

// The done flag alone is not trusted: if "IMPORTWIZARD1" can no longer be found, all six pages are
// registered again.
void RegisterPages() {
  static bool done = false;
  if (done && FindDialogResource("IMPORTWIZARD1")) return;
  const std::vector<std::uint8_t> pages[] = {SelectTemplatePage(), SourceFilePage(), SeparatorPage(),
                                             MappingPage(),        ValuesPage(),     SummaryPage()};
  for (int i = 0; i < 6; ++i) {
    // Names "IMPORTWIZARD1" to "IMPORTWIZARD6" must match the names array in OpenImportWizard, in
    // the same page order.
    const std::string name = "IMPORTWIZARD" + std::to_string(i + 1);
    RegisterDialogResource(name.c_str(), pages[i].data(), pages[i].size());
  }
  done = true;
}

}  // namespace
}  // namespace importwiz

// ---------------------------------------------------------------- the sheet

void OpenImportWizard(HWND owner, const Entity* entity) {
  using namespace importwiz;
  // The pages name their dialog templates, so these must be registered before the sheet is built.
  RegisterPages();
  // Both the template and the run are reset so that nothing from an earlier session carries over.
  CurrentImportTemplate() = ImportTemplate{};
  WizardRun& run = Run();
  run = WizardRun{};
  run.owner = owner;
  run.opener = entity;

  // Index i of procs, names and the builders in RegisterPages all describe the same page.
  static const DLGPROC procs[] = {SelectTemplateProc, SourceFileProc, SeparatorProc,
                                  MappingProc,        ValuesProc,     SummaryProc};
  static const char* const names[] = {"IMPORTWIZARD1", "IMPORTWIZARD2", "IMPORTWIZARD3",
                                      "IMPORTWIZARD4", "IMPORTWIZARD5", "IMPORTWIZARD6"};
  PROPSHEETPAGEA pages[6];
  for (int i = 0; i < 6; ++i) {
    pages[i].dwSize = sizeof pages[i];
    pages[i].dwFlags = PSP_USETITLE;
    pages[i].pszTitle = "Import File";
    pages[i].pszTemplate = names[i];
    pages[i].pfnDlgProc = procs[i];
    // Each page receives its index, 0 to 5, through lParam.
    pages[i].lParam = i;
  }
  PROPSHEETHEADERA header;
  header.dwSize = sizeof header;
  // PSH_WIZARD shows the pages one at a time with Back, Next and Finish instead of tabs.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD;
  header.hwndParent = owner;
  header.pszCaption = "Import File";
  header.nPages = 6;
  header.ppsp = pages;
  // PropertySheet returns 0 on Cancel and -1 on error; only a result of 1 starts the import, with
  // the template as the pages left it.
  if (PropertySheetA(&header) == 1) OpenImportProgress(owner, CurrentImportTemplate());
}

// ---------------------------------------------------------------- shared helpers

namespace importwiz {

// For a notification the result goes in DWLP_MSGRESULT, and the procedure must return TRUE for the
// sheet to read it.
INT_PTR Reply(HWND page, LRESULT value) {
  SetWindowLongPtrA(page, DWLP_MSGRESULT, value);
  return TRUE;
}

// A result of -1 to a Next or Back notification keeps the wizard on the current page, with the
// reason shown in the status line.
INT_PTR Refuse(HWND page, const std::string& text) {
  SetDlgItemTextA(page, kStatus, text.c_str());
  return Reply(page, -1);
}

NMHDR* NotifyHeader(LPARAM lParam) { return reinterpret_cast<NMHDR*>(lParam); }

// The buttons are PSWIZB_ flags for the sheet; fill may be null; a result of 0 accepts the
// activation.
INT_PTR ActivatePage(HWND page, DWORD buttons, void (*fill)(HWND page)) {
  PropSheet_SetWizButtons(GetParent(page), buttons);
  SetDlgItemTextA(page, kStatus, "");
  if (fill) fill(page);
  return Reply(page, 0);
}

// nullptr when no entity has the template's OutputTable as its title or name.
Entity* Destination() { return FindImportEntity(CurrentImportTemplate().outputTable); }

std::string InputPath() { return ResolveImportPath(ImportFolder(), CurrentImportTemplate().inputFilename); }

void AddColumn(HWND list, int index, const std::string& title, int width) {
  LVCOLUMNA column;
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = width;
  column.pszText = const_cast<char*>(title.c_str());
  SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

// The row is appended by using the current count as its index; the first cell is the item text,
// the rest are set as subitems, and data can be read back with RowData.
int AddRow(HWND list, const std::vector<std::string>& cells, LPARAM data) {
  LVITEMA item;
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = const_cast<char*>(cells.empty() ? "" : cells[0].c_str());
  item.lParam = data;
  const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  for (size_t i = 1; i < cells.size(); ++i) SetCell(list, row, static_cast<int>(i), cells[i]);
  return row;
}

void SetCell(HWND list, int row, int column, const std::string& text) {
  LVITEMA item;
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Searching from -1 starts at the first row; the result is -1 when nothing is selected.
int SelectedRow(HWND list) {
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

LPARAM RowData(HWND list, int row) {
  LVITEMA item;
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

// The zeroed buffer gives an empty text if the request fails; longer cell text is cut to 1023
// characters.
std::string CellText(HWND list, int row, int column) {
  char text[1024] = {0};
  LVITEMA item;
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// Yes replies 0 and lets the sheet go back; No replies -1 and keeps the page.
INT_PTR ConfirmBack(HWND page, const char* question) {
  const bool back = MessageBoxA(page, question, "Import Wizard: WARNING", MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
  return Reply(page, back ? 0 : -1);
}

}  // namespace importwiz
}  // namespace varo
