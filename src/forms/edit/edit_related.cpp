// The relationship buttons of the form: list add / edit / delete, view, lookup, to-one, and the
// side buttons of fields: expand and browse.
#include <cstring>

#include "config/preferences.h"
#include "config/ui_hooks.h"
#include "forms/edit/edit_dlg.h"
#include "forms/edit/edit_transaction.h"
#include "forms/lists/list_columns.h"
#include "forms/lists/typed_list_boxes.h"
#include "forms/templates/attribute_layout.h"
#include "forms/windows/expand_dlg.h"
#include "forms/windows/lookup_dlg.h"
#include "forms/windows/view_dlg.h"
#include "records/record.h"
#include "records/record_error.h"
#include "records/record_list.h"
#include "win/common_dialogs.h"
#include "win/win.h"
#include "forms/dialogs/file_choice.h"

namespace varo {
namespace {
// The prompt shown when the list add, list edit and view buttons are pressed before the main
// record exists, since related rows need its key values.
constexpr const char* kFindMainFirst = "You have not yet found/stored the main record.\nYou should do this first.";
}  // namespace

// Links a fresh related record to the main record. For each attribute of the related entity that
// is a foreign key through the reverse of relationship `r`, it copies the main record's current
// value of the referenced primary attribute. Without a reverse relationship nothing is copied and
// the record starts blank.
void TEditDlg::PrepareNewRelated(int r, TDBRecord& related) {
  const Relationship& rel = entity_->relationships[static_cast<size_t>(r)];
  Entity& other = *related.GetEntity();
  for (size_t k = 0; k < other.attributes.size(); ++k) {
    const Attribute& fa = other.attributes[k];
    if (!rel.reverse || fa.foreignRelationship != rel.reverse || !fa.primaryAttribute) continue;
    related.SetNewValue(static_cast<int>(k), record_->CurrentOf(*fa.primaryAttribute));
  }
}

void TEditDlg::OnListAdd(int r) {
  SetMessage("");
  if (!RecordExists()) {
    Ask(kFindMainFirst, mb::kOk | mb::kIconExclamation);
    return;
  }
  const Relationship& rel = entity_->relationships[static_cast<size_t>(r)];
  // The new record is of the relationship's foreign entity. Mode 0 opens it as a new record;
  // elsewhere in this file mode 1 opens an existing one.
  auto related = std::make_unique<TDBRecord>(*rel.foreignEntity);
  PrepareNewRelated(r, *related);
  OpenEditForm(std::move(related), &rel, record_.get(), lists_->List(r), 0, hwnd_);
}

void TEditDlg::OnListEdit(int r) {
  SetMessage("");
  if (!RecordExists()) {
    Ask(kFindMainFirst, mb::kOk | mb::kIconExclamation);
    return;
  }
  const Relationship& rel = entity_->relationships[static_cast<size_t>(r)];
  // A missing list box or no selection makes Edit behave as Add, further down.
  TViewRecListBox* box = lists_->Box(r);
  TDBRecord* selected = box ? box->SelectedRecord() : nullptr;
  if (selected) {
    // The edit form gets its own copy of the selected row, plus the row's index in the list.
    OpenEditForm(std::make_unique<TDBRecord>(*selected), &rel, record_.get(), lists_->List(r), 1, hwnd_,
                 box->SelectedIndex());
    return;
  }
  auto related = std::make_unique<TDBRecord>(*rel.foreignEntity);
  PrepareNewRelated(r, *related);
  OpenEditForm(std::move(related), &rel, record_.get(), lists_->List(r), 0, hwnd_);
}

void TEditDlg::OnListDelete(int r) {
  SetMessage("");
  TViewRecListBox* box = lists_->Box(r);
  TDBRecord* selected = box ? box->SelectedRecord() : nullptr;
  if (!selected) return;
  if (UserPreferences().promptBeforeDelete &&
      Ask("Do you wish to delete this record?", mb::kYesNo | mb::kIconQuestion | mb::kDefButton2) != mb::kIdYes)
    return;
  // Always within a transaction: the row and whatever its delete causes go together or not at all.
  TDBRecord victim(*selected);
  std::unique_ptr<EditTransaction> tx = StartEditTransaction(victim);
  // A null `tx` means the transaction could not start. Its error text is already set, so the
  // failure path below reports it.
  bool ok = tx && victim.Delete(false);
  if (ok) ok = tx->Commit();
  if (!ok) {
    // The error text is read before the rollback, so the message shows the failure that caused it.
    const std::string error = RecordErrorText().text();
    if (tx) tx->Rollback();
    ShowMessageBox(error, "Deletion failed", mb::kOk | mb::kIconExclamation);
  }
  // Ends the transaction, rolling back anything uncommitted, before the refresh reloads the lists.
  tx.reset();
  OnRefresh();
}

void TEditDlg::OnView(int r) {
  SetMessage("");
  if (!RecordExists()) {
    Ask(kFindMainFirst, mb::kOk | mb::kIconExclamation);
    return;
  }
  const Relationship& rel = entity_->relationships[static_cast<size_t>(r)];
  // A relationship through a `withEntity` lists that entity's rows; otherwise the foreign
  // entity's.
  Entity* listEntity = rel.withEntity ? rel.withEntity : rel.foreignEntity;
  if (!listEntity) return;
  auto list = std::make_unique<TDBRecList>(*listEntity);
  if (!list->LoadRelated(rel.name, *record_)) {
    SetMessage(RecListErrorText().text());
    return;
  }
  // With this preference, zero related rows only set a message, exactly one opens it directly in
  // an edit form with no list, and two or more still go to the view window.
  if (UserPreferences().skipListBoxIfSingleView) {
    TDBRecord* first = list->RecordAt(0);
    if (!first) {
      SetMessage("Related record(s) not found");
      return;
    }
    if (!list->RecordAt(1)) {
      OpenEditForm(std::make_unique<TDBRecord>(*first), &rel, record_.get(), nullptr, 1, hwnd_);
      return;
    }
  }
  // The list is handed over to the view window here.
  if (!OpenViewWindow(hwnd_, &rel, record_.get(), std::move(list))) SetMessage("The list could not be opened");
}

void TEditDlg::OnLookup(int r) {
  SetMessage("");
  // The form's fields are read into the record first, so the lookup works from what is on screen.
  if (!ReadRecord()) return;
  OpenLookupWindow(hwnd_, entity_->relationships[static_cast<size_t>(r)], record_.get());
}

void TEditDlg::OnToOne(int r) {
  SetMessage("");
  if (!ReadRecord()) return;
  const Relationship& rel = entity_->relationships[static_cast<size_t>(r)];
  // Only relationships through a `withEntity` have a to-one target; otherwise the button does
  // nothing.
  Entity* target = rel.withEntity;
  if (!target) return;
  auto related = std::make_unique<TDBRecord>(*target);
  // Builds the key of the referenced row. For each attribute of this form that is a foreign key
  // through `rel`, the target's primary attribute gets this record's current value.
  for (const Attribute& a : entity_->attributes) {
    if (a.foreignRelationship != &rel || !a.primaryAttribute) continue;
    related->SetNewValue(target->AttributeIndex(a.primaryAttribute), record_->CurrentOf(a));
  }
  int mode = 1;
  // A row found under that key opens for editing (mode 1). If none is found, the record is cleared
  // and opened as new (mode 0).
  if (!related->Reload()) {
    related->Clear();
    mode = 0;
  }
  OpenEditForm(std::move(related), &rel, record_.get(), nullptr, mode, hwnd_);
}

void TEditDlg::OnExpand(int i) {
  SetMessage("");
  // Both field buttons act on the attribute's value control, and do nothing if it is not present.
  win::HWND control = AttributeControl(i, formid::kValue);
  if (!control) return;
  OpenExpandWindow(hwnd_, control, entity_->attributes[static_cast<size_t>(i)]);
}

void TEditDlg::OnBrowse(int i) {
  using namespace win;
  SetMessage("");
  win::HWND control = AttributeControl(i, formid::kValue);
  if (!control) return;
  FileQuestion q;
  q.title = "Select a file";
  q.filter = "All Files(*.*)|*.*||";
  // The dialog starts from the path already in the field.
  q.initial = ControlText(control);
  q.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  // The path is kept as chosen: file names are case-sensitive here.
  if (const auto chosen = AskFileName(hwnd_, q)) SetWindowTextA(control, chosen->c_str());
}

}  // namespace varo
