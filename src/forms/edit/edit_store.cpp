// Storing the form's record, and the rest of what the record commands (record_commands.cpp) ask of
// the window: the record shown with its counts, the edit state, boxes, the found list, Auto_Close,
// telling the other windows.
#include "config/ui_hooks.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_dlg.h"
#include "forms/lists/list_columns.h"
#include "forms/templates/attribute_layout.h"
#include "forms/windows/list_window.h"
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
  lists_->Refresh();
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

// ---- Telling other windows -------------------------------------------------------------------

namespace {

// True when `form`'s entity shows `changed` in a list, or refers to it.
bool FormDependsOn(const Entity& form, const Entity& changed) {
  for (const Relationship& rel : form.relationships) {
    const int type = LookupType(rel);
    if (rel.primaryEntity == &form && rel.foreignEntity == &changed && (type == 2 || type == 3)) return true;
  }
  for (const Attribute& a : form.attributes)
    if (a.foreignRelationship && a.foreignRelationship->primaryEntity == &changed) return true;
  return false;
}

}  // namespace

void TEditDlg::NotifyOthers() {
  // A form refreshed by this notice refreshes itself only: a customer form showing orders and an
  // order form referring to customers would otherwise tell each other again without end.
  static bool notifying = false;
  if (notifying) return;
  struct Guard {
    Guard() { notifying = true; }
    ~Guard() { notifying = false; }
  } guard;
  std::vector<win::HWND> forms;
  for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h)) {
    if (h == hwnd_) continue;
    auto* other = dynamic_cast<TEditDlg*>(WindowManager().ObjectOf(h));
    if (!other || other->Window() != h) continue;  // pages share their form's object
    if (FormDependsOn(other->GetEntity(), *entity_)) forms.push_back(h);
  }
  // Refreshing may open or close windows: the forms were collected first.
  for (win::HWND h : forms)
    if (win::IsWindow(h)) win::SendMessageA(h, win::WM_COMMAND, win::MAKEWPARAM(formid::kRefresh, win::BN_CLICKED), 0);
  RecalculateListWindows(*entity_);
}

}  // namespace varo
