// The edit form's record commands (see record_commands.h).
//
// Sections: navigate, store, find, delete and reset.
#include "forms/edit/record_commands.h"

#include <cstdlib>

#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/edit/edit_transaction.h"
#include "forms/lists/list_columns.h"
#include "model/model.h"
#include "records/record_error.h"
#include "records/record_list.h"
#include "sys/text_compare.h"

namespace varo {

// entity_ is taken from the record, which must have an entity. openerList may be null, in which
// case Navigate walks the table itself; a negative position is treated as no current row in the
// list.
RecordCommands::RecordCommands(TDBRecord& record, RecordCommandView& view, TDBRecList* openerList, int openerPosition)
    : record_(record),
      entity_(*record.GetEntity()),
      view_(view),
      openerList_(openerList),
      openerPosition_(openerPosition) {}

// ---- Navigate --------------------------------------------------------------------------------

bool RecordCommands::FetchListUntil(int position) {
  // Rows are fetched one at a time, and every 16 rows the view gets a chance to keep the window
  // responsive and to report that the form was closed.
  constexpr int kPage = 16;
  view_.SetFetching(true);
  int sincePump = 0;
  bool open = true;
  // A negative position fetches every pending row; otherwise fetching stops once the row at that
  // position exists, e.g. position 5 stops at six rows.
  while (openerList_->RowsPending() && (position < 0 || openerList_->RecordCount() <= position)) {
    // Asking for the row just past the current count fetches it; a failed fetch ends the loop
    // without setting a message here.
    if (!openerList_->RecordAt(openerList_->RecordCount())) break;
    if (++sincePump == kPage) {
      sincePump = 0;
      if (!view_.KeepAlive()) {  // the form (and with it perhaps the opener) was closed
        open = false;
        break;
      }
    }
  }
  view_.SetFetching(false);
  // The result is false when the form was closed during or after the fetch; every caller then
  // returns at once.
  return open && view_.IsOpen();
}

void RecordCommands::Navigate(NavigateMode move) {
  view_.SetMessage("");
  // The form's controls are read into the record first, and a failed read cancels the move.
  if (!view_.ReadRecord()) return;
  if (!openerList_) {
    if (!record_.Navigate(move)) {
      // A missing record, or no error code at all, means the walk ran past the table's end and
      // gets a plain message; any other error shows the record engine's text.
      if (record_.ErrorCode() == recerr::kRecordMissing || record_.ErrorCode() == 0) {
        view_.SetMessage(move == kNavigateFirst  ? "Unable to find first record"
                         : move == kNavigateLast ? "Unable to find last record"
                                                 : "No more records in this direction");
      } else {
        view_.SetMessage(RecordErrorText().text());
      }
      return;
    }
  } else {
    // An empty list with rows still pending fetches its first row before the list is judged empty.
    if (openerList_->RecordCount() == 0 && openerList_->RowsPending() && !FetchListUntil(0)) return;
    if (openerList_->RecordCount() == 0) {
      view_.SetMessage("There are no records in the list");
      return;
    }
    int position = openerPosition_;
    const char* kNoMore = "No more records in the list in this direction";
    switch (move) {
      case kNavigateFirst: position = 0; break;
      case kNavigatePrevious:
        if (position == 0) return view_.SetMessage(kNoMore);
        // With no current row, Previous goes to the first row; from row 0 it stops with a message.
        position = position < 0 ? 0 : position - 1;
        break;
      case kNavigateNext:
        if (position < 0) {
          position = 0;
          break;
        }
        // Next past the last loaded row fetches one more row before giving up, so a partly fetched
        // list can still be walked to its end.
        if (position + 1 >= openerList_->RecordCount() && openerList_->RowsPending() && !FetchListUntil(position + 1))
          return;
        if (position + 1 >= openerList_->RecordCount()) return view_.SetMessage(kNoMore);
        ++position;
        break;
      case kNavigateLast:
        // Last fetches every pending row, so the position it lands on is the true last row.
        if (openerList_->RowsPending() && !FetchListUntil(-1)) return;
        position = openerList_->RecordCount() - 1;
        break;
    }
    TDBRecord* chosen = openerList_->RecordAt(position);
    if (!chosen) {
      view_.SetMessage(RecListErrorText().text());
      return;
    }
    // The chosen row is copied into the form's record, and the position is remembered here and
    // marked in the opener.
    record_.CopyFrom(*chosen);
    openerPosition_ = position;
    view_.MarkOpenerPosition(position);
  }
  view_.ShowRecordWithCounts();
  view_.SetState(EditFormState::kShowing);
  // The snapshot is taken after showing, so navigating never counts as an unsaved edit.
  view_.NoteShownValues();
}

// ---- Store -----------------------------------------------------------------------------------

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

// The transaction of a store or delete when the model asks for transactions (null otherwise, and
// null with the record engine's error set when one could not be started).
std::unique_ptr<EditTransaction> BeginTransaction(TDBRecord& record) {
  if (!GlobalModel().useTransactions) return nullptr;
  return StartEditTransaction(record);
}

}  // namespace

