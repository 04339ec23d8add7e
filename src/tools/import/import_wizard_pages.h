// Inside the import wizard: the control ids of its six pages, the page procedures and the helpers
// they share. Only the wizard's own files include this.
#pragma once

#include <string>
#include <vector>

#include "tools/import/import_template.h"
#include "win/types.h"

namespace varo {

struct Entity;

namespace importwiz {

// Every page: its status line, where a refused Next says why.
inline constexpr int kStatus = 140;
// 1: Select Template.
inline constexpr int kNewRadio = 1001, kExistingRadio = 1002, kNameEdit = 1003, kTemplateList = 1004;
// 2: Select Source file.
inline constexpr int kFileEdit = 1010, kBrowse = 1011, kTableCombo = 1012, kRelatedCheck = 1013;
// 3: Select Field Seperator.
inline constexpr int kTabRadio = 1020, kCommaRadio = 1021, kTildeRadio = 1022, kOtherRadio = 1023, kOtherEdit = 1024,
                     kSkipEdit = 1025, kNamesCheck = 1026, kStripCheck = 1027, kTextPreview = 1028, kListPreview = 1029;
// 4: Match import fields with database fields.
inline constexpr int kMapList = 1030, kColumnEdit = 1031, kTargetCombo = 1032;
// 5: Assign values to remaining database fields.
inline constexpr int kValueList = 1040, kLabelEdit = 1041, kValueEdit = 1042;
// 6: Summary.
inline constexpr int kHeading = 1050, kSummaryList = 1051;

// What the wizard run shares between its pages.
struct WizardRun {
  win::HWND owner = 0;
  const Entity* opener = nullptr;            // the default destination
  std::vector<TemplateListEntry> templates;  // page 1's list, in the list's order
};
WizardRun& Run();

// The page procedures.
win::INT_PTR SelectTemplateProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::INT_PTR SourceFileProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::INT_PTR SeparatorProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::INT_PTR MappingProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::INT_PTR ValuesProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::INT_PTR SummaryProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

// ---- Shared helpers --------------------------------------------------------------------------
// Answers a notification through DWLP_MSGRESULT.
win::INT_PTR Reply(win::HWND page, win::LRESULT value);
// Writes a refusal into the page's status line and keeps the page.
win::INT_PTR Refuse(win::HWND page, const std::string& text);
// The header of a WM_NOTIFY.
win::NMHDR* NotifyHeader(win::LPARAM lParam);
// Answers PSN_SETACTIVE: sets the sheet's buttons, clears the status line, fills the page (when
// `fill` is given) and lets the page become the current one.
win::INT_PTR ActivatePage(win::HWND page, win::DWORD buttons, void (*fill)(win::HWND page) = nullptr);
// The destination entity of the current template (nullptr when none).
Entity* Destination();
// The input file of the current template, a relative name taken from the import folder.
std::string InputPath();
// List-view helpers.
void AddColumn(win::HWND list, int index, const std::string& title, int width);
int AddRow(win::HWND list, const std::vector<std::string>& cells, win::LPARAM data = 0);
void SetCell(win::HWND list, int row, int column, const std::string& text);
int SelectedRow(win::HWND list);
win::LPARAM RowData(win::HWND list, int row);
std::string CellText(win::HWND list, int row, int column);
// Answers PSN_WIZBACK of the mapping pages: asks `question`; the page stays unless the user says yes.
win::INT_PTR ConfirmBack(win::HWND page, const char* question);

}  // namespace importwiz
}  // namespace varo
