// The edit form's dialog procedure and its pages' procedure: every message goes to its operation.
#include "config/settings.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_dlg.h"
#include "forms/lists/typed_list_boxes.h"
#include "forms/templates/attribute_layout.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo {
namespace {

// WM_COMMAND notification codes of the focus hints (TAVButton posts 15 on focus).
constexpr int kFocusA = 15, kFocusB = 16, kBlurA = 17, kBlurB = 18;

// The registered message of the report program's acknowledgement.
win::UINT ReportAckMessage() {
  // Registered on the first call only. The system gives the same id to every process that
  // registers this name, which is how the acknowledgement is recognised.
  static const win::UINT id = win::RegisterWindowMessageA("VELLUM_ACK");
  return id;
}

}  // namespace

win::INT_PTR TEditDlg::EditDlgProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  using namespace win;
  // The window is registered before the lookup, so its object is already found for WM_INITDIALOG.
  // Messages for windows without a form object return 0.
  if (msg == WM_INITDIALOG) WindowManager().RegisterWindow(hwnd);
  auto* self = dynamic_cast<TEditDlg*>(WindowManager().ObjectOf(hwnd));
  if (!self) return 0;
  DispatchScope scope(self);
  const int savedPage = self->currentPage_;
  // While the dialog's own messages are routed, the current page is -1 (no page). The previous
  // value is written back afterwards, except after WM_DESTROY.
  self->currentPage_ = -1;
  bool handled = false;
  const INT_PTR r = self->Route(hwnd, msg, wParam, lParam, &handled);
  if (msg != WM_DESTROY) self->currentPage_ = savedPage;
  return r;
}

win::INT_PTR TEditDlg::EditPageProc(win::HWND page, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  using namespace win;
  // A page is registered and set up here, not routed. Returning FALSE from WM_INITDIALOG tells the
  // system not to set the default focus.
  if (msg == WM_INITDIALOG) {
    WindowManager().RegisterWindow(page);
    TPageSet::InitPageWindow(page);
    return FALSE;
  }
  auto* self = dynamic_cast<TEditDlg*>(WindowManager().ObjectOf(page));
  if (!self) return 0;
  // A page's destroy is handled here and never reaches Route, so the form's own destroy handling
  // runs only for the dialog window.
  if (msg == WM_DESTROY) {
    // The related lists shown on this page go with it.
    if (self->pages_) self->lists_->DropPage(self->pages_->PageOf(page));
    WindowManager().ReleaseWindow(page);
    return FALSE;
  }
  DispatchScope scope(self);
  const int savedPage = self->currentPage_;
  // While a page's message is routed, the current page is that page's index, so page-relative
  // control lookups find this page's controls.
  self->currentPage_ = self->pages_ ? self->pages_->PageOf(page) : -1;
  INT_PTR r = 0;
  bool handled = false;
  // Only commands, notifications and colour requests from a page reach the form. Every other
  // message returns 0 and gets the dialog's default handling.
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG: r = self->Route(page, msg, wParam, lParam, &handled); break;
    default: break;
  }
  self->currentPage_ = savedPage;
  return r;
}

win::INT_PTR TEditDlg::Route(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, bool* handled) {
  using namespace win;
  *handled = true;
  switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(hwnd, msg, wParam, lParam);
    case WM_DESTROY: return FinishDialogDestroy(this, hwnd, msg, wParam, lParam);
    case WM_ACTIVATE: return OnActivate(hwnd, msg, wParam, lParam);
    case WM_CLOSE: return OnClose(hwnd, msg, wParam, lParam);
    case WM_CTLCOLOREDIT: return OnCtlColorEdit(hwnd, msg, wParam, lParam);
    case WM_CTLCOLORDLG: return OnCtlColorDlg(hwnd, msg, wParam, lParam);
    case WM_CTLCOLORSTATIC: return OnCtlColorStatic(hwnd, msg, wParam, lParam);
    case WM_COMMAND: return RouteCommand(hwnd, LOWORD(wParam), HIWORD(wParam), lParam, handled);
    case WM_NOTIFY: return RouteNotify(hwnd, reinterpret_cast<const NMHDR*>(lParam), lParam, handled);
    default:
      // A registered message id is known only at run time, so it is checked here and not as a case
      // label.
      if (msg == ReportAckMessage()) {
        OnReportMessage();
        return 1;
      }
      // A repaint (the preferences may have changed) shows the labels' fonts as chosen now; the
      // painting itself is the system's.
      if (msg == WM_PAINT) ApplyMandatoryLabelFonts();
      *handled = false;
      return 0;
  }
}

