// Storing the form's record, and the rest of what the record commands (record_commands.cpp) ask of
// the window: the record shown with its counts, the edit state, boxes, the found list, Auto_Close.
#include "config/ui_hooks.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_dlg.h"
#include "forms/windows/find_dlg.h"
#include "records/record.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo {

void TEditDlg::OnStore() { (void)StoreRecord(); }

bool TEditDlg::StoreRecord() { return commands_->Store(); }

void TEditDlg::ShowRecordWithCounts() {
  RecalculateForForm(*record_);
  ShowRecord();
  RefreshListCounts();
}

void TEditDlg::SetState(EditFormState state) { SetEditState(hwnd_, state); }

void TEditDlg::Alert(const std::string& text, const std::string& caption, unsigned flags) {
  (void)ShowMessageBox(text, caption, flags);
}

bool TEditDlg::IsOpen() const { return hwnd_ != 0; }

void TEditDlg::ClearRecord() { LoadRecord(0); }

bool TEditDlg::OpenFoundList(std::unique_ptr<TDBRecList> list) {
  return OpenFindWindow(hwnd_, record_.get(), std::move(list)) != 0;
}

bool TEditDlg::OpenedFromList() const { return WindowManager().OwnerOf(hwnd_) != MainWindow(); }

void TEditDlg::CloseForm() { win::DestroyWindow(hwnd_); }

}  // namespace varo
