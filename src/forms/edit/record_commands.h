// The edit form's record commands without its window: first / previous / next / last (in the
// database or through the list the form was opened from), store, find, delete and reset. They work
// on the form's TDBRecord and the opener's list and position, and reach the window only through
// RecordCommandView, which the form (TEditDlg) implements and the tests replace with a stand-in.
// The texts, the questions with their buttons and defaults, and the order of the database work
// and its transactions are those of the form; docs/forms.md ("The edit form") has the decisions.
#pragma once

#include <memory>
#include <string>

#include "forms/windows/edit_form_state.h"
#include "records/record.h"

namespace varo {

class TDBRecList;

// What the record commands ask of the form that shows the record.
class RecordCommandView {
 public:
  virtual ~RecordCommandView() = default;

  // Moves what the controls hold into the record; false when a value is refused (the form has
  // said why, and the command stops).
  [[nodiscard]] virtual bool ReadRecord() = 0;
  // Shows the record: its calculated fields recomputed, the controls filled, the list counts
  // brought up to date.
  virtual void ShowRecordWithCounts() = 0;
  virtual void SetState(EditFormState state) = 0;
  // The values shown now are the unedited ones (closing asks about edits made after this).
  virtual void NoteShownValues() = 0;
  // Auto-find stays off once a record was found.
  virtual void SetAutoFindDone(bool done) = 0;
  // The message line.
  virtual void SetMessage(const std::string& text) = 0;
  // A question in a message box captioned with the entity (flags: mb::...); the button pressed.
  virtual int Ask(const std::string& text, unsigned flags) const = 0;
  // A message box with a caption of its own, for a failure the user must acknowledge.
  virtual void Alert(const std::string& text, const std::string& caption, unsigned flags) = 0;
  virtual void FocusFirstField() = 0;
  // The other windows that show records of the entity read them again (they may close the form).
  virtual void NotifyOthers() = 0;
  // False once the form's window is gone (after NotifyOthers, KeepAlive or CloseForm).
  virtual bool IsOpen() const = 0;
  // A new record: the record cleared but for the fields kept on reset and the tie to the opener.
  virtual void ClearRecord() = 0;
  // The choice fields of a new record take their defaults (the form remembers which did).
  virtual void ApplyPresets() = 0;
  // The record to search by example with (without defaults the user left untouched).
  virtual std::unique_ptr<TDBRecord> SearchProbe() const = 0;
  // Reading on in the opener's list: on, the form shows it is busy and cannot be cancelled; off,
  // it takes input again and the list's displays show the rows read.
  virtual void SetFetching(bool fetching) = 0;
  // Between pages of that reading: the list's displays follow and the interface runs pending
  // input; false when the form was closed meanwhile.
  virtual bool KeepAlive() = 0;
  // The opener's list marks the record at `position`, which the form now shows.
  virtual void MarkOpenerPosition(int position) = 0;
  // Opens the list of found records over the form; false when it could not be opened.
  [[nodiscard]] virtual bool OpenFoundList(std::unique_ptr<TDBRecList> list) = 0;
  // The form belongs to another window than the main one (opened from a list).
  virtual bool OpenedFromList() const = 0;
  // Closes the form (Auto_Close after a store or delete).
  virtual void CloseForm() = 0;
};

class RecordCommands {
 public:
  // `record` and `view` are borrowed for the commands' life; `openerList` (may be null) is the
  // list the form was opened from and `openerPosition` the record of it shown (-1: none yet).
  RecordCommands(TDBRecord& record, RecordCommandView& view, TDBRecList* openerList = nullptr, int openerPosition = -1);

  // First / previous / next / last: in the opener's list when there is one, else in the table.
  // At an end the record stays and the message line says so.
  void Navigate(NavigateMode move);
  // The "&Save" flow; true when the record was stored (false: declined, cancelled or failed, the
  // form's record as it was read with the user's edits kept, or reloaded when the user chose to
  // lose them in a conflict).
  [[nodiscard]] bool Store();
  // Find by example: one record found is shown, several open the list of found records.
  void Find();
  // Deletes the record (after the question when the preferences ask for it); a refused delete
  // leaves the record and the database as they were and says why.
  void Delete();
  // The form blank for a new record.
  void Reset();

  TDBRecList* OpenerList() const { return openerList_; }
  int OpenerPosition() const { return openerPosition_; }

 private:
  // Reads the opener's list on until `position` exists (-1: to its end) or no rows are pending;
  // false when the form was closed meanwhile.
  [[nodiscard]] bool FetchListUntil(int position);
  // A store or delete that succeeded: the record shown, other windows told, the form blank for
  // the next record, and Auto_Close.
  void AfterStoreOrDelete(const char* message);

  TDBRecord& record_;
  Entity& entity_;
  RecordCommandView& view_;
  TDBRecList* openerList_;
  int openerPosition_;
};

}  // namespace varo