win::INT_PTR TEditDlg::RouteCommand(win::HWND hwnd, int id, int code, win::LPARAM lParam, bool* handled) {
  using namespace win;
  // The original `wParam` is rebuilt for the handlers that take the raw message parameters.
  const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code));
  // The focus and blur codes count as hints only with field help on. Otherwise they fall through
  // to the id-based routing below.
  if (GlobalSettings().fieldHelp) {
    if (code == kFocusA || code == kFocusB) return OnControlFocus(hwnd, WM_COMMAND, wParam, lParam);
    if (code == kBlurA || code == kBlurB) return OnControlBlur(hwnd, WM_COMMAND, wParam, lParam);
  }
  const int attributes = static_cast<int>(entity_->attributes.size());
  const int relationships = static_cast<int>(entity_->relationships.size());
  // The fixed buttons act on a click only. Their other notifications still return 1 as handled.
  auto clicked = [&] { return code == BN_CLICKED; };
  switch (id) {
    case formid::kCancel:
    // Cancel is handled for any notification code, not just a click.
    case formid::kCancelAlt: return OnCancel(hwnd, WM_COMMAND, wParam, lParam);
    case formid::kSave:
      if (clicked()) OnStore();
      return 1;
    case formid::kFind:
      if (clicked()) OnFind();
      return 1;
    case formid::kDelete:
      if (clicked()) OnDelete();
      return 1;
    case formid::kReset:
      if (clicked()) OnReset();
      return 1;
    case formid::kPrint:
      if (clicked()) OnPrint();
      return 1;
    case formid::kRefresh:
      if (clicked()) OnRefresh();
      return 1;
    case formid::kHelp: return clicked() ? OnHelp(hwnd, WM_COMMAND, wParam, lParam) : 1;
    case formid::kClosePage:
      if (clicked()) OnClosePage(hwnd);
      return 1;
    case formid::kImport: return clicked() ? OnImport(hwnd) : 1;
    case formid::kFirst:
      if (clicked()) OnFirst();
      return 1;
    case formid::kPrevious:
      if (clicked()) OnPrevious();
      return 1;
    case formid::kNext:
      if (clicked()) OnNext();
      return 1;
    case formid::kLast:
      if (clicked()) OnLast();
      return 1;
    default: break;
  }
  // Each button family owns a half-open block of ids sized by the entity. For example, with 3
  // relationships the ids `kListAdd` to `kListAdd+2` become `OnListAdd(0..2)`. The blocks are
  // tried in this order, so an id in two blocks goes to the first.
  auto in = [](int id, int base, int count) { return id >= base && id < base + count; };
  if (clicked()) {
    // The comma expression runs the handler and then returns 1.
    if (in(id, formid::kListAdd, relationships)) return OnListAdd(id - formid::kListAdd), 1;
    if (in(id, formid::kListEdit, relationships)) return OnListEdit(id - formid::kListEdit), 1;
    if (in(id, formid::kListDelete, relationships)) return OnListDelete(id - formid::kListDelete), 1;
    if (in(id, formid::kView, relationships)) return OnView(id - formid::kView), 1;
    if (in(id, formid::kLookup, relationships)) return OnLookup(id - formid::kLookup), 1;
    if (in(id, formid::kToOne, relationships)) return OnToOne(id - formid::kToOne), 1;
    if (in(id, formid::kExpand, attributes)) return OnExpand(id - formid::kExpand), 1;
    if (in(id, formid::kBrowse, attributes)) return OnBrowse(id - formid::kBrowse), 1;
    if (in(id, formid::kOpenUp, attributes)) return OnOpenUp(id - formid::kOpenUp), 1;
    // Run buttons use a fixed inclusive range, not a count taken from the entity.
    if (id >= formid::kRunFirst && id <= formid::kRunLast) return OnRunButton(id - formid::kRunFirst), 1;
  }
  // Notifications of a field's value control: edit boxes and combo boxes.
  if (in(id, formid::kValue, attributes)) {
    const int i = id - formid::kValue;
    switch (code) {
      case EN_CHANGE: OnFieldChanged(i); return 1;
      case EN_KILLFOCUS:
      case CBN_KILLFOCUS: OnFieldLeft(i); return 1;
      case EN_SETFOCUS: OnFieldEntered(i); return 1;
      case CBN_EDITUPDATE: OnComboEditUpdate(i); return 1;
      case CBN_SETFOCUS: OnComboFocus(i); return 1;
      case CBN_SELCHANGE: OnComboSelChange(i); return 1;
      default: break;
    }
    // A check box or radio button clicked is an edit of the form too.
    if (code == BN_CLICKED) {
      OnFieldChanged(i);
      return 1;
    }
  }
  // Each attribute owns `kRadioStep` ids from `kRadioBase`, so the id's offset divided by the step
  // is the attribute index. For example, `kRadioBase + 2*kRadioStep + 1` is attribute 2.
  // Value-control ids were matched above and never reach this. A computed index past the
  // attributes is still reported as handled, but changes nothing.
  if (id >= formid::kRadioBase && code == BN_CLICKED) {
    const int i = (id - formid::kRadioBase) / formid::kRadioStep;
    if (i < attributes) OnFieldChanged(i);
    return 1;
  }
  *handled = false;
  return 0;
}

