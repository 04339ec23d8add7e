// Field events, auto-find and auto-recalculation, loading and resetting the record, focus.
#include <cctype>

#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/edit/edit_dlg.h"
#include "forms/edit/edit_values.h"
#include "forms/lists/list_columns.h"
#include "forms/templates/attribute_layout.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "sys/text_compare.h"
#include "values/storage_text.h"
#include "win/win.h"

namespace varo {

// The record's calculated attributes, recomputed from their expressions (nothing is stored: the
// parents are recalculated by the store itself).
void RecalculateForForm(TDBRecord& record) {
  Entity& e = *record.GetEntity();
  for (size_t i = 0; i < e.attributes.size(); ++i) {
    const Attribute& a = e.attributes[i];
    // Attributes are evaluated in table order; an expression that fails to evaluate leaves "?" as
    // the attribute's value instead of its previous one.
    if (!a.calculated || !a.defaultExpr) continue;
    const bool ok = record.Evaluate(*a.defaultExpr, a.typeCode, a.typeLength, a.typeScale);
    record.SetNewValue(static_cast<int>(i), ok ? std::string(ScratchResult()) : std::string("?"));
  }
}

// ---- Edit state ------------------------------------------------------------------------------

void TEditDlg::SetEditState(win::HWND, EditFormState state) {
  editState_ = state;
  // Re-applied on every state change, so the Save button follows whether the record now exists
  // after each load, find or store.
  ApplySaveRule();
}

// With "UPDATE:<entity>" = "n...", "&Save" is off while the record exists in the database, and on
// otherwise as far as the user's rights allow.
void TEditDlg::ApplySaveRule() {
  const ModelOption* opt = FindOption(GlobalModel(), "UPDATE:" + entity_->name);
  // Only an option value beginning with 'n' (such as "no") takes part; a missing, empty or other
  // option leaves the Save button as the rights set it.
  if (!opt || opt->value.empty() || opt->value[0] != 'n') return;
  if (win::HWND save = win::GetDlgItem(hwnd_, formid::kSave))
    win::EnableWindow(save, saveAllowed_ && !RecordExists() ? win::TRUE : win::FALSE);
}

// Any result of ExistsByKey other than 1 counts as the record not existing.
bool TEditDlg::RecordExists() { return record_->ExistsByKey() == 1; }

void TEditDlg::OnFieldChanged(int) {
  // Changes raised while the fields are being shown come from the form filling its own controls
  // and are not user edits.
  if (fields_->Showing()) return;
  // Only kBlank moves to kEdited; a form already showing a record keeps its state.
  if (editState_ == EditFormState::kBlank) SetEditState(hwnd_, EditFormState::kEdited);
}

void TEditDlg::OnFieldLeft(int i) {
  if (UserPreferences().autoRecalc) AutoRecalc(i);
}

void TEditDlg::AutoRecalc(int i) {
  if (i < 0 || i >= static_cast<int>(entity_->attributes.size())) return;
  const Attribute& a = entity_->attributes[static_cast<size_t>(i)];
  // Only attributes marked as recalculation triggers recompute; a key field is skipped while
  // auto-find is on.
  if (!a.recalcTrigger) return;
  if (a.key && UserPreferences().autoFind) return;
  // The controls are read first so the expressions see the user's edits; the recomputed values
  // then go back into the controls. The read's result is not checked.
  ReadRecord();
  RecalculateForForm(*record_);
  ShowRecord();
}

void TEditDlg::OnFieldEntered(int i) {
  if (i < 0 || i >= static_cast<int>(entity_->attributes.size())) return;
  const Attribute& a = entity_->attributes[static_cast<size_t>(i)];
  if (GlobalSettings().fieldHelp) SetStatusText("%s", a.helpText.c_str());
  // autoFindDone_ makes the search run at most once until it is cleared again.
  if (UserPreferences().autoFind && !autoFindDone_) AutoFind(i);
}

void TEditDlg::OnComboFocus(int i) {
  if (i < 0 || i >= static_cast<int>(entity_->attributes.size())) return;
  const Attribute& a = entity_->attributes[static_cast<size_t>(i)];
  if (GlobalSettings().fieldHelp) SetStatusText("%s: %s", a.label.c_str(), a.helpText.c_str());
  if (UserPreferences().autoFind && !autoFindDone_) AutoFind(i);
}

void TEditDlg::OnComboEditUpdate(int i) {
  using namespace win;
  if (i < 0 || i >= static_cast<int>(entity_->attributes.size())) return;
  const PictureFlags flags = ParsePictureFlags(entity_->attributes[static_cast<size_t>(i)].flags);
  // When both upper and lower are set, upper wins; for example "abC" becomes "ABC".
  if (!flags.upper && !flags.lower) return;
  win::HWND c = AttributeControl(i, formid::kValue);
  if (!c) return;
  const std::string text = ControlText(c);
  std::string cased = text;
  for (char& ch : cased)
    ch = static_cast<char>(flags.upper ? std::toupper(static_cast<unsigned char>(ch))
                                       : std::tolower(static_cast<unsigned char>(ch)));
  // Text already in the right case is left alone, so the control is not rewritten on every
  // keystroke.
  if (cased == text) return;
  // CB_GETEDITSEL returns the start in the low word and the end in the high word, the same layout
  // CB_SETEDITSEL takes, so the caret and selection survive the rewrite.
  const LRESULT sel = SendMessageA(c, CB_GETEDITSEL, 0, 0);
  SetWindowTextA(c, cased.c_str());
  SendMessageA(c, CB_SETEDITSEL, 0, sel);
}

void TEditDlg::OnComboSelChange(int i) {
  if (fields_->Showing() || i < 0 || i >= static_cast<int>(entity_->attributes.size())) return;
  const Attribute& a = entity_->attributes[static_cast<size_t>(i)];
  // Shadow and hidden attributes have no visible combo to take a value from.
  if (a.shadow || a.hidden) return;
  if (win::HWND c = AttributeControl(i, formid::kValue)) record_->SetNewValue(i, fields_->ComboValue(a, c));
  OnFieldChanged(i);
  ReadRecord();
  RecalculateForForm(*record_);
  ShowRecord();
  // The lists are refreshed and other windows told, because a new selection can change what the
  // related lists show.
  lists_->Refresh();
  NotifyOthers();
}

// ---- Auto-find -------------------------------------------------------------------------------

std::string TEditDlg::OrderColumns() const { return EntityOrderColumns(*entity_); }

std::unique_ptr<TDBRecList> TEditDlg::NewOrderedList() const { return std::make_unique<TDBRecList>(*entity_); }

void TEditDlg::AutoFind(int i) {
  if (i < 0 || i >= static_cast<int>(entity_->attributes.size())) return;
  const Attribute& a = entity_->attributes[static_cast<size_t>(i)];
  if (a.key) return;
  // It fires when the focus first leaves the key fields: not when an earlier non-key field of
  // the main page takes input.
  for (int k = 0; k < i; ++k) {
    const Attribute& e = entity_->attributes[static_cast<size_t>(k)];
    if (e.key || e.shadow || e.calculated || e.hidden || e.page != 0) continue;
    win::HWND c = AttributeControl(k, formid::kValue);
    if (c && (win::GetWindowLongA(c, win::GWL_STYLE) & win::WS_TABSTOP)) return;
  }
  SetMessage("");
  ReadRecord();
  std::unique_ptr<TDBRecList> list = NewOrderedList();
  // The read values form the search probe; a failed search shows the list's error text.
  if (!list->Find(OrderColumns(), *SearchProbe())) {
    SetMessage(RecListErrorText().text());
    return;
  }
  TDBRecord* first = list->RecordAt(0);
  // Fetching a second record is enough to tell a unique match from an ambiguous one.
  const bool several = list->RecordAt(1) != nullptr;
  if (!first) {
    SetMessage("Record not found");
  } else if (several) {
    SetMessage("There is more than one record matching this criteria");
  } else {
    // Only an exactly single match is loaded; none or several leave the record as typed.
    record_->CopyFrom(*first);
    RecalculateForForm(*record_);
    ShowRecord();
    lists_->Refresh();
    SetButtons(hwnd_, 1);
    SetEditState(hwnd_, EditFormState::kShowing);
    autoFindDone_ = true;
    NoteShownValues();
    SetMessage("Found record");
  }
}

// ---- Loading and resetting -------------------------------------------------------------------

void TEditDlg::LoadRecord(int mode) {
  const size_t n = entity_->attributes.size();
  std::vector<std::string> kept(n);
  std::vector<bool> keep(n, false);
  const Relationship* tie = openerRelationship_ ? openerRelationship_->reverse : nullptr;
  for (size_t i = 0; i < n; ++i) {
    const Attribute& a = entity_->attributes[i];
    // In mode 0, attributes kept on reset survive; the foreign key tying the record to the
    // opener's record always does.
    if ((mode == 0 && a.keptOnReset && !a.shadow) || (tie && a.foreignRelationship == tie)) {
      keep[i] = true;
      kept[i] = record_->Value(static_cast<int>(i));
    }
  }
  record_->Clear();
  for (size_t i = 0; i < n; ++i)
    if (keep[i] && !kept[i].empty()) record_->SetNewValue(static_cast<int>(i), kept[i]);
}

void TEditDlg::ResetRecord(int mode) {
  LoadRecord(mode);
  ApplyPresets();
  RecalculateForForm(*record_);
  ShowRecord();
  // The window steps are skipped when the form window does not exist yet.
  if (hwnd_) {
    SetButtons(hwnd_, 0);
    lists_->Refresh();
    NoteShownValues();
  }
}

void TEditDlg::ShowRecordFrom(TDBRecord* record) {
  // A null record leaves the form unchanged.
  if (!record) return;
  record_->CopyFrom(*record);
  RecalculateForForm(*record_);
  ShowRecord();
  SetButtons(hwnd_, 0);
  lists_->Refresh();
  NoteShownValues();
}

void TEditDlg::Redisplay(win::HWND, bool refreshLists) {
  RecalculateForForm(*record_);
  ShowRecord();
  if (refreshLists) lists_->Refresh();
}

TDBRecord* TEditDlg::GetRecord() { return record_.get(); }
const Relationship* TEditDlg::GetOpenerRelationship() { return openerRelationship_; }

void TEditDlg::FocusFirstField() {
  using namespace win;
  for (size_t i = 0; i < entity_->attributes.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    // Only visible, editable fields of the main page can take the first focus.
    if (a.page != 0 || a.hidden || a.shadow || a.calculated) continue;
    win::HWND c = AttributeControl(static_cast<int>(i), formid::kValue);
    if (KindOf(a) == AttributeKind::RadioGroup)
      c = Control(0, formid::kRadioBase + formid::kRadioStep * static_cast<int>(i));
    if (c && IsWindowEnabled(c)) {
      SetFocus(c);
      return;
    }
  }
  // When no field can take the focus, the Save button gets it.
  if (win::HWND save = GetDlgItem(hwnd_, formid::kSave)) SetFocus(save);
}

// ---- Message line and boxes ------------------------------------------------------------------

void TEditDlg::SetMessage(const std::string& text) {
  // Without a message line control, the text is dropped.
  if (win::HWND line = win::GetDlgItem(hwnd_, formid::kMessageLine)) win::SetWindowTextA(line, text.c_str());
}

std::string TEditDlg::Message() const { return ControlText(win::GetDlgItem(hwnd_, formid::kMessageLine)); }

int TEditDlg::Ask(const std::string& text, unsigned flags) const {
  // The entity's name captions the box when it has no title.
  return ShowMessageBox(text, entity_->title.empty() ? entity_->name : entity_->title, flags);
}

}  // namespace varo