bool RecordCommands::Store() {
  view_.SetMessage("");
  if (!view_.ReadRecord()) return false;
  const Preferences& prefs = UserPreferences();
  bool insert = false;
  // When key fields changed, the user's preference decides between inserting a new row and
  // replacing the current one. The two asking modes differ only in the default button, which is No
  // (replace) for kAskUpdate, and Cancel aborts the store.
  const bool keyChanged = record_.KeyChanged() != 0;
  if (keyChanged) {
    const KeysChangedMode keysChanged = KeysChangedOf(prefs);
    switch (keysChanged) {
      case KeysChangedMode::kInsert: insert = true; break;
      case KeysChangedMode::kUpdate: insert = false; break;
      case KeysChangedMode::kAskInsert:
      case KeysChangedMode::kAskUpdate: {
        unsigned flags = mb::kYesNoCancel | mb::kIconQuestion;
        if (keysChanged == KeysChangedMode::kAskUpdate) flags |= mb::kDefButton2;
        const int answer = view_.Ask(kKeysChanged, flags);
        if (answer != mb::kIdYes && answer != mb::kIdNo) return false;
        insert = answer == mb::kIdYes;
      }
    }
  } else if (record_.ExistsByKey() == 1) {
    if (prefs.promptBeforeUpdate) {
      const bool altered = AlteredByUser(record_);
      const int answer = altered ? view_.Ask("Record has changed. Update it?", mb::kYesNo | mb::kIconQuestion)
                                 : view_.Ask("You have not altered the record. Do you still wish to update it?",
                                             mb::kYesNo | mb::kIconQuestion | mb::kDefButton2);
      if (answer != mb::kIdYes) return false;
    }
  } else {
    insert = true;
  }

  // The record as the form read it: what it goes back to when the transaction is rolled back.
  const TDBRecord before(record_);
  bool cascade = false;
  for (;;) {
    // Each attempt runs in its own transaction; when the model uses transactions and none could be
    // started, the store stops with the engine's error.
    std::unique_ptr<EditTransaction> tx = BeginTransaction(record_);
    if (GlobalModel().useTransactions && !tx) {
      view_.SetMessage(RecordErrorText().text());
      return false;
    }
    const bool ok = insert ? record_.Insert(true) : record_.Update(cascade, true);
    // Success needs both the store itself and, when a transaction exists, its commit.
    if (ok && (!tx || tx->Commit())) break;
    // The error is captured first; then the transaction is rolled back and the record restored as
    // the form read it, so each retry starts from the same values.
    const int code = record_.ErrorCode();
    const std::string error = RecordErrorText().text();
    if (tx) tx->Rollback();
    record_.CopyFrom(before);
    // A related-row failure on an update offers one retry with cascading. cascade is then true, so
    // a second such failure falls through to the error message.
    if (!insert && !cascade && code == recerr::kRelatedFound && prefs.allowCascadedUpdates) {
      const int answer =
          view_.Ask(keyChanged ? kCascadeAfterKeyChange : kCascade, mb::kYesNo | mb::kIconQuestion | mb::kDefButton2);
      if (answer != mb::kIdYes) {
        view_.SetMessage(error);
        return false;
      }
      cascade = true;
      continue;
    }
    if (!insert && code == recerr::kChangedByOther) {
      // On an update conflict, Yes takes the row as it is now for the baseline and retries, No
      // drops the form's values for a freshly reloaded row, and Cancel keeps everything.
      const int answer = view_.Ask(kConflict, mb::kYesNoCancel | mb::kIconExclamation | kDefButton3);
      if (answer == mb::kIdYes) {
        // Store over the other user's row: what it holds now becomes what the form was loaded with.
        TDBRecord current(record_);
        if (!current.Reload()) {
          view_.SetMessage(RecordErrorText().text());
          return false;
        }
        // Shadow attributes are left out, and the loop then repeats the update with the same
        // insert and cascade choices.
        for (size_t i = 0; i < entity_.attributes.size(); ++i)
          if (!entity_.attributes[i].shadow)
            record_.SetValue(static_cast<int>(i), current.SavedValue(static_cast<int>(i)));
        continue;
      }
      if (answer == mb::kIdNo) {
        record_.Clear();
        // The reload works on a copy of the record as read, and if the reload fails the form shows
        // that copy instead.
        TDBRecord fresh(before);
        if (fresh.Reload())
          record_.CopyFrom(fresh);
        else
          record_.CopyFrom(before);
        view_.ShowRecordWithCounts();
        view_.SetState(EditFormState::kShowing);
        view_.NoteShownValues();
        return false;
      }
      return false;  // Cancel: the form stays as it is
    }
    view_.SetMessage(error);
    return false;
  }

  const ModelOption* reset = FindOption(GlobalModel(), "RESET:" + entity_.name);
  // A model option "RESET:<entity>" whose value begins with 'y' clears the form after a store,
  // unless the settings disable it; presets are applied either way.
  if (reset && !reset->value.empty() && reset->value[0] == 'y' && !GlobalSettings().disableResetAfterStore)
    view_.ClearRecord();
  view_.ApplyPresets();
  AfterStoreOrDelete("Record successfully stored");
  return true;
}

