// What the view, lookup and find windows ask of the edit form that opened them, and how they open
// edit forms of their own. The edit form implements TRecordForm (its operations of the same names) and
// installs the opener at start-up; tests install stand-ins.
#pragma once

#include <functional>
#include <memory>

#include "forms/windows/edit_form_state.h"
#include "win/types.h"

namespace varo {

class TDBRecord;
class TDBRecList;
struct Relationship;

class TRecordForm {
 public:
  virtual ~TRecordForm() = default;
  virtual TDBRecord* GetRecord() = 0;
  virtual const Relationship* GetOpenerRelationship() = 0;
  // The form's record takes a copy of `record`, recalculates and is shown.
  virtual void ShowRecordFrom(TDBRecord* record) = 0;
  // Shows the record in the form's controls again (and the counts of its lists when asked).
  virtual void Redisplay(win::HWND window, bool refreshLists) = 0;
  virtual void FocusFirstField() = 0;
  virtual void SetButtons(win::HWND window, int mode) = 0;
  virtual void SetEditState(win::HWND window, EditFormState state) = 0;
  virtual void NotifyOthers() = 0;
  // Moves what the form's controls hold into its record (false when a value is refused; the form
  // has said why).
  [[nodiscard]] virtual bool ReadRecord() = 0;
  // Auto-find stays off once a record was found (by auto-find, "&Find" or the find window).
  virtual void SetAutoFindDone(bool done) = 0;
};

// The edit form of a window: its slot's object when that is an edit form, else null.
TRecordForm* RecordFormOf(win::HWND window);

// Opens an edit form on `record` (the form takes it), modeless, with its opener (relationship,
// record and list, each may be null; the record's position in that list, -1 when none) and
// opening mode (0 add, 1 edit).
struct OpenRecordFormArgs {
  std::unique_ptr<TDBRecord> record;
  const Relationship* openerRelationship = nullptr;
  TDBRecord* openerRecord = nullptr;
  TDBRecList* openerList = nullptr;
  int openerPosition = -1;
  int mode = 0;
  win::HWND parent = 0;
};
using RecordFormOpener = std::function<win::HWND(OpenRecordFormArgs args)>;
// The opener in use (empty until the edit forms install theirs).
RecordFormOpener& RecordFormOpenerHook();
// Opens through the hook; 0 when none is installed or the form did not open.
win::HWND OpenRecordForm(OpenRecordFormArgs args);

}  // namespace varo
