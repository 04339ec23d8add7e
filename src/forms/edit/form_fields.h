// FormFields: the edit form's fields, that is, its controls <-> record mapping. It prepares the value
// controls (limits, drop-list entries, foreign keys the opener fixes), shows the record's values in
// them and reads edits back as the record's new values, gives a new record the defaults its choice
// fields show, tells whether the user changed a field since the record was shown, and colours the
// field controls and labels. It holds no window of its own: it finds the controls through the
// form (FormControlAccess), so the form's pages and their lifetimes stay the form's business.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/model.h"
#include "win/types.h"

namespace varo {

class TDBRecord;

// How the form's parts find its controls.
class FormControlAccess {
 public:
  // The control `id` on `page` (the form window's own when the form has no pages); 0 when there is
  // none, or the form has no window.
  virtual win::HWND Control(int page, int id) const = 0;
  // True when the form's pages are all live at once (a tab container), so that showing or reading
  // the form covers every attribute, whatever page is asked for.
  virtual bool Paged() const = 0;
  virtual bool HasWindow() const = 0;

 protected:
  ~FormControlAccess() = default;
};

// The control of attribute i (id idBase + i, on its page) and of relationship r (id idBase + r,
// on the page of its placement); 0 when there is none.
win::HWND AttributeControlOf(const FormControlAccess& form, const Entity& entity, int i, int idBase);
win::HWND RelationshipControlOf(const FormControlAccess& form, const Entity& entity, int r, int idBase);

class FormFields {
 public:
  FormFields(const Entity& entity, TDBRecord& record, const FormControlAccess& form);

  // ---- Values
  // Text limits, the drop-lists' entries and the blank entry of a nullable one; a foreign key the
  // opener's relationship `fixedBy` ties to the opener is disabled with its lookup or to-one button.
  void Prepare(const Relationship* fixedBy);
  // The record's values into the controls of `page` (every page when the form is paged). The
  // controls' change notices meanwhile are no edits (Showing).
  void Show(int page);
  bool Showing() const { return showing_; }
  // The controls of `page` (every page when paged) into the record's new values.
  void Read(int page);
  // The record value a combo box holds now (as Read writes it).
  std::string ComboValue(const Attribute& a, win::HWND combo) const;

  // ---- Presets and unsaved edits
  // A new record's check boxes, radio groups and drop-lists take their default (or the first
  // choice, when they may not be empty): what they show is what a store writes.
  void ApplyPresets();
  // True when the record holds values read from the database (found, walked to or stored).
  bool RecordLoaded() const;
  // The fields as the form shows them (what a read would write); a field that is not read holds a
  // mark of its own.
  std::vector<std::string> Values() const;
  // Notes the values shown now (a record loaded, shown blank or stored); Changed tells whether the
  // user changed any field since.
  void NoteShown();
  bool Changed() const;
  // The record to search by example with: the record without the choice fields of a new record
  // that still show the default they were given (a default shown is no criterion the user chose).
  std::unique_ptr<TDBRecord> SearchProbe() const;

  // ---- Colours (WM_CTLCOLOR*)
  // The brush of the form's background: the entity's colour, else the user's window background.
  win::HBRUSH BackgroundBrush() const;
  // An edit control or combo box: its attribute's colours, the mandatory-field colour; 0 leaves
  // the system's colours.
  win::INT_PTR EditColour(win::HDC dc, win::HWND control) const;
  // A label, a value shown as static text, a check box or radio button, on `background`.
  win::INT_PTR StaticColour(win::HDC dc, win::HWND control, win::HBRUSH background) const;

 private:
  // The value a read would write into attribute i; false when it writes none (a hidden, shadow or
  // calculated field, a control the form lacks, a radio group with no button chosen).
  bool ReadValue(int i, std::string& out) const;
  win::HWND AttributeControl(int i, int idBase) const { return AttributeControlOf(form_, entity_, i, idBase); }

  const Entity& entity_;
  TDBRecord& record_;
  const FormControlAccess& form_;
  std::vector<std::string> shown_;  // Values when the record was last loaded, shown blank or stored
  std::vector<bool> defaulted_;     // the choice fields a new record took its default in
  bool showing_ = false;            // controls are being filled: their change notices are no edits
};

}  // namespace varo
