// Find, delete and reset (handed on to the record commands), refresh, close page, help and import.
#include "config/ui_hooks.h"
#include "forms/dialogs/app_services.h"
#include "forms/edit/edit_dlg.h"
#include "forms/templates/attribute_layout.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_error.h"
#include "sys/process.h"
#include "win/win.h"

namespace varo {

// ---- Find, delete and reset: the record commands ----------------------------------------------

void TEditDlg::OnFind() { commands_->Find(); }
void TEditDlg::OnDelete() { commands_->Delete(); }
void TEditDlg::OnReset() { commands_->Reset(); }

// ---- Refresh, close page ---------------------------------------------------------------------

void TEditDlg::OnRefresh() {
  SetMessage("");
  if (!ReadRecord()) return;
  RecalculateForForm(*record_);
  ShowRecord();
  lists_->Refresh();
  NotifyOthers();
}

void TEditDlg::OnClosePage(win::HWND sender) {
  SetMessage("");
  if (!ReadRecord()) return;
  if (pages_ && sender != hwnd_ && pages_->PageOf(sender) > 0) win::DestroyWindow(sender);
}

// ---- Help and import -------------------------------------------------------------------------

win::INT_PTR TEditDlg::OnHelp(win::HWND, win::UINT, win::WPARAM, win::LPARAM) {
  SetMessage("");
  const ModelOption* opt = FindOption(GlobalModel(), "HELP:" + entity_->name);
  if (!opt) return 1;
  // A path beginning with a backslash or a slash is absolute here, as one naming a drive is.
  std::string path = opt->value;
  if (path.find(':') == std::string::npos && (path.empty() || (path[0] != '\\' && path[0] != '/'))) {
    std::string dir = ApplicationDirectory();
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    path = dir + path;
  }
  if (!sys::OpenWithAssociatedProgram(path))
    ShowMessageBox("Could not open external file", "Shell", mb::kOk | mb::kIconExclamation);
  return 1;
}

win::INT_PTR TEditDlg::OnImport(win::HWND hwnd) {
  SetMessage("");
  if (Services().openImportWizard) {
    Services().openImportWizard(hwnd, entity_);
    return 1;
  }
  Ask("The import wizard is not available in this program.", mb::kOk | mb::kIconExclamation);
  return 1;
}

}  // namespace varo
