// Walking the records: in the database, or through the list the form was opened from.
#include "config/ui_hooks.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_dlg.h"
#include "forms/lists/typed_list_boxes.h"
#include "forms/templates/attribute_layout.h"
#include "forms/windows/list_window.h"
#include "records/record.h"
#include "records/record_error.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo {

void TEditDlg::OnFirst() { Navigate(kNavigateFirst); }
void TEditDlg::OnPrevious() { Navigate(kNavigatePrevious); }
void TEditDlg::OnNext() { Navigate(kNavigateNext); }
void TEditDlg::OnLast() { Navigate(kNavigateLast); }

namespace {

// The list views that show `list` follow its growth (edit forms' lists and list windows).
void UpdateListDisplays(TDBRecList* list) {
  for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h)) {
    TBaseDlg* object = WindowManager().ObjectOf(h);
    if (auto* form = dynamic_cast<TEditDlg*>(object)) {
      if (form->Window() != h) continue;
      for (size_t r = 0; r < form->GetEntity().relationships.size(); ++r) {
        TViewRecListBox* box = form->RelatedBox(static_cast<int>(r));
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

// Reads further records of the opener list until `position` exists or none are pending, letting
// the interface run between pages with "Cancel" disabled. False when the form was closed meanwhile.
bool TEditDlg::FetchListUntil(int position) {
  constexpr int kPage = 16;
  win::HWND cancel = win::GetDlgItem(hwnd_, formid::kCancel);
  if (cancel) win::EnableWindow(cancel, win::FALSE);
  ShowWaitCursor(true);
  int sincePump = 0;
  while (openerList_->RowsPending() && (position < 0 || openerList_->RecordCount() <= position)) {
    if (!openerList_->RecordAt(openerList_->RecordCount())) break;
    if (++sincePump == kPage) {
      sincePump = 0;
      UpdateListDisplays(openerList_);
      PumpMessages();
      if (!hwnd_) break;  // the form (and with it perhaps the opener) was closed
    }
  }
  ShowWaitCursor(false);
  if (!hwnd_) return false;
  UpdateListDisplays(openerList_);
  if (cancel && win::IsWindow(cancel)) win::EnableWindow(cancel, win::TRUE);
  return true;
}

void TEditDlg::Navigate(NavigateMode move) {
  SetMessage("");
  if (!ReadRecord()) return;
  if (!openerList_) {
    if (!record_->Navigate(move)) {
      if (record_->ErrorCode() == recerr::kRecordMissing || record_->ErrorCode() == 0) {
        SetMessage(move == kNavigateFirst  ? "Unable to find first record"
                   : move == kNavigateLast ? "Unable to find last record"
                                           : "No more records in this direction");
      } else {
        SetMessage(RecordErrorText().text());
      }
      return;
    }
  } else {
    if (openerList_->RecordCount() == 0 && openerList_->RowsPending() && !FetchListUntil(0)) return;
    if (openerList_->RecordCount() == 0) {
      SetMessage("There are no records in the list");
      return;
    }
    int position = openerPosition_;
    const char* kNoMore = "No more records in the list in this direction";
    switch (move) {
      case kNavigateFirst: position = 0; break;
      case kNavigatePrevious:
        if (position == 0) return SetMessage(kNoMore);
        position = position < 0 ? 0 : position - 1;
        break;
      case kNavigateNext:
        if (position < 0) {
          position = 0;
          break;
        }
        if (position + 1 >= openerList_->RecordCount() && openerList_->RowsPending() && !FetchListUntil(position + 1))
          return;
        if (position + 1 >= openerList_->RecordCount()) return SetMessage(kNoMore);
        ++position;
        break;
      case kNavigateLast:
        if (openerList_->RowsPending() && !FetchListUntil(-1)) return;
        position = openerList_->RecordCount() - 1;
        break;
    }
    TDBRecord* chosen = openerList_->RecordAt(position);
    if (!chosen) {
      SetMessage(RecListErrorText().text());
      return;
    }
    record_->CopyFrom(*chosen);
    openerPosition_ = position;
    MarkOpenerPosition();
  }
  RecalculateForForm(*record_);
  ShowRecord();
  RefreshListCounts();
  SetEditState(hwnd_, EditFormState::kShowing);
  SetButtons(hwnd_, 1);
  NoteShownValues();
}

// The list the form was opened from marks the record the form shows.
void TEditDlg::MarkOpenerPosition() {
  for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h)) {
    TBaseDlg* object = WindowManager().ObjectOf(h);
    TPartialRecListBox* box = nullptr;
    if (auto* window = dynamic_cast<TRecListWindow*>(object)) box = window->ListBox();
    if (auto* form = dynamic_cast<TEditDlg*>(object); form && form->Window() == h)
      for (size_t r = 0; r < form->GetEntity().relationships.size() && !box; ++r)
        if (form->RelatedBox(static_cast<int>(r)) && form->RelatedBox(static_cast<int>(r))->List() == openerList_)
          box = form->RelatedBox(static_cast<int>(r));
    if (box && box->List() == openerList_) {
      box->Select(openerPosition_);
      return;
    }
  }
}

}  // namespace varo
