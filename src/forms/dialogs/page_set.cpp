// Pages of tabbed forms: creation on first use, switching, and control access through the page.
#include "forms/dialogs/page_set.h"

#include <algorithm>

#include "forms/dialogs/base_dlg.h"
#include "forms/templates/attribute_layout.h"
#include "forms/templates/form_catalogue.h"
#include "forms/templates/form_layout.h"
#include "forms/dialogs/window_manager.h"
#include "model/model.h"
#include "win/win.h"

namespace varo {
namespace {
// The set's pointer is stored under this property name on the form, the tab control and each page
// window.
constexpr const char* kProperty = "VaroPageSet";
}  // namespace

TPageSet::TPageSet(win::HWND form, win::HWND tab, int pageCount)
    : form_(form), tab_(tab), count_(std::clamp(pageCount, 0, kMaxPages)) {
  Attach(form_);
  Attach(tab_);
}

TPageSet::~TPageSet() {
  for (win::HWND h : {form_, tab_})
    if (win::IsWindow(h) && Of(h) == this) win::RemovePropA(h, kProperty);
  for (const Page& p : pages_)
    if (p.window && win::IsWindow(p.window) && Of(p.window) == this) win::RemovePropA(p.window, kProperty);
}

void TPageSet::Attach(win::HWND hwnd) {
  if (hwnd) win::SetPropA(hwnd, kProperty, reinterpret_cast<win::LONG_PTR>(this));
}

TPageSet* TPageSet::Of(win::HWND hwnd) {
  return hwnd ? reinterpret_cast<TPageSet*>(win::GetPropA(hwnd, kProperty)) : nullptr;
}

void TPageSet::SetPage(int n, const DlgTemplate* tmpl, win::DLGPROC proc, TBaseDlg* object) {
  if (n < 0 || n >= count_) return;
  pages_[n].tmpl = tmpl, pages_[n].proc = proc, pages_[n].object = object;
}

win::HWND TPageSet::PageWindow(int n) const {
  if (n < 0 || n >= count_) return 0;
  // A page whose window has been destroyed also reads as 0.
  return win::IsWindow(pages_[n].window) ? pages_[n].window : 0;
}

int TPageSet::PageOf(win::HWND page) const {
  for (int n = 0; n < count_; ++n)
    if (page && pages_[n].window == page) return n;
  return -1;
}

TBaseDlg* TPageSet::PageObject(int n) const { return n >= 0 && n < count_ ? pages_[n].object : nullptr; }

bool TPageSet::EnsurePage(int n) {
  if (n < 0 || n >= count_) return false;
  Page& p = pages_[n];
  if (p.window && win::IsWindow(p.window)) return true;
  // A stale handle from a destroyed page is cleared so the page is created again.
  p.window = 0;
  if (!p.tmpl) return false;
  // A slot is reserved before creation. The page's WM_INITDIALOG calls RegisterWindow, which fills
  // the first reserved slot that has no window yet. The focus at this moment is recorded with the
  // slot.
  const int slot = WindowManager().ReserveSlot(form_, false, n, p.object, win::GetFocus());
  if (slot < 0) return false;
  // The page's WM_INITDIALOG looks itself up in the set, so it must know its window already.
  creating_ = n;
  p.window = win::CreateDialogIndirectParamA(0, p.tmpl->Data(), form_, p.proc, 0);
  // Resetting this stops a later InitPageWindow, for a window created outside EnsurePage, from
  // overwriting page n's handle.
  creating_ = -1;
  if (!p.window) {
    // Without this, the reserved but empty slot would stay counted and never be reused.
    WindowManager().CancelReservation(slot, p.object);
    return false;
  }
  return true;
}

void TPageSet::ShowPage(int n, int controlId) {
  if (!EnsurePage(n)) return;
  // The tab is only moved when ShowPage is called from code; a selection already made by the tab
  // is left alone.
  if (win::SendMessageA(tab_, win::TCM_GETCURSEL, 0, 0) != n) win::SendMessageA(tab_, win::TCM_SETCURSEL, n, 0);
  // While `current_` is -1, PageWindow returns 0, so the first page shown hides nothing.
  if (current_ != n && PageWindow(current_)) {
    win::ShowWindow(pages_[current_].window, win::SW_HIDE);
    win::EnableWindow(pages_[current_].window, win::FALSE);
  }
  const win::HWND page = pages_[n].window;
  win::ShowWindow(page, win::SW_SHOW);
  win::EnableWindow(page, win::TRUE);
  win::UpdateWindow(page);
  current_ = n;
  // An id that is not on the page gives no control, and the focus stays where it was.
  if (win::HWND c = win::GetDlgItem(page, controlId)) win::SetFocus(c);
}

// A page first reached through its tab takes a slot like any other page, so that the table keeps
// counting every dialog that exists.
void TPageSet::OnTabChanged(win::HWND, bool giveFocus) {
  const int sel = static_cast<int>(win::SendMessageA(tab_, win::TCM_GETCURSEL, 0, 0));
  if (sel < 0 || sel >= count_ || sel == current_) return;
  // The old page is hidden before the new one is created. If creation fails, no page is shown and
  // `current_` keeps the old index.
  if (PageWindow(current_)) {
    win::ShowWindow(pages_[current_].window, win::SW_HIDE);
    win::EnableWindow(pages_[current_].window, win::FALSE);
    win::InvalidateRect(pages_[current_].window, nullptr, win::TRUE);
  }
  if (!EnsurePage(sel)) return;
  const win::HWND page = pages_[sel].window;
  win::ShowWindow(page, win::SW_SHOW);
  win::EnableWindow(page, win::TRUE);
  win::InvalidateRect(page, nullptr, win::TRUE);
  current_ = sel;
  if (giveFocus) win::SetFocus(page);
}

void TPageSet::InitPageWindow(win::HWND page) {
  // Pages are created with the form as parent, and the form carries the property set in the
  // constructor.
  TPageSet* set = Of(win::GetParent(page));
  if (!set) return;
  set->Attach(page);
  // Storing the handle here, before CreateDialogIndirectParamA returns, lets the page's own
  // initialisation already find it through PageWindow(n).
  if (set->creating_ >= 0) set->pages_[set->creating_].window = page;
  // The position is in the form's client coordinates, and the template's size is kept.
  win::SetWindowPos(page, 0, set->display_.left, set->display_.top, 0, 0,
                    win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

// ---- Control access --------------------------------------------------------------------------

win::HWND TPageSet::Control(int n, int id) { return EnsurePage(n) ? win::GetDlgItem(pages_[n].window, id) : 0; }

bool TPageSet::SetText(int n, int id, const std::string& text) {
  return EnsurePage(n) && win::SetDlgItemTextA(pages_[n].window, id, text.c_str());
}

std::string TPageSet::GetText(int n, int id) {
  win::HWND c = Control(n, id);
  return c ? win::GetWindowTextString(c) : std::string();
}

bool TPageSet::Enable(int n, int id, bool enable) {
  win::HWND c = Control(n, id);
  if (!c) return false;
  win::EnableWindow(c, enable ? win::TRUE : win::FALSE);
  return true;
}

win::LRESULT TPageSet::Send(int n, int id, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  return EnsurePage(n) ? win::SendDlgItemMessageA(pages_[n].window, id, msg, wParam, lParam) : 0;
}

win::UINT TPageSet::IsChecked(int n, int id) {
  return EnsurePage(n) ? win::IsDlgButtonChecked(pages_[n].window, id) : 0;
}

bool TPageSet::CheckRadio(int n, int firstId, int lastId, int checkId) {
  return EnsurePage(n) && win::CheckRadioButton(pages_[n].window, firstId, lastId, checkId);
}

bool TPageSet::SetCheck(int n, int id, int state) {
  return EnsurePage(n) && win::CheckDlgButton(pages_[n].window, id, static_cast<win::UINT>(state));
}

bool TPageSet::SetDateFormat(int n, int id, const std::string& format) {
  return Send(n, id, win::DTM_SETFORMATA, 0, reinterpret_cast<win::LPARAM>(format.c_str())) != 0;
}

bool TPageSet::SetDateTime(int n, int id, const win::SYSTEMTIME* time) {
  return Send(n, id, win::DTM_SETSYSTEMTIME, time ? win::GDT_VALID : win::GDT_NONE,
              reinterpret_cast<win::LPARAM>(time)) != 0;
}

win::LRESULT TPageSet::GetDateTime(int n, int id, win::SYSTEMTIME* time) {
  if (!Control(n, id)) return win::GDT_ERROR;
  return Send(n, id, win::DTM_GETSYSTEMTIME, 0, reinterpret_cast<win::LPARAM>(time));
}

// ---- Setting up a tabbed form ----------------------------------------------------------------

std::unique_ptr<TPageSet> SetUpFormPages(win::HWND form, const Entity& entity, win::DLGPROC pageProc,
                                         TBaseDlg* object) {
  using namespace win;
  HWND tab = GetDlgItem(form, formid::kTabControl);
  // Page 0 is the main page, hence the +1. For example, a pageCount of 2 gives three tabs and
  // templates "Edit_<name>__0" to "__2".
  auto set = std::make_unique<TPageSet>(form, tab, entity.pageCount + 1);
  int maxW = 0, maxH = 0;
  for (int n = 0; n < set->PageCount(); ++n) {
    std::string label = FormTabLabel(entity, n);
    TCITEMA item;
    item.mask = TCIF_TEXT;
    item.pszText = label.data();
    SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&item));
    const DlgTemplate* t = FindFormTemplate("Edit_" + entity.name + "__" + std::to_string(n));
    set->SetPage(n, t, pageProc, object);
    // A page without a template still gets its tab, but EnsurePage will return false for it.
    if (t) {
      const DlgTemplateRect r = DlgTemplateXYWH(*t);
      maxW = std::max(maxW, r.cx), maxH = std::max(maxH, r.cy);
    }
  }
  RECT display{0, 0, maxW, maxH};
  // This converts the largest page size from dialog units to pixels.
  MapDialogRect(form, &display);
  RECT unit{0, 0, 4, 8};  // one dialog unit each way: a quarter and an eighth of the base units
  MapDialogRect(form, &unit);
  RECT frame = display;
  // With TRUE, the display rectangle grows into the whole tab control rectangle, tabs and border
  // included. Its left and top become smaller than the display's.
  SendMessageA(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&frame));
  // The shift puts the tab control's corner one dialog unit in from the form's corner. The display
  // moves with it so it stays inside the tab. Example: with 8 pixels per 4 units and frame.left of
  // -4, dx is 2 + 4 = 6. The tab then starts at x 2 and the pages at x 6.
  const int dx = unit.right / 4 - frame.left, dy = unit.bottom / 8 - frame.top;
  display.left += dx, display.right += dx, display.top += dy, display.bottom += dy;
  frame.left += dx, frame.right += dx, frame.top += dy, frame.bottom += dy;
  // This must come before EnsurePage(0), because InitPageWindow places each page from this
  // rectangle.
  set->SetDisplayRect(display);
  SetWindowPos(tab, 0, frame.left, frame.top, frame.Width(), frame.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (set->EnsurePage(0)) {
    SendMessageA(tab, TCM_SETCURSEL, 0, 0);
    HWND page = set->PageWindow(0);
    // SW_SHOWNA shows the page without activating it, so the focus stays put.
    ShowWindow(page, SW_SHOWNA);
    EnableWindow(page, TRUE);
  }
  // Page 0 is current even when it could not be created.
  set->SetCurrent(0);
  return set;
}

// ---- A page that only shows its controls ----------------------------------------------------

win::INT_PTR PlainPageProc(win::HWND page, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  using namespace win;
  switch (msg) {
    case WM_INITDIALOG:
      // Registering first ties the page to the slot EnsurePage reserved, before the set records
      // and places it.
      WindowManager().RegisterWindow(page);
      TPageSet::InitPageWindow(page);
      // Returning FALSE keeps the dialog manager from moving the focus into the page.
      return FALSE;
    case WM_CTLCOLORSTATIC: return BaseColourStatic(static_cast<HDC>(wParam), static_cast<HWND>(lParam));
    // Releasing the slot frees it for another dialog and drops the page from the count.
    case WM_DESTROY: WindowManager().ReleaseWindow(page); return FALSE;
  }
  return FALSE;
}

}  // namespace varo
