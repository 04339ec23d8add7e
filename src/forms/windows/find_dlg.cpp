// The find window.
#include "forms/windows/find_dlg.h"

#include "config/settings.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/dialogs/window_manager.h"
#include "forms/windows/record_form.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo {

using namespace win;
using win::HWND, win::WORD, win::DWORD, win::UINT;  // over the ODBC headers' names

TFindDlg::TFindDlg(TDBRecord* example, std::unique_ptr<TDBRecList> list)
    : TRecListWindow(DialogKind::kFind), example_(example) {
  list_ = std::move(list);
}

// Dereferences the example record, so it must be non-null; OpenFindWindow refuses a null one.
Entity& TFindDlg::ListEntity() const { return *example_->GetEntity(); }

std::unique_ptr<TPartialRecListBox> TFindDlg::MakeListBox(HWND listView) {
  // The box gets a raw pointer to the list, while the window keeps ownership.
  return std::make_unique<TFindRecListBox>(listView, example_, list_.get());
}

std::string TFindDlg::Title() const {
  const Entity& e = ListEntity();
  // Uses the entity's list title when it has one, e.g. "Found: Orders", otherwise its title.
  return "Found: " + (e.listTitle.empty() ? e.title : e.listTitle);
}

bool TFindDlg::ListDependsOn(const Entity& changed) const {
  // Besides the listed entity itself, a change to any entity that one of its relationships points
  // to also calls for a reload.
  if (&ListEntity() == &changed) return true;
  for (const Relationship& r : ListEntity().relationships) {
    if (r.withEntity == &changed) return true;
  }
  return false;
}

const std::vector<std::pair<int, const char*>>& TFindDlg::Hints() const {
  static const std::vector<std::pair<int, const char*>> hints = {
      {listwin::kOK, "Close this window and fills existing form with the highlighted record's details"},
      {listwin::kOKAlt, "Close this window and fills existing form with the highlighted record's details"},
      {listwin::kCancel, "Close this window"},
      {listwin::kCancelAlt, "Close this window"},
      {listwin::kDelete, "Delete highlighted record from list"},
      {listwin::kRecalc, "Refresh list box - use if another network user has altered these records"},
      {listwin::kHelp, "Bring up help topic for this window"},
      {listwin::kAdd, "Bring up form which you can use to add new record to list"},
      {listwin::kEdit, "Bring up new form containing the highlighted record's details"},
  };
  return hints;
}

std::string TFindDlg::ListHint() const { return "Lists all matching " + ListEntity().title + " records"; }

// Modeless: the form that opened the window shows the chosen record as after a successful find.
// Modal: the example record itself becomes the chosen record.
INT_PTR TFindDlg::OnOK(HWND hwnd, UINT, WPARAM, LPARAM) {
  // A copy, so the chosen record stays valid after the window and its list box are gone.
  std::unique_ptr<TDBRecord> chosen = CopyOfSelected();
  const bool modal = WindowManager().IsModal(hwnd);
  if (chosen) {
    if (modal) {
      example_->CopyFrom(*chosen);
    } else {
      HWND form = WindowManager().OwnerOf(hwnd);
      // If the owner is not a record form, nothing is filled in but the window still closes.
      if (TRecordForm* owner = RecordFormOf(form)) {
        owner->ShowRecordFrom(chosen.get());
        // Puts the form into the same state a successful find leaves it in: buttons set, record
        // shown, auto-find marked done, focus on the first field.
        owner->SetButtons(form, 1);
        owner->SetEditState(form, EditFormState::kShowing);
        owner->SetAutoFindDone(true);
        owner->FocusFirstField();
      }
    }
  }
  // The result is 1 only when a row was selected.
  CloseWindow(hwnd, chosen ? 1 : 0);
  return 1;
}

// Add opens a blank record of the listed entity in mode 0, while Edit opens a copy of the selected
// record in mode 1.
void TFindDlg::OnAdd(HWND hwnd) { OpenForm(hwnd, std::make_unique<TDBRecord>(ListEntity()), 0, -1); }

void TFindDlg::OnEdit(HWND hwnd) {
  std::unique_ptr<TDBRecord> record = CopyOfSelected();
  if (record) OpenForm(hwnd, std::move(record), 1, -1);
}

HWND OpenFindWindow(HWND form, TDBRecord* example, std::unique_ptr<TDBRecList> list) {
  // Without an example record there is nothing to list, so no window is opened and 0 is returned.
  if (!example) return 0;
  RegisterListWindowResources();
  auto* window = NewDialogObject<TFindDlg>(example, std::move(list));
  return CreateDlgFromResource(window, GlobalSettings().DialogName(NamedDialog::Find).c_str(), form, -1);
}

}  // namespace varo
