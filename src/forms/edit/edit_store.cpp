// Storing the form's record: changed keys, prompts, cascades, conflicts with other users, and the
// transaction every write of the flow runs in when the model asks for transactions.
#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_dlg.h"
#include "forms/edit/edit_transaction.h"
#include "forms/templates/attribute_layout.h"
#include "records/record.h"
#include "records/record_error.h"
#include "sys/text_compare.h"
#include "win/win.h"

namespace varo {

std::unique_ptr<EditTransaction> TEditDlg::BeginTransaction() {
  if (!GlobalModel().useTransactions) return nullptr;
  return BeginTransactionFor(*record_);
}

std::unique_ptr<EditTransaction> TEditDlg::BeginTransactionFor(TDBRecord& record) {
  auto t = std::make_unique<EditTransaction>();
  if (!t->Begin()) {
    RecordErrorText().Set(recerr::kSqlExecution, "Could not start a transaction");
    return nullptr;
  }
  t->Hold(record, GlobalSettings().useForUpdateClause);
  return t;
}

namespace {

constexpr unsigned kDefButton3 = 0x200;  // Cancel, the third button, is the default
constexpr const char* kKeysChanged =
    "You have changed the record's key fields.\nDo you wish to insert a new record (YES) or instead "
    "replace the current one (NO)?";
constexpr const char* kCascadeAfterKeyChange =
    "Related record(s) have been found.\n\nDo you wish to update these as well (i.e. cascade update)?";
constexpr const char* kCascade =
    "Related record(s) have been found.\nDo you wish to update these as well (i.e. cascade)?";
constexpr const char* kConflict =
    "Record has been changed by another user.\n\nOverwrite the other user's changes (YES) or reload "
    "the record and lose your changes (NO)?";

// True when a field the user can edit differs from what was read (calculated values, which the
// form recomputes, are no alteration).
bool AlteredByUser(TDBRecord& record) {
  const Entity& e = *record.GetEntity();
  for (size_t i = 0; i < e.attributes.size(); ++i) {
    const Attribute& a = e.attributes[i];
    if (a.calculated || a.shadow) continue;
    if (!sys::EqualsNoCase(record.Value(static_cast<int>(i)), record.SavedValue(static_cast<int>(i)))) return true;
  }
  return false;
}

}  // namespace

void TEditDlg::OnStore() { (void)StoreRecord(); }

bool TEditDlg::StoreRecord() {
  SetMessage("");
  if (!ReadRecord()) return false;
  const Preferences& prefs = UserPreferences();
  bool insert = false;
  const bool keyChanged = record_->KeyChanged() != 0;
  if (keyChanged) {
    const KeysChangedMode keysChanged = KeysChangedOf(prefs);
    switch (keysChanged) {
      case KeysChangedMode::kInsert: insert = true; break;
      case KeysChangedMode::kUpdate: insert = false; break;
      case KeysChangedMode::kAskInsert:
      case KeysChangedMode::kAskUpdate: {
        unsigned flags = mb::kYesNoCancel | mb::kIconQuestion;
        if (keysChanged == KeysChangedMode::kAskUpdate) flags |= mb::kDefButton2;
        const int answer = Ask(kKeysChanged, flags);
        if (answer != mb::kIdYes && answer != mb::kIdNo) return false;
        insert = answer == mb::kIdYes;
      }
    }
  } else if (RecordExists()) {
    if (prefs.promptBeforeUpdate) {
      const bool altered = AlteredByUser(*record_);
      const int answer = altered ? Ask("Record has changed. Update it?", mb::kYesNo | mb::kIconQuestion)
                                 : Ask("You have not altered the record. Do you still wish to update it?",
                                       mb::kYesNo | mb::kIconQuestion | mb::kDefButton2);
      if (answer != mb::kIdYes) return false;
    }
  } else {
    insert = true;
  }

  // The record as the form read it: what it goes back to when the transaction is rolled back.
  const TDBRecord before(*record_);
  bool cascade = false;
  for (;;) {
    std::unique_ptr<EditTransaction> tx = BeginTransaction();
    if (GlobalModel().useTransactions && !tx) {
      SetMessage(RecordErrorText().text());
      return false;
    }
    const bool ok = insert ? record_->Insert(true) : record_->Update(cascade, true);
    if (ok && (!tx || tx->Commit())) break;
    const int code = record_->ErrorCode();
    const std::string error = RecordErrorText().text();
    if (tx) tx->Rollback();
    record_->CopyFrom(before);
    if (!insert && !cascade && code == recerr::kRelatedFound && prefs.allowCascadedUpdates) {
      const int answer = Ask(keyChanged ? kCascadeAfterKeyChange : kCascade,
                             mb::kYesNo | mb::kIconQuestion | mb::kDefButton2);
      if (answer != mb::kIdYes) {
        SetMessage(error);
        return false;
      }
      cascade = true;
      continue;
    }
    if (!insert && code == recerr::kChangedByOther) {
      const int answer = Ask(kConflict, mb::kYesNoCancel | mb::kIconExclamation | kDefButton3);
      if (answer == mb::kIdYes) {
        // Store over the other user's row: what it holds now becomes what the form was loaded with.
        TDBRecord current(*record_);
        if (!current.Reload()) {
          SetMessage(RecordErrorText().text());
          return false;
        }
        for (size_t i = 0; i < entity_->attributes.size(); ++i)
          if (!entity_->attributes[i].shadow) record_->SetValue(static_cast<int>(i), current.SavedValue(static_cast<int>(i)));
        continue;
      }
      if (answer == mb::kIdNo) {
        record_->Clear();
        TDBRecord fresh(before);
        if (fresh.Reload()) record_->CopyFrom(fresh);
        else record_->CopyFrom(before);
        RecalculateForForm(*record_);
        ShowRecord();
        RefreshListCounts();
        SetEditState(hwnd_, EditFormState::kShowing);
        NoteShownValues();
        return false;
      }
      return false;  // Cancel: the form stays as it is
    }
    SetMessage(error);
    return false;
  }

  const ModelOption* reset = FindOption(GlobalModel(), "RESET:" + entity_->name);
  if (reset && !reset->value.empty() && reset->value[0] == 'y' && !GlobalSettings().disableResetAfterStore)
    LoadRecord(0);
  ApplyPresets();
  AfterStoreOrDelete("Record successfully stored");
  return true;
}

// What a successful store or delete ends with: the record shown, other windows told, the form
// blank for the next record, and Auto_Close.
void TEditDlg::AfterStoreOrDelete(const char* message) {
  RecalculateForForm(*record_);
  ShowRecord();
  RefreshListCounts();
  NotifyOthers();
  if (!hwnd_) return;
  SetEditState(hwnd_, EditFormState::kBlank);
  FocusFirstField();
  autoFindDone_ = false;
  NoteShownValues();
  SetMessage(message);
  const AutoCloseMode autoClose = AutoCloseOf(UserPreferences());
  const bool fromList = WindowManager().OwnerOf(hwnd_) != MainWindow();
  if (autoClose == AutoCloseMode::kAlways || (autoClose == AutoCloseMode::kFromList && fromList))
    win::DestroyWindow(hwnd_);
}

}  // namespace varo