void RecordCommands::AfterStoreOrDelete(const char* message) {
  view_.ShowRecordWithCounts();
  // Other windows are told of the change, which may close this form, so nothing more touches the
  // view once it is closed.
  view_.NotifyOthers();
  if (!view_.IsOpen()) return;
  // The form enters the blank state even if it still shows the stored record, and the snapshot
  // taken below makes it count as unchanged.
  view_.SetState(EditFormState::kBlank);
  view_.FocusFirstField();
  view_.SetAutoFindDone(false);
  view_.NoteShownValues();
  view_.SetMessage(message);
  const AutoCloseMode autoClose = AutoCloseOf(UserPreferences());
  // kAlways closes the form after every store or delete; kFromList closes it only when the form
  // was opened from a list.
  if (autoClose == AutoCloseMode::kAlways || (autoClose == AutoCloseMode::kFromList && view_.OpenedFromList()))
    view_.CloseForm();
}

// ---- Find ------------------------------------------------------------------------------------

void RecordCommands::Find() {
  view_.SetMessage("");
  if (!view_.ReadRecord()) return;
  // The probe leaves out the untouched defaults of a new record, so presets alone never narrow the
  // search.
  const std::unique_ptr<TDBRecord> probe = view_.SearchProbe();
  bool anyFilled = false, anyIndexed = false;
  for (size_t i = 0; i < entity_.attributes.size(); ++i) {
    const Attribute& a = entity_.attributes[i];
    if (a.shadow || a.calculated || a.hidden) continue;
    const std::string& v = probe->Value(static_cast<int>(i));
    if (v.empty()) continue;
    // A not-null check box or code list always shows a value: only a deliberate choice counts
    // (the same rule the search applies).
    if ((a.typeCode == -7 || a.codeList) && a.notNull) {
      // Example: a not-null check box holding "0" is no criterion, while "1" is; for the type
      // codes 1 and 12, a code other than the first entry's code and text also counts.
      bool chosen = std::strtod(v.c_str(), nullptr) != 0;
      if (!chosen && a.codeList && !a.codeList->items.empty() && (a.typeCode == 1 || a.typeCode == 12))
        chosen = v != a.codeList->items.front().code && v != a.codeList->items.front().text;
      if (!chosen) continue;
    }
    anyFilled = true;
    // Key and foreign-key attributes count as indexed for the slow-search warning.
    if (a.key || a.foreignRelationship) anyIndexed = true;
  }
  const FindWarning warn = FindWarningOf(UserPreferences());
  const unsigned yesNo = mb::kYesNo | mb::kIconQuestion | mb::kDefButton2;
  // An empty probe triggers a warning unless the preference is kNever; the unindexed warning needs
  // kAlsoUnindexed.
  if (!anyFilled && warn != FindWarning::kNever &&
      view_.Ask("You have not filled out any fields, and the search will find every record in the table.\n"
                "Do you wish to continue?",
                yesNo) != mb::kIdYes)
    return;
  if (anyFilled && !anyIndexed && warn == FindWarning::kAlsoUnindexed &&
      view_.Ask("None of the filled out fields are indexed in the database, so the search could take a while.\n"
                "Do you wish to continue?",
                yesNo) != mb::kIdYes)
    return;
  auto list = std::make_unique<TDBRecList>(entity_);
  if (!list->Find(EntityOrderColumns(entity_), *probe)) {
    view_.SetMessage(RecListErrorText().text());
    return;
  }
  TDBRecord* first = list->RecordAt(0);
  if (!first) {
    view_.SetMessage(list->ErrorCode() ? RecListErrorText().text() : std::string("Record not found"));
    return;
  }
  // Asking for a second row tells whether the find returned exactly one row.
  const bool single = list->RecordAt(1) == nullptr;
  // A single hit is loaded straight into the form when the preference allows it, and the list is
  // then dropped.
  if (single && UserPreferences().skipListBoxIfSingleFind) {
    record_.CopyFrom(*first);
    view_.ShowRecordWithCounts();
    view_.SetState(EditFormState::kShowing);
    view_.SetAutoFindDone(true);
    view_.NoteShownValues();
    return;
  }
  // Otherwise ownership of the list passes to the view.
  if (!view_.OpenFoundList(std::move(list))) view_.SetMessage("The list of found records could not be opened");
}

