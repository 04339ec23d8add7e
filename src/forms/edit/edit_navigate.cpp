// Walking the records, the window's side: the commands run in RecordCommands (record_commands.cpp);
// here the form keeps the displays of the opener's list in step while it is read on, and marks the
// record shown in it.
#include "config/ui_hooks.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_dlg.h"
#include "forms/lists/typed_list_boxes.h"
#include "forms/templates/attribute_layout.h"
#include "forms/windows/list_window.h"
#include "records/record.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo {

void TEditDlg::OnFirst() { commands_->Navigate(kNavigateFirst); }
void TEditDlg::OnPrevious() { commands_->Navigate(kNavigatePrevious); }
void TEditDlg::OnNext() { commands_->Navigate(kNavigateNext); }
void TEditDlg::OnLast() { commands_->Navigate(kNavigateLast); }

namespace {

// The list views that show `list` follow its growth (edit forms' lists and list windows).
void UpdateListDisplays(TDBRecList* list) {
  for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h)) {
    TBaseDlg* object = WindowManager().ObjectOf(h);
    if (auto* form = dynamic_cast<TEditDlg*>(object)) {
      if (form->Window() != h) continue;
      for (size_t r = 0; r < form->GetEntity().relationships.size(); ++r) {
        TViewRecListBox* box = form->Lists().Box(static_cast<int>(r));
        if (box && box->List() == list) {
          box->SyncItemCount();
          std::string text;
          box->CountText(text);
          if (win::HWND c = form->RelationshipControl(static_cast<int>(r), formid::kListCount))
            win::SetWindowTextA(c, text.c_str());
        }
      }
    } else if (auto* window = dynamic_cast<TRecListWindow*>(object)) {
      if (window->ListBox() && window->ListBox()->List() == list) window->ListBox()->SyncItemCount();
    }
  }
}

}  // namespace

// While the opener list is read on, "Cancel" is disabled and the wait cursor shows.
void TEditDlg::SetFetching(bool fetching) {
  win::HWND cancel = win::GetDlgItem(hwnd_, formid::kCancel);
  if (fetching) {
    if (cancel) win::EnableWindow(cancel, win::FALSE);
    ShowWaitCursor(true);
    return;
  }
  ShowWaitCursor(false);
  if (!hwnd_) return;
  UpdateListDisplays(openerList_);
  if (cancel && win::IsWindow(cancel)) win::EnableWindow(cancel, win::TRUE);
}

bool TEditDlg::KeepAlive() {
  UpdateListDisplays(openerList_);
  PumpMessages();
  return hwnd_ != 0;  // the form (and with it perhaps the opener) may have been closed
}

// The list the form was opened from marks the record the form shows.
void TEditDlg::MarkOpenerPosition(int position) {
  for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h)) {
    TBaseDlg* object = WindowManager().ObjectOf(h);
    TPartialRecListBox* box = nullptr;
    if (auto* window = dynamic_cast<TRecListWindow*>(object)) box = window->ListBox();
    if (auto* form = dynamic_cast<TEditDlg*>(object); form && form->Window() == h)
      for (size_t r = 0; r < form->GetEntity().relationships.size() && !box; ++r)
        if (form->Lists().Box(static_cast<int>(r)) && form->Lists().Box(static_cast<int>(r))->List() == openerList_)
          box = form->Lists().Box(static_cast<int>(r));
    if (box && box->List() == openerList_) {
      box->Select(position);
      return;
    }
  }
}

}  // namespace varo
