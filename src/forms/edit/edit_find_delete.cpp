// Find by example, delete, reset, refresh, close page, help and import.
#include <cstdlib>

#include "config/preferences.h"
#include "config/ui_hooks.h"
#include "forms/dialogs/app_services.h"
#include "forms/edit/edit_dlg.h"
#include "forms/edit/edit_transaction.h"
#include "forms/templates/attribute_layout.h"
#include "forms/windows/find_dlg.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_error.h"
#include "records/record_list.h"
#include "sys/process.h"
#include "win/win.h"

namespace varo {

// ---- Find ------------------------------------------------------------------------------------

void TEditDlg::OnFind() {
  SetMessage("");
  if (!ReadRecord()) return;
  const std::unique_ptr<TDBRecord> probe = SearchProbe();
  bool anyFilled = false, anyIndexed = false;
  for (size_t i = 0; i < entity_->attributes.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    if (a.shadow || a.calculated || a.hidden) continue;
    const std::string& v = probe->Value(static_cast<int>(i));
    if (v.empty()) continue;
    // A not-null check box or code list always shows a value: only a deliberate choice counts
    // (the same rule the search applies).
    if ((a.typeCode == -7 || a.codeList) && a.notNull) {
      bool chosen = std::strtod(v.c_str(), nullptr) != 0;
      if (!chosen && a.codeList && !a.codeList->items.empty() && (a.typeCode == 1 || a.typeCode == 12))
        chosen = v != a.codeList->items.front().code && v != a.codeList->items.front().text;
      if (!chosen) continue;
    }
    anyFilled = true;
    if (a.key || a.foreignRelationship) anyIndexed = true;
  }
  const FindWarning warn = FindWarningOf(UserPreferences());
  const unsigned yesNo = mb::kYesNo | mb::kIconQuestion | mb::kDefButton2;
  if (!anyFilled && warn != FindWarning::kNever &&
      Ask("You have not filled out any fields, and the search will find every record in the table.\n"
          "Do you wish to continue?",
          yesNo) != mb::kIdYes)
    return;
  if (anyFilled && !anyIndexed && warn == FindWarning::kAlsoUnindexed &&
      Ask("None of the filled out fields are indexed in the database, so the search could take a while.\n"
          "Do you wish to continue?",
          yesNo) != mb::kIdYes)
    return;
  std::unique_ptr<TDBRecList> list = NewOrderedList();
  if (!list->Find(OrderColumns(), *probe)) {
    SetMessage(RecListErrorText().text());
    return;
  }
  TDBRecord* first = list->RecordAt(0);
  if (!first) {
    SetMessage(list->ErrorCode() ? RecListErrorText().text() : std::string("Record not found"));
    return;
  }
  const bool single = list->RecordAt(1) == nullptr;
  if (single && UserPreferences().skipListBoxIfSingleFind) {
    record_->CopyFrom(*first);
    RecalculateForForm(*record_);
    ShowRecord();
    RefreshListCounts();
    SetEditState(hwnd_, EditFormState::kShowing);
    SetButtons(hwnd_, 1);
    autoFindDone_ = true;
    NoteShownValues();
    return;
  }
  if (!OpenFindWindow(hwnd_, record_.get(), std::move(list))) SetMessage("The list of found records could not be opened");
}

// ---- Delete ----------------------------------------------------------------------------------

void TEditDlg::OnDelete() {
  SetMessage("");
  if (UserPreferences().promptBeforeDelete &&
      Ask("Do you wish to delete this record?", mb::kYesNo | mb::kIconQuestion) != mb::kIdYes)
    return;
  if (!ReadRecord()) return;
  const TDBRecord before(*record_);
  std::unique_ptr<EditTransaction> tx = BeginTransaction();
  if (GlobalModel().useTransactions && !tx) {
    SetMessage(RecordErrorText().text());
    return;
  }
  const bool ok = record_->Delete(false);
  if (!ok || (tx && !tx->Commit())) {
    const int code = record_->ErrorCode();
    const std::string error = RecordErrorText().text();
    if (tx) tx->Rollback();
    record_->CopyFrom(before);
    if (code == recerr::kRelatedFound)
      ShowMessageBox("Could not delete record!\n\nOther records exist in one or more related tables that "
                     "reference this record.\n\nThey will need to be deleted and then you can try to delete again.",
                     "Could not delete record", mb::kOk | mb::kIconStop);
    SetMessage(error);
    return;
  }
  tx.reset();
  LoadRecord(0);
  ApplyPresets();
  AfterStoreOrDelete("Record successfully deleted");
}

// ---- Reset, refresh, close page --------------------------------------------------------------

void TEditDlg::OnReset() {
  SetMessage("");
  LoadRecord(0);
  ApplyPresets();
  RecalculateForForm(*record_);
  ShowRecord();
  RefreshListCounts();
  SetEditState(hwnd_, EditFormState::kBlank);
  FocusFirstField();
  autoFindDone_ = false;
  NoteShownValues();
}

void TEditDlg::OnRefresh() {
  SetMessage("");
  if (!ReadRecord()) return;
  RecalculateForForm(*record_);
  ShowRecord();
  RefreshListCounts();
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