// ---- Delete ----------------------------------------------------------------------------------

void RecordCommands::Delete() {
  view_.SetMessage("");
  // The confirmation comes before the controls are read, so a refused delete leaves the record as
  // it was.
  if (UserPreferences().promptBeforeDelete &&
      view_.Ask("Do you wish to delete this record?", mb::kYesNo | mb::kIconQuestion) != mb::kIdYes)
    return;
  if (!view_.ReadRecord()) return;
  const TDBRecord before(record_);
  std::unique_ptr<EditTransaction> tx = BeginTransaction(record_);
  if (GlobalModel().useTransactions && !tx) {
    view_.SetMessage(RecordErrorText().text());
    return;
  }
  const bool ok = record_.Delete(false);
  // A failed delete or a failed commit rolls back the transaction and restores the record as read;
  // a related-row failure also shows an alert before the error message.
  if (!ok || (tx && !tx->Commit())) {
    const int code = record_.ErrorCode();
    const std::string error = RecordErrorText().text();
    if (tx) tx->Rollback();
    record_.CopyFrom(before);
    if (code == recerr::kRelatedFound)
      view_.Alert(
          "Could not delete record!\n\nOther records exist in one or more related tables that "
          "reference this record.\n\nThey will need to be deleted and then you can try to delete again.",
          "Could not delete record", mb::kOk | mb::kIconStop);
    view_.SetMessage(error);
    return;
  }
  // The committed transaction is released before the form is cleared.
  tx.reset();
  view_.ClearRecord();
  view_.ApplyPresets();
  AfterStoreOrDelete("Record successfully deleted");
}

// ---- Reset -----------------------------------------------------------------------------------

void RecordCommands::Reset() {
  view_.SetMessage("");
  // The form is cleared without storing; presets then fill the choice fields, and the snapshot at
  // the end makes this blank form count as unchanged.
  view_.ClearRecord();
  view_.ApplyPresets();
  view_.ShowRecordWithCounts();
  view_.SetState(EditFormState::kBlank);
  view_.FocusFirstField();
  view_.SetAutoFindDone(false);
  view_.NoteShownValues();
}

}  // namespace varo