win::INT_PTR TEditDlg::RouteNotify(win::HWND, const win::NMHDR* hdr, win::LPARAM lParam, bool* handled) {
  using namespace win;
  // A null header leaves the notification unhandled.
  if (!hdr) return *handled = false, 0;
  const int id = static_cast<int>(hdr->idFrom);
  const int attributes = static_cast<int>(entity_->attributes.size());
  const int relationships = static_cast<int>(entity_->relationships.size());
  // Each relationship's list control has id `kRelList + r`. Its display, cache and key requests
  // are answered by the list set. Focus goes to `OnListFocus`, and a double-click acts like the
  // Edit button.
  if (id >= formid::kRelList && id < formid::kRelList + relationships) {
    const int r = id - formid::kRelList;
    if (hdr->code == LVN_GETDISPINFOA) lists_->Answer(r, lParam);
    // The list fetches what its rows need (and to the end for End).
    else if (hdr->code == LVN_ODCACHEHINT || hdr->code == LVN_KEYDOWN)
      lists_->Answer(r, lParam);
    else if (hdr->code == NM_SETFOCUS)
      OnListFocus(r);
    else if (hdr->code == NM_DBLCLK)
      OnListEdit(r);
    return 0;
  }
  // A field's value control reports here when it sends notifications rather than commands, as date
  // pickers do with DTN_DATETIMECHANGE.
  if (id >= formid::kValue && id < formid::kValue + attributes) {
    const int i = id - formid::kValue;
    if (hdr->code == NM_KILLFOCUS)
      OnFieldLeft(i);
    else if (hdr->code == DTN_DATETIMECHANGE)
      OnFieldChanged(i);
    else if (hdr->code == NM_SETFOCUS)
      OnFieldEntered(i);
    return 0;
  }
  // A tab switch shows the chosen page and reapplies fonts. Without a page set the notification is
  // left unhandled.
  if (id == formid::kTabControl && hdr->code == TCN_SELCHANGE && pages_) {
    pages_->OnTabChanged(hwnd_, true);
    ApplyFonts();
    return 0;
  }
  *handled = false;
  return 0;
}

}  // namespace varo
