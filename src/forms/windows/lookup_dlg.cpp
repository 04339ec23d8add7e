// The lookup window.
#include "forms/windows/lookup_dlg.h"

#include <algorithm>

#include "config/settings.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/dialogs/page_set.h"
#include "forms/dialogs/window_manager.h"
#include "forms/windows/record_form.h"
#include "model/model.h"
#include "records/record.h"
#include "win/win.h"

namespace varo {

using namespace win;
using win::HWND, win::WORD, win::DWORD, win::UINT;  // over the ODBC headers' names

namespace {

// A form's "?" buttons carry this base plus the index of their relationship in the calling entity;
// PlaceWindow looks them up that way.
constexpr int kLookupButtonBase = 11000;

// The control with `id` on the window or any window inside it.
HWND FindControl(HWND root, int id) {
  // Depth-first: the window's own child with the id first, then each child window searched in
  // turn; 0 for a null root or when nothing matches.
  if (!root) return 0;
  if (HWND direct = GetDlgItem(root, id)) return direct;
  for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (HWND found = FindControl(child, id)) return found;
  }
  return 0;
}

// The form's "?" button: on the form, or on whichever of a tabbed form's pages holds it.
HWND FindFormButton(HWND form, int id) {
  // When the form itself does not hold the button, each page of its page set is searched too.
  if (HWND found = FindControl(form, id)) return found;
  if (TPageSet* pages = TPageSet::Of(form)) {
    for (int n = 0; n < pages->PageCount(); ++n) {
      if (HWND found = FindControl(pages->PageWindow(n), id)) return found;
    }
  }
  return 0;
}

// Entities are compared by address, not by content.
bool LeadsTo(const Entity& from, const Entity& to) {
  for (const Relationship& r : from.relationships) {
    if (r.withEntity == &to) return true;
  }
  return false;
}

}  // namespace

// Example: a button with left 900 and bottom 200, a 300×200 window, a 1024×768 desktop: (902, 202)
// would end at 1202, so x becomes 724. The final clamps to 0 keep the top-left corner on the
// desktop when the window is larger than it.
POINT LookupPosition(const RECT& button, int width, int height, int desktopWidth, int desktopHeight) {
  POINT at{button.left + 2, button.bottom + 2};
  if (at.x + width > desktopWidth) at.x = desktopWidth - width;
  if (at.y + height > desktopHeight) at.y = desktopHeight - height;
  at.x = std::max<LONG>(0, at.x);
  at.y = std::max<LONG>(0, at.y);
  return at;
}

TLookupDlg::TLookupDlg(const Relationship& relationship, TDBRecord* calling)
    : TRecListWindow(DialogKind::kLookup), relationship_(&relationship), calling_(calling) {}

Entity& TLookupDlg::ListEntity() const { return *relationship_->withEntity; }

std::unique_ptr<TPartialRecListBox> TLookupDlg::MakeListBox(HWND listView) {
  return std::make_unique<TLookupRecListBox>(listView, *relationship_, calling_);
}

std::string TLookupDlg::Title() const { return "Select " + ListEntity().title; }

// The list also depends on the entities the calling record's entity leads to, since the list box
// is built from the calling record.
bool TLookupDlg::ListDependsOn(const Entity& changed) const {
  if (&ListEntity() == &changed) return true;
  return calling_ && LeadsTo(*calling_->GetEntity(), changed);
}

const std::vector<std::pair<int, const char*>>& TLookupDlg::Hints() const {
  static const std::vector<std::pair<int, const char*>> hints = {
      {listwin::kOK, "Click here when you have selected your record"},
      {listwin::kOKAlt, "Click here when you have selected your record"},
      {listwin::kCancel, "Click here to close this window without selecting a record"},
      {listwin::kCancelAlt, "Click here to close this window without selecting a record"},
      {listwin::kDelete, "Delete the highlighted record from the list"},
      {listwin::kRecalc, "Refresh the list box - use if another network user has altered records"},
      {listwin::kHelp, "Bring up the help topic for this window"},
      {listwin::kAdd, "Bring up a form where you can add a new record to the list"},
      {listwin::kEdit, "Bring up the form containing the details of the highlighted record"},
  };
  return hints;
}

