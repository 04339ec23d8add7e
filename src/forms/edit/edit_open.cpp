// The edit form's construction, opening, rights, activation, fonts and destruction.
#include <algorithm>

#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/lists/typed_list_boxes.h"
#include "forms/dialogs/app_services.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_dlg.h"
#include "forms/templates/attribute_layout.h"
#include "records/record.h"
#include "records/record_list.h"
#include "sys/text_compare.h"
#include "win/win.h"

namespace varo {

// A form opened without an opener has no relationship, record or list to follow, and position -1.
TEditDlg::TEditDlg(std::unique_ptr<TDBRecord> record, int mode)
    : TEditDlg(std::move(record), nullptr, nullptr, nullptr, mode, -1) {}

// record must not be null: entity_ is taken from it, and the field, list and command helpers below
// are built on *record_ and *entity_, so they must come after those assignments.
TEditDlg::TEditDlg(std::unique_ptr<TDBRecord> record, const Relationship* openerRelationship, TDBRecord* openerRecord,
                   TDBRecList* openerList, int mode, int openerPosition)
    : record_(std::move(record)),
      openerRelationship_(openerRelationship),
      openerRecord_(openerRecord),
      openerList_(openerList),
      mode_(mode) {
  kind_ = DialogKind::kEdit;
  dlgProc_ = &TEditDlg::EditDlgProc;
  entity_ = record_->GetEntity();
  // The casts pick the interface each helper uses to reach the form's controls or its command
  // view.
  fields_ = std::make_unique<FormFields>(*entity_, *record_, static_cast<const FormControlAccess&>(*this));
  lists_ = std::make_unique<FormRelatedLists>(*entity_, *record_, static_cast<const FormControlAccess&>(*this));
  commands_ =
      std::make_unique<RecordCommands>(*record_, static_cast<RecordCommandView&>(*this), openerList_, openerPosition);
}

// The value and label fonts made by ApplyFonts belong to the form and are deleted here; the bold
// variants live in BoldVariant's own static map and are not.
TEditDlg::~TEditDlg() {
  for (win::HFONT f : valueFonts_)
    if (f) win::DeleteObject(f);
  for (win::HFONT f : labelFonts_)
    if (f) win::DeleteObject(f);
}

// Without a parent, the form is owned by the main window.
win::HWND TEditDlg::Open(win::HWND parent) {
  return static_cast<win::HWND>(OpenEntityForm(this, *entity_, parent ? parent : MainWindow(), 0, false));
}

win::HWND OpenEditForm(std::unique_ptr<TDBRecord> record, int mode, win::HWND parent) {
  return NewDialogObject<TEditDlg>(std::move(record), mode)->Open(parent);
}

win::HWND OpenEditForm(std::unique_ptr<TDBRecord> record, const Relationship* openerRelationship,
                       TDBRecord* openerRecord, TDBRecList* openerList, int mode, win::HWND parent,
                       int openerPosition) {
  return NewDialogObject<TEditDlg>(std::move(record), openerRelationship, openerRecord, openerList, mode,
                                   openerPosition)
      ->Open(parent);
}

// Code that opens record forms through the hook now gets edit forms, with every opener argument
// passed on.
void InstallEditForms() {
  RecordFormOpenerHook() = [](OpenRecordFormArgs args) {
    return OpenEditForm(std::move(args.record), args.openerRelationship, args.openerRecord, args.openerList, args.mode,
                        args.parent, args.openerPosition);
  };
}

// Gives null for windows whose object is not an edit form.
TEditDlg* EditFormOf(win::HWND hwnd) { return dynamic_cast<TEditDlg*>(WindowManager().ObjectOf(hwnd)); }

// ---- Opening ---------------------------------------------------------------------------------

win::INT_PTR TEditDlg::OnInitDialog(win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) {
  // hwnd_ is set first because the steps after it, ApplyRights among them, look up controls
  // through it.
  hwnd_ = hwnd;
  // Pages are set up only when the entity has any; otherwise pages_ stays null and every page
  // check is skipped.
  if (entity_->pageCount > 0) pages_ = SetUpFormPages(hwnd, *entity_, &TEditDlg::EditPageProc, this);
  InitControls();
  ApplyPresets();
  // Showing a record never stores: the calculated fields are computed here, the parents only by
  // a store.
  RecalculateForForm(*record_);
  ShowRecord();
  // A nonzero mode opens the form showing the record; mode 0 opens it blank, with the matching
  // button set.
  if (mode_ != 0) {
    SetEditState(hwnd, EditFormState::kShowing);
    SetButtons(hwnd, 1);
  } else {
    SetEditState(hwnd, EditFormState::kBlank);
    SetButtons(hwnd, 0);
  }
  FocusFirstField();
  // Cleared so that the first focus on a field may trigger auto-find.
  autoFindDone_ = false;
  ApplyRights();
  // "UPDATE:<entity>" = "n..." holds over the rights: a stored record cannot be saved again.
  ApplySaveRule();
  NoteShownValues();
  return 0;  // the focus was placed
}

void TEditDlg::ApplyRights() {
  using win::EnableWindow;
  using win::FALSE;
  using win::GetDlgItem;
  using win::TRUE;
  // Stays true when rights are not in force.
  saveAllowed_ = true;
  if (!UserRightsInForce()) {
    for (int id : {formid::kSave, formid::kDelete, formid::kImport})
      if (win::HWND b = GetDlgItem(hwnd_, id)) EnableWindow(b, TRUE);
    return;
  }
  // Bit 1 allows saving and bit 2 deleting; import needs both. With rights 1, Save is enabled
  // while Delete and Import are disabled.
  const int rights = UserRightsFor(hwnd_, entity_->name, false);
  saveAllowed_ = (rights & 1) != 0;
  auto enable = [&](int id, bool on) {
    if (win::HWND b = GetDlgItem(hwnd_, id)) EnableWindow(b, on ? TRUE : FALSE);
  };
  enable(formid::kSave, rights & 1);
  enable(formid::kDelete, rights & 2);
  enable(formid::kImport, (rights & 3) == 3);
  for (size_t r = 0; r < entity_->relationships.size(); ++r) {
    const Relationship& rel = entity_->relationships[r];
    // Only relationships where this entity is the primary side, whose placement ends in digit 2
    // (e.g. 12 or 22) and which have a foreign entity, are checked, against the foreign entity's
    // rights.
    if (rel.primaryEntity != entity_ || rel.placement % 10 != 2 || !rel.foreignEntity) continue;
    const int listRights = UserRightsFor(hwnd_, rel.foreignEntity->name, false);
    if (win::HWND b = RelationshipControl(static_cast<int>(r), formid::kListAdd))
      EnableWindow(b, (listRights & 1) ? TRUE : FALSE);
    if (win::HWND b = RelationshipControl(static_cast<int>(r), formid::kListDelete))
      EnableWindow(b, (listRights & 2) ? TRUE : FALSE);
  }
}

// ---- Activation and fonts --------------------------------------------------------------------

win::INT_PTR TEditDlg::OnActivate(win::HWND, win::UINT, win::WPARAM wParam, win::LPARAM) {
  // Only activation is handled; deactivation leaves help topic and fonts as they are.
  const win::WORD state = win::LOWORD(wParam);
  if (state == win::WA_ACTIVE || state == win::WA_CLICKACTIVE) {
    // The entity's position counts from 1 (0: not found), so the first entity's form has topic
    // 200, the topic of the menu's "EDIT" command for it (200 + its index).
    const DataModel& model = GlobalModel();
    // The loop goes through every entity. For the third entity, index 2 gives position 3 and topic
    // 202; an entity not found gives 0 and topic 199.
    int position = 0;
    for (size_t i = 0; i < model.entities.size(); ++i)
      if (&model.entities[i] == entity_) position = static_cast<int>(i) + 1;
    SetHelpContext(199 + position);
    // Runs on each activation; fonts already made are reused, not created again.
    ApplyFonts();
  }
  return 1;
}

namespace {

// Font settings of an attribute: face text122, size number74 (points), value style text123,
// label style text153 (see docs/forms.md).
win::HFONT MakeFont(const std::string& face, int points, const std::string& style) {
  // The style is folded before it is searched for the lowercase letters; "BI", for example, gives
  // bold italic.
  std::string s;
  for (char c : style) s += sys::FoldAscii(c);
  // Sizes below 1 count as 1; 10 points gives -(960 / 72) = -13, a negative height meaning
  // character height.
  const int height = -(std::max(points, 1) * 96 / 72);
  return win::CreateFontA(height, 0, 0, 0, s.find('b') != std::string::npos ? 700 : 400,
                          s.find('i') != std::string::npos, s.find('u') != std::string::npos,
                          s.find('s') != std::string::npos, 0, 0, 0, 0, 0,
                          face.empty() ? "MS Sans Serif" : face.c_str());
}

}  // namespace

void TEditDlg::ApplyFonts() {
  const size_t n = entity_->attributes.size();
  // Resizing keeps the handles already made; new slots start at 0.
  valueFonts_.resize(n, 0);
  labelFonts_.resize(n, 0);
  const int shownPage = pages_ ? pages_->Current() : -1;
  for (size_t i = 0; i < n; ++i) {
    const Attribute& a = entity_->attributes[i];
    if (a.hidden) continue;
    if (pages_ && a.page != shownPage) continue;
    // A font is made only when face, size or style is set; otherwise the control keeps the
    // dialog's font.
    const bool anyValue = !a.text122.empty() || a.number74 > 0 || !a.text123.empty();
    const bool anyLabel = !a.text122.empty() || a.number74 > 0 || !a.text153.empty();
    // A size of 0 or less means 8 points.
    const int points = a.number74 > 0 ? a.number74 : 8;
    // Each font is made once per attribute and reused. Attributes on pages not shown get theirs on
    // a later call made while their page is shown.
    if (anyValue && !valueFonts_[i]) valueFonts_[i] = MakeFont(a.text122, points, a.text123);
    if (anyLabel && !labelFonts_[i]) labelFonts_[i] = MakeFont(a.text122, points, a.text153);
    if (valueFonts_[i])
      if (win::HWND c = AttributeControl(static_cast<int>(i), formid::kValue))
        win::SendMessageA(c, win::WM_SETFONT, valueFonts_[i], win::TRUE);
    if (labelFonts_[i])
      if (win::HWND c = AttributeControl(static_cast<int>(i), formid::kLabel))
        win::SendMessageA(c, win::WM_SETFONT, labelFonts_[i], win::TRUE);
  }
  // This runs last, so the mandatory labels set above are swapped for their bold variants when
  // that preference is chosen.
  ApplyMandatoryLabelFonts();
}

// ---- Closing ---------------------------------------------------------------------------------

win::INT_PTR TEditDlg::OnCancel(win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) {
  // Cancel posts WM_CLOSE so that closing goes through OnClose and its question about unsaved
  // changes.
  win::PostMessageA(hwnd, win::WM_CLOSE, 0, 0);
  return 1;
}

win::INT_PTR TEditDlg::OnClose(win::HWND hwnd, win::UINT m, win::WPARAM w, win::LPARAM l) {
  if (!ConfirmClose()) return 1;  // the form stays open
  if (!hwnd_) return 1;           // the store closed it already (Auto_Close)
  // Clears the hint this form may have left in the status line.
  SetStatusText("%s", "");
  return TBaseDlg::OnClose(hwnd, m, w, l);
}

// Returns true when the form may close: nothing changed, no usable Save, "No", or "Yes" with a
// successful store. "Cancel" or any other answer keeps it open.
bool TEditDlg::ConfirmClose() {
  if (!FieldsChanged()) return true;
  // Edits that "&Save" cannot store (rights, "UPDATE:") are not offered for storing.
  win::HWND save = win::GetDlgItem(hwnd_, formid::kSave);
  // Without an enabled Save button, changed fields are dropped without asking.
  if (!save || !win::IsWindowEnabled(save)) return true;
  switch (Ask("Save changes to this record?", mb::kYesNoCancel | mb::kIconQuestion)) {
    case mb::kIdYes: return StoreRecord();
    case mb::kIdNo: return true;
    default: return false;
  }
}

// Changed forms are asked one after another; the first refusal stops the round and returns false.
bool ConfirmCloseEditForms() {
  std::vector<win::HWND> forms;
  for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h)) {
    auto* form = dynamic_cast<TEditDlg*>(WindowManager().ObjectOf(h));
    if (form && form->Window() == h) forms.push_back(h);  // pages share their form's object
  }
  // A store may close or open windows: each form is looked up again before it is asked.
  for (win::HWND h : forms) {
    // An earlier store may have closed this window.
    if (!win::IsWindow(h)) continue;
    TEditDlg* form = EditFormOf(h);
    if (!form || form->Window() != h || !form->FieldsChanged()) continue;
    // The form is activated so that its question appears over it.
    win::SetActiveWindow(h);
    DispatchScope scope(form);
    if (!form->ConfirmClose()) return false;
  }
  return true;
}

// The base class runs first. hwnd_ is cleared last, and OnClose and KeepAlive read 0 there as
// "closed".
win::INT_PTR TEditDlg::OnDestroy(win::HWND hwnd, win::UINT m, win::WPARAM w, win::LPARAM l) {
  // Other windows opened from this form lose their opener with it.
  const win::INT_PTR r = TBaseDlg::OnDestroy(hwnd, m, w, l);
  lists_->Clear();
  pages_.reset();
  hwnd_ = 0;
  return r;
}

}  // namespace varo