std::string TLookupDlg::ListHint() const { return "Select one of these " + ListEntity().title + " records"; }

// Without a calling record, or with a relationship the calling entity does not hold, the window
// stays where it opened.
void TLookupDlg::PlaceWindow(HWND hwnd) {
  if (!calling_) return;
  const Entity& callingEntity = *calling_->GetEntity();
  const int r = callingEntity.RelationshipIndex(relationship_);
  if (r < 0 || r >= static_cast<int>(callingEntity.relationships.size())) return;
  HWND form = WindowManager().OwnerOf(hwnd);
  HWND button = FindFormButton(form, kLookupButtonBase + r);
  if (!button) return;
  RECT b, self;
  GetWindowRect(button, &b);
  GetWindowRect(hwnd, &self);
  // The current size is passed back unchanged, so MoveWindow only moves the window.
  const int width = self.right - self.left, height = self.bottom - self.top;
  const POINT at = LookupPosition(b, width, height, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  MoveWindow(hwnd, at.x, at.y, width, height, TRUE);
}

// For each attribute of the calling entity that is a foreign key through this relationship, has a
// primary attribute and is copied by lookups, the chosen record's current value of that primary
// attribute becomes the new value at the attribute's index.
void TLookupDlg::CopyKeysFrom(TDBRecord& chosen) {
  if (!calling_) return;
  const Entity& e = *calling_->GetEntity();
  for (size_t i = 0; i < e.attributes.size(); ++i) {
    const Attribute& a = e.attributes[i];
    if (a.foreignRelationship != relationship_ || !a.primaryAttribute || !CopiedByLookup(a)) continue;
    calling_->SetNewValue(static_cast<int>(i), chosen.CurrentOf(*a.primaryAttribute));
  }
}

// The form that opened a modeless lookup may have been typed in meanwhile: it is read first, so
// that showing the record with the copied keys keeps what was typed (a value the form refuses
// stops here, the lookup stays open).
INT_PTR TLookupDlg::OnOK(HWND hwnd, UINT, WPARAM, LPARAM) {
  // With no row selected the window closes with result 0, as Cancel would.
  std::unique_ptr<TDBRecord> chosen = CopyOfSelected();
  int result = 0;
  if (chosen) {
    HWND form = WindowManager().OwnerOf(hwnd);
    TRecordForm* owner = RecordFormOf(form);
    // Only a modeless lookup whose owner still shows the calling record reads the form first; a
    // refused value returns here and leaves the lookup open.
    if (owner && !WindowManager().IsModal(hwnd) && owner->GetRecord() == calling_ && !owner->ReadRecord()) return 1;
    CopyKeysFrom(*chosen);
    // True also refreshes the counts of the form's lists.
    if (owner) owner->Redisplay(form, true);
    result = 1;
  }
  CloseWindow(hwnd, result);
  return 1;
}

// A new record (mode 0, position -1) of the listed entity, through the base opener.
void TLookupDlg::OnAdd(HWND hwnd) { OpenForm(hwnd, std::make_unique<TDBRecord>(ListEntity()), 0, -1); }

// With nothing selected, Edit does nothing here.
void TLookupDlg::OnEdit(HWND hwnd) {
  std::unique_ptr<TDBRecord> record = CopyOfSelected();
  if (record) OpenForm(hwnd, std::move(record), 1, -1);
}

// The resources are registered before either branch needs them.
INT_PTR OpenLookupWindow(HWND form, const Relationship& relationship, TDBRecord* calling) {
  RegisterListWindowResources();
  const Settings& s = GlobalSettings();
  if (LookupType(relationship) == 3) {
    auto* window = NewDialogObject<TLookupDlg>(relationship, calling);
    return static_cast<INT_PTR>(CreateDlgFromResource(window, s.DialogName(NamedDialog::Lookup3).c_str(), form, -1));
  }
  // A stack object is enough here, since the modal call returns only after the window has closed.
  TLookupDlg window(relationship, calling);
  return DialogBoxFromResource(&window, s.DialogName(NamedDialog::Lookup0).c_str(), form, -1, 0);
}

}  // namespace varo
