// Property sheets: the frame dialog, its pages and the wizard's buttons.
//
//   1. the sheet's state and pages   2. notifications and page changes   3. the buttons
//   4. the frame's dialog procedure  5. building the frame and PropertySheetA
//
// Pages are created when first shown (classic behaviour: a page's WM_INITDIALOG runs when the user
// reaches it), as child dialogs of the frame placed first among its children so that Tab walks the
// page's controls before the sheet's buttons.
#include "win/property_sheet.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win/control_defs.h"
#include "win/dialog.h"
#include "win/dialog_template.h"
#include "win/message_queue.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
namespace {

// ---- 1. The sheet's state and pages ----------------------------------------------------------

struct Page {
  PROPSHEETPAGEA psp;     // the caller's page; WM_INITDIALOG gets its address
  DialogTemplate layout;  // the page's template, made a hidden child dialog
  // The template rewritten as a child dialog; it must outlive the page's creation.
  std::vector<std::uint8_t> bytes;
  int resourceId = 0;  // MAKEINTRESOURCEA(id) pages: the id PSN_ answers may name
  HWND hwnd = 0;
  // Set on the first attempt even when creation fails, so a failed page is never retried.
  bool created = false;
};

// Owned by PropertySheetA's stack frame when modal, and by ModelessSheets() when modeless. The
// frame's DWLP_USER points to it.
struct Sheet {
  PROPSHEETHEADERA header;
  bool wizard = false, modeless = false, hasFinish = false;
  std::vector<std::unique_ptr<Page>> pages;
  // -1 until the first page has accepted activation.
  int current = -1;
  HWND frame = 0;
  int pageX = 0, pageY = 0;  // where pages sit in the frame (frame dialog units)
  bool ended = false;
  bool dead = false;  // a modeless sheet whose window is gone
};

// Modeless sheets live until their window is destroyed (and a little longer, see WM_NCDESTROY).
std::vector<std::unique_ptr<Sheet>>& ModelessSheets() {
  static std::vector<std::unique_ptr<Sheet>> sheets;
  return sheets;
}

// Null before WM_INITDIALOG and after a modeless frame's WM_NCDESTROY.
Sheet* SheetOf(HWND frame) { return reinterpret_cast<Sheet*>(GetWindowLongPtrA(frame, DWLP_USER)); }

std::string PageTitle(const Page& p) {
  // A title given as a resource id falls back to the template's caption.
  if ((p.psp.dwFlags & PSP_USETITLE) && p.psp.pszTitle && !IS_INTRESOURCE(p.psp.pszTitle)) return p.psp.pszTitle;
  return p.layout.title;
}

// Reads and adjusts a page's template. FALSE when it is missing or invalid.
bool PreparePage(const PROPSHEETPAGEA& psp, Page* page) {
  page->psp = psp;
  const void* data = nullptr;
  if (psp.dwFlags & PSP_DLGINDIRECT) {
    data = psp.pResource;
  } else if (psp.pszTemplate) {
    data = FindDialogResource(psp.pszTemplate);
    // Only pages named by id record it; pages named by string keep 0 and can never match a PSN_
    // answer.
    if (IS_INTRESOURCE(psp.pszTemplate))
      page->resourceId = static_cast<int>(reinterpret_cast<std::uintptr_t>(psp.pszTemplate));
  }
  std::string error;
  // SIZE_MAX is passed because the template's size is not known, so the parser relies on the
  // template's own contents.
  if (!data || !ParseDialogTemplate(data, SIZE_MAX, &page->layout, &error)) return false;
  DialogTemplate child = page->layout;
  // Frame and popup styles are removed and the page becomes a control child at (0,0) without a
  // menu, so it sits inside the frame.
  child.style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED | WS_MINIMIZEBOX |
                   WS_MAXIMIZEBOX | DS_MODALFRAME | DS_CENTER | DS_SYSMODAL | DS_ABSALIGN);
  child.style |= WS_CHILD | DS_CONTROL;
  child.exStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST);
  child.x = child.y = 0;
  child.menu.clear();
  child.menuOrdinal = 0;
  page->bytes = WriteDialogTemplate(child);
  return true;
}

// Creates the page's window on first use; FALSE when it cannot be made.
bool EnsureCreated(Sheet& s, int index) {
  Page& p = *s.pages[static_cast<size_t>(index)];
  // Later calls only report whether the window still exists.
  if (p.created) return IsWindow(p.hwnd) != FALSE;
  p.created = true;
  // A PSPCB_CREATE callback that returns 0 vetoes the page.
  if ((p.psp.dwFlags & PSP_USECALLBACK) && p.psp.pfnCallback && !p.psp.pfnCallback(0, PSPCB_CREATE, &p.psp))
    return false;
  p.hwnd = CreateDialogIndirectParamA(p.psp.hInstance, p.bytes.data(), s.frame, p.psp.pfnDlgProc,
                                      reinterpret_cast<LPARAM>(&p.psp));
  if (!p.hwnd) return false;
  // pageX and pageY are in dialog units; MapDialogRect turns them into pixels with the frame's
  // font.
  RECT at{s.pageX, s.pageY, 0, 0};
  MapDialogRect(s.frame, &at);
  RECT r;
  GetWindowRect(p.hwnd, &r);
  MoveWindow(p.hwnd, at.left, at.top, r.Width(), r.Height(), FALSE);
  // Pages come first in the frame's tab order (after the tab control of a tabbed sheet).
  if (detail::Window* fw = detail::Find(s.frame)) {
    auto& kids = fw->children;
    auto it = std::find(kids.begin(), kids.end(), p.hwnd);
    // Target index 0 for a wizard, or just after the tab control.
    size_t to = 0;
    if (HWND tab = GetDlgItem(s.frame, ID_PSTABCONTROL))
      to = static_cast<size_t>(std::find(kids.begin(), kids.end(), tab) - kids.begin()) + 1;
    // The rotate moves the page to index `to` and shifts the children in between one place on.
    if (it != kids.end() && to <= static_cast<size_t>(it - kids.begin()))
      std::rotate(kids.begin() + static_cast<std::ptrdiff_t>(to), it, it + 1);
  }
  return true;
}

int IndexOfId(const Sheet& s, LRESULT id) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (s.pages[i]->resourceId != 0 && s.pages[i]->resourceId == id) return static_cast<int>(i);
  return -1;
}

int IndexOfHwnd(const Sheet& s, HWND h) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (h && s.pages[i]->hwnd == h) return static_cast<int>(i);
  return -1;
}

HWND CurrentPage(const Sheet& s) {
  // Becomes 0 once the sheet has ended, which makes later notifications to the page no-ops.
  return s.current >= 0 && !s.ended ? s.pages[static_cast<size_t>(s.current)]->hwnd : 0;
}

// ---- 2. Notifications and page changes -------------------------------------------------------

LRESULT Notify(Sheet& s, HWND page, UINT code, LPARAM lParam = 0) {
  // A missing or destroyed page answers 0, which callers read as consent.
  if (!page || !IsWindow(page)) return 0;
  PSHNOTIFY n;
  n.hdr.hwndFrom = s.frame;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lParam;
  return SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

void SetCaption(Sheet& s) {
  const Page& p = *s.pages[static_cast<size_t>(s.current)];
  // A caption given as a resource id is not loaded, so the caption is empty.
  std::string caption = s.header.pszCaption && !IS_INTRESOURCE(s.header.pszCaption) ? s.header.pszCaption : "";
  if (s.wizard) {
    // A wizard's title bar shows the page's title: its own (PSP_USETITLE), else its template's.
    std::string t = PageTitle(p);
    if (!t.empty()) caption = t;
  } else if (s.header.dwFlags & PSH_PROPTITLE) {
    caption += " Properties";
  }
  SetWindowTextA(s.frame, caption.c_str());
}

// Shows page `target`, asking it first (PSN_SETACTIVE). A page that answers -1 is skipped in the
// direction of travel; one that names another page's id sends the sheet there. FALSE when no page
// accepted: the old page stays.
bool Activate(Sheet& s, int target, int direction) {
  int old = s.current;
  // The guard allows at most pages + 1 attempts, so pages that redirect to each other cannot loop
  // forever.
  for (size_t guard = 0; guard <= s.pages.size(); ++guard) {
    if (target < 0 || target >= static_cast<int>(s.pages.size())) return false;
    if (!EnsureCreated(s, target)) return false;
    HWND page = s.pages[static_cast<size_t>(target)]->hwnd;
    s.current = target;  // the page may ask the sheet for its current page while it answers
    LRESULT r = Notify(s, page, PSN_SETACTIVE);
    // The page may have closed the sheet while answering.
    if (!IsWindow(s.frame) || s.ended) return true;
    if (r == 0) {
      for (size_t i = 0; i < s.pages.size(); ++i)
        if (static_cast<int>(i) != target && s.pages[i]->hwnd) ShowWindow(s.pages[i]->hwnd, SW_HIDE);
      ShowWindow(page, SW_SHOWNA);
      if (HWND tab = GetDlgItem(s.frame, ID_PSTABCONTROL))
        SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(target), 0);
      SetCaption(s);
      // Focus moves only when it is not already in the page: to the page's first tab stop, else to
      // a usable Next or OK.
      if (!detail::IsDescendant(page, GetFocus())) {
        if (HWND first = GetNextDlgTabItem(page, 0, FALSE); first && detail::IsDescendant(page, first))
          SetFocus(first);
        else if (HWND next = GetDlgItem(s.frame, s.wizard ? ID_WIZNEXT : IDOK);
                 next && IsWindowVisible(next) && IsWindowEnabled(next))
          SetFocus(next);
      }
      return true;
    }
    s.current = old;
    if (r == -1) {
      // Tab clicks and PSM_SETCURSEL pass direction 0, so a page that refuses is not skipped past.
      if (direction == 0) return false;
      target += direction;
    } else {
      // An unknown id gives -1, which the next pass rejects.
      target = IndexOfId(s, r);
    }
  }
  return false;
}

// Leaves the current page for another (PSN_KILLACTIVE may refuse).
bool ChangePage(Sheet& s, int target, int direction) {
  if (HWND cur = CurrentPage(s); cur && Notify(s, cur, PSN_KILLACTIVE) != 0) return false;
  return Activate(s, target, direction);
}

void End(Sheet& s, INT_PTR result) {
  // Set before the window goes, so CurrentPage returns 0 and Press ignores later buttons.
  s.ended = true;
  if (s.modeless)
    DestroyWindow(s.frame);
  else
    EndDialog(s.frame, result);
}

// ---- 3. The buttons --------------------------------------------------------------------------

void UpdateDefault(Sheet& s) {
  int id = 0;
  // The first visible, enabled button among Finish, Next and OK becomes the default.
  for (int candidate : {ID_WIZFINISH, ID_WIZNEXT, IDOK}) {
    HWND b = GetDlgItem(s.frame, candidate);
    if (b && IsWindowVisible(b) && IsWindowEnabled(b)) {
      id = candidate;
      break;
    }
  }
  if (id) SendMessageA(s.frame, DM_SETDEFID, static_cast<WPARAM>(id), 0);
  HWND focus = GetFocus();
  // Focus on a frame button that is now hidden or disabled moves to the default.
  if (focus && GetParent(focus) == s.frame && (!IsWindowVisible(focus) || !IsWindowEnabled(focus)))
    if (HWND def = GetDlgItem(s.frame, id)) SetFocus(def);
}

void SetWizButtons(Sheet& s, LPARAM flags) {
  HWND back = GetDlgItem(s.frame, ID_WIZBACK), next = GetDlgItem(s.frame, ID_WIZNEXT),
       finish = GetDlgItem(s.frame, ID_WIZFINISH);
  EnableWindow(back, (flags & PSWIZB_BACK) ? TRUE : FALSE);
  // Back is always shown and enabled only by its flag.
  ShowWindow(back, SW_SHOWNA);
  // With a separate Finish button, Next and Finish are both shown and enabled by their flags.
  if (s.hasFinish) {
    EnableWindow(next, (flags & PSWIZB_NEXT) ? TRUE : FALSE);
    EnableWindow(finish, (flags & PSWIZB_FINISH) ? TRUE : FALSE);
  } else if (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) {
    // Finish takes the place of Next.
    ShowWindow(next, SW_HIDE);
    ShowWindow(finish, SW_SHOWNA);
    EnableWindow(finish, (flags & PSWIZB_FINISH) ? TRUE : FALSE);
  } else {
    ShowWindow(finish, SW_HIDE);
    ShowWindow(next, SW_SHOWNA);
    EnableWindow(next, (flags & PSWIZB_NEXT) ? TRUE : FALSE);
  }
  UpdateDefault(s);
}

// Sends PSN_APPLY to every page made; a page that answers PSNRET_INVALID... keeps the sheet open
// and (PSNRET_INVALID) is shown.
bool Apply(Sheet& s, bool closing) {
  // The current page validates first; the lParam of PSN_APPLY is TRUE only when OK closes the
  // sheet.
  if (HWND cur = CurrentPage(s); cur && Notify(s, cur, PSN_KILLACTIVE) != 0) return false;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    LRESULT r = Notify(s, s.pages[i]->hwnd, PSN_APPLY, closing ? TRUE : FALSE);
    if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
      // PSNRET_INVALID also brings the failing page forward; PSNRET_INVALID_NOCHANGEPAGE leaves
      // the current page shown.
      if (r == PSNRET_INVALID && static_cast<int>(i) != s.current) Activate(s, static_cast<int>(i), 0);
      return false;
    }
  }
  EnableWindow(GetDlgItem(s.frame, ID_APPLY_NOW), FALSE);
  return true;
}

void Press(Sheet& s, int button) {
  HWND cur = CurrentPage(s);
  if (s.ended) return;
  switch (button) {
    case ID_WIZNEXT:
    case ID_WIZBACK: {
      HWND b = GetDlgItem(s.frame, button);
      // Hidden or disabled buttons do nothing, also when they are pressed through PSM_PRESSBUTTON.
      if (!b || !IsWindowEnabled(b) || !IsWindowVisible(b)) return;
      int dir = button == ID_WIZNEXT ? 1 : -1;
      LRESULT r = Notify(s, cur, button == ID_WIZNEXT ? PSN_WIZNEXT : PSN_WIZBACK);
      // -1 stays on the page, 0 moves one page in the button's direction, and any other value
      // names a page id. Back on page 2 with answer 0 goes to page 1.
      if (r == -1 || s.ended || !IsWindow(s.frame)) return;
      int target = r == 0 ? s.current + dir : IndexOfId(s, r);
      if (target >= 0 && target < static_cast<int>(s.pages.size())) ChangePage(s, target, dir);
      return;
    }
    case ID_WIZFINISH: {
      HWND b = GetDlgItem(s.frame, ID_WIZFINISH);
      if (!b || !IsWindowEnabled(b) || !IsWindowVisible(b)) return;
      // A nonzero answer keeps the wizard open.
      if (Notify(s, cur, PSN_WIZFINISH) != 0 || s.ended) return;
      End(s, 1);
      return;
    }
    case IDOK:
      // OK and Apply do nothing in a wizard.
      if (!s.wizard && Apply(s, true)) End(s, 1);
      return;
    case ID_APPLY_NOW:
      if (!s.wizard && IsWindowEnabled(GetDlgItem(s.frame, ID_APPLY_NOW))) Apply(s, false);
      return;
    case IDCANCEL: {
      HWND b = GetDlgItem(s.frame, IDCANCEL);
      // Cancel is disabled after PSM_CANCELTOCLOSE, and a press is then ignored.
      if (b && !IsWindowEnabled(b)) return;
      if (Notify(s, cur, PSN_QUERYCANCEL) != 0 || s.ended) return;
      // Pages never created have no window, so Notify skips them.
      for (auto& p : s.pages) Notify(s, p->hwnd, PSN_RESET, FALSE);
      End(s, 0);
      return;
    }
    case IDHELP: Notify(s, cur, PSN_HELP); return;
  }
}

int ButtonOf(WPARAM psbtn) {
  switch (psbtn) {
    case PSBTN_BACK: return ID_WIZBACK;
    case PSBTN_NEXT: return ID_WIZNEXT;
    case PSBTN_FINISH: return ID_WIZFINISH;
    case PSBTN_OK: return IDOK;
    case PSBTN_APPLYNOW: return ID_APPLY_NOW;
    case PSBTN_CANCEL: return IDCANCEL;
    case PSBTN_HELP: return IDHELP;
  }
  // An unknown PSBTN_ value gives 0, which Press ignores.
  return 0;
}

// ---- 4. The frame's dialog procedure ---------------------------------------------------------

INT_PTR Answer(HWND frame, LRESULT value) {
  // A dialog procedure returns its answer through DWLP_MSGRESULT and reports TRUE.
  SetWindowLongPtrA(frame, DWLP_MSGRESULT, value);
  return TRUE;
}

INT_PTR SheetProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // lParam is the Sheet that PropertySheetA passed in.
    Sheet& s = *reinterpret_cast<Sheet*>(lParam);
    // Stored first, so messages sent during the rest of initialisation find the sheet.
    SetWindowLongPtrA(h, DWLP_USER, lParam);
    s.frame = h;
    if (HWND tab = GetDlgItem(h, ID_PSTABCONTROL)) {
      for (auto& p : s.pages) {
        std::string t = PageTitle(*p);
        TCITEMA item;
        item.mask = TCIF_TEXT;
        item.pszText = t.data();
        // Each page's tab is inserted at the end, at index equal to the current count.
        SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0)),
                     reinterpret_cast<LPARAM>(&item));
      }
    }
    // Back and Next stay enabled until a page's PSN_SETACTIVE sets others.
    if (s.wizard) SetWizButtons(s, PSWIZB_BACK | PSWIZB_NEXT);
    EnableWindow(GetDlgItem(h, ID_APPLY_NOW), FALSE);  // until a page reports a change
    if ((s.header.dwFlags & PSH_USECALLBACK) && s.header.pfnCallback) s.header.pfnCallback(h, PSCB_INITIALIZED, 0);
    int start = 0;
    if (s.header.dwFlags & PSH_USEPSTARTPAGE) {
      // The match is by page title and the last match wins; no match or no name leaves page 0.
      for (size_t i = 0; i < s.pages.size(); ++i)
        if (s.header.pStartPage && PageTitle(*s.pages[i]) == s.header.pStartPage) start = static_cast<int>(i);
    } else if (s.header.nStartPage < s.pages.size()) {
      start = static_cast<int>(s.header.nStartPage);
    }
    // If no page accepts, the sheet ends with -1.
    if (!Activate(s, start, 1) && !s.ended) End(s, -1);
    return FALSE;  // the page chose the focus
  }
  Sheet* s = SheetOf(h);
  if (!s) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) Press(*s, LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      // Only the tab control's notifications are handled here.
      if (hdr->idFrom != static_cast<UINT_PTR>(ID_PSTABCONTROL)) return FALSE;
      if (hdr->code == TCN_SELCHANGING) {
        HWND cur = CurrentPage(*s);
        // TRUE refuses the tab change.
        return Answer(h, cur && Notify(*s, cur, PSN_KILLACTIVE) != 0 ? TRUE : FALSE);
      }
      if (hdr->code == TCN_SELCHANGE) {
        int to = static_cast<int>(SendMessageA(hdr->hwndFrom, TCM_GETCURSEL, 0, 0));
        // When the chosen page refuses, the tab goes back to the current page.
        if (!Activate(*s, to, 0)) SendMessageA(hdr->hwndFrom, TCM_SETCURSEL, static_cast<WPARAM>(s->current), 0);
      }
      return TRUE;
    }
    case PSM_SETWIZBUTTONS:
      if (s->wizard) SetWizButtons(*s, lParam);
      return Answer(h, 0);
    case PSM_PRESSBUTTON: Press(*s, ButtonOf(wParam)); return Answer(h, 0);
    case PSM_SETCURSEL: {
      int to = static_cast<int>(wParam);
      // A negative index means lParam holds the page's window.
      if (to < 0) to = IndexOfHwnd(*s, static_cast<HWND>(lParam));
      return Answer(h, to >= 0 && ChangePage(*s, to, 0) ? TRUE : FALSE);
    }
    case PSM_SETCURSELID: {
      int to = IndexOfId(*s, lParam);
      return Answer(h, to >= 0 && ChangePage(*s, to, 0) ? TRUE : FALSE);
    }
    case PSM_GETCURRENTPAGEHWND: return Answer(h, static_cast<LRESULT>(CurrentPage(*s)));
    case PSM_GETTABCONTROL: return Answer(h, static_cast<LRESULT>(GetDlgItem(h, ID_PSTABCONTROL)));
    // An out-of-range index gives 0.
    case PSM_INDEXTOHWND: return Answer(h, wParam < s->pages.size() ? static_cast<LRESULT>(s->pages[wParam]->hwnd) : 0);
    case PSM_HWNDTOINDEX: return Answer(h, IndexOfHwnd(*s, static_cast<HWND>(wParam)));
    case PSM_IDTOINDEX: return Answer(h, IndexOfId(*s, lParam));
    case PSM_INDEXTOID: return Answer(h, wParam < s->pages.size() ? s->pages[wParam]->resourceId : 0);
    case PSM_SETFINISHTEXTA:
      // Hides Back and Next and shows an enabled Finish carrying the new text.
      if (HWND finish = GetDlgItem(h, ID_WIZFINISH)) {
        SetWindowTextA(finish, lParam ? reinterpret_cast<const char*>(lParam) : "");
        ShowWindow(GetDlgItem(h, ID_WIZNEXT), SW_HIDE);
        ShowWindow(GetDlgItem(h, ID_WIZBACK), SW_HIDE);
        ShowWindow(finish, SW_SHOWNA);
        EnableWindow(finish, TRUE);
        UpdateDefault(*s);
      }
      return Answer(h, 0);
    case PSM_SETTITLEA: {
      std::string t =
          lParam && !IS_INTRESOURCE(reinterpret_cast<const void*>(lParam)) ? reinterpret_cast<const char*>(lParam) : "";
      // A PSH_PROPTITLE flag in wParam appends " Properties".
      if (wParam & PSH_PROPTITLE) t += " Properties";
      SetWindowTextA(h, t.c_str());
      return Answer(h, 0);
    }
    case PSM_CHANGED: EnableWindow(GetDlgItem(h, ID_APPLY_NOW), TRUE); return Answer(h, 0);
    case PSM_UNCHANGED: EnableWindow(GetDlgItem(h, ID_APPLY_NOW), FALSE); return Answer(h, 0);
    case PSM_APPLY: return Answer(h, !s->wizard && Apply(*s, false) ? TRUE : FALSE);
    case PSM_CANCELTOCLOSE:
      SetDlgItemTextA(h, IDOK, "Close");
      EnableWindow(GetDlgItem(h, IDCANCEL), FALSE);
      return Answer(h, 0);
    case PSM_ADDPAGE:
    case PSM_REMOVEPAGE: return Answer(h, FALSE);  // page handles are not supported
    case WM_NCDESTROY:
      // Modeless sheets release their pages here; PropertySheetA releases modal ones after the
      // dialog returns.
      if (s->modeless) {
        // Cleared so that messages after this point find no sheet.
        SetWindowLongPtrA(h, DWLP_USER, 0);
        for (auto& p : s->pages)
          if ((p->psp.dwFlags & PSP_USECALLBACK) && p->psp.pfnCallback) p->psp.pfnCallback(0, PSPCB_RELEASE, &p->psp);
        s->ended = s->dead = true;  // freed by the next PropertySheetA: callers up the stack may still look
      }
      return FALSE;
  }
  return FALSE;
}

// ---- 5. Building the frame and PropertySheetA ------------------------------------------------

std::vector<std::uint8_t> BuildFrame(Sheet& s) {
  // The frame is as large as the largest page, in dialog units.
  int w = 0, h = 0;
  for (auto& p : s.pages) w = std::max<int>(w, p->layout.cx), h = std::max<int>(h, p->layout.cy);
  const DialogTemplate& first = s.pages.front()->layout;
  // Uses the first page's font when it sets one, otherwise a default face at 8 points.
  std::string face = (first.style & DS_SETFONT) ? first.face : "MS Sans Serif";
  int points = (first.style & DS_SETFONT) ? first.pointSize : 8;
  bool help = (s.header.dwFlags & PSH_HASHELP) != 0;
  const int bw = 50, bh = 14, gap = 4, margin = 7;
  // A wizard has Back, Next and Cancel, plus Finish with PSH_WIZARDHASFINISH. A tabbed sheet has
  // OK and Cancel, plus Apply unless PSH_NOAPPLYNOW. Help adds one more.
  int buttons = s.wizard ? (s.hasFinish ? 4 : 3) : (s.header.dwFlags & PSH_NOAPPLYNOW) ? 2 : 3;
  if (help) ++buttons;
  int contentW = s.wizard ? w : w + 8;
  // The width also fits the button row: 3 buttons need 3 * 54 + 14 = 176.
  int width = std::max(contentW, buttons * (bw + gap) + 2 * margin);
  int pagesBottom;
  if (s.wizard) {
    s.pageX = 0, s.pageY = 0;
    pagesBottom = h;
  } else {
    // Pages sit at (8,20) inside the tab control at (4,4), which is w + 8 by h + 20.
    s.pageX = 8, s.pageY = 20;
    pagesBottom = h + 24;
  }
  // For example, a wizard with pages 140 high is 140 + 8 + 14 + 7 = 169 high.
  int height = pagesBottom + 8 + bh + margin;
  std::string caption = s.header.pszCaption && !IS_INTRESOURCE(s.header.pszCaption) ? s.header.pszCaption : "";
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_3DLOOK | WS_VISIBLE;
  DialogTemplateWriter t(style, 0, 0, width, height, caption, "", face, points);
  if (!s.wizard) t.AddItem(0, WC_TABCONTROL, "", ID_PSTABCONTROL, 4, 4, w + 8, h + 20, WS_TABSTOP | WS_GROUP);
  int y = pagesBottom + 8;
  if (s.wizard) t.AddItem(atom::kStatic, "", -1, 0, pagesBottom + 3, width, 1, SS_ETCHEDHORZ);
  int x = width - margin - bw;
  std::vector<std::pair<int, const char*>> row;  // right to left
  if (help) row.push_back({IDHELP, "&Help"});
  if (s.wizard) {
    row.push_back({IDCANCEL, "Cancel"});
    if (s.hasFinish) row.push_back({ID_WIZFINISH, "Finish"});
    row.push_back({ID_WIZNEXT, "&Next >"});
    row.push_back({ID_WIZBACK, "< &Back"});
  } else {
    if (!(s.header.dwFlags & PSH_NOAPPLYNOW)) row.push_back({ID_APPLY_NOW, "&Apply"});
    row.push_back({IDCANCEL, "Cancel"});
    row.push_back({IDOK, "OK"});
  }
  std::vector<std::pair<int, int>> placed;  // id, x
  for (auto& [id, text] : row) {
    // On a wizard 200 wide without Finish, Cancel goes at 143, Next at 89 and Back at 39, touching
    // Next.
    placed.push_back({id, x});
    // Back and Next touch, as in the classic wizard; other buttons keep a gap.
    x -= bw + (id == ID_WIZNEXT ? 0 : gap);
  }
  // Written left to right so that Tab walks them in reading order.
  for (auto it = row.rbegin(); it != row.rend(); ++it) {
    int bx = 0;
    for (auto& [id, px] : placed)
      if (id == it->first) bx = px;
    DWORD bs =
        WS_TABSTOP | WS_GROUP | (it->first == ID_WIZNEXT || it->first == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    t.AddItem(atom::kButton, it->second, it->first, bx, y, bw, bh, bs);
    if (s.wizard && !s.hasFinish && it->first == ID_WIZNEXT)  // Finish shares Next's place, hidden
      t.AddItem(atom::kButton, "Finish", ID_WIZFINISH, bx, y, bw, bh, WS_TABSTOP | WS_GROUP);
  }
  return t.Bytes();
}

}  // namespace

INT_PTR PropertySheetA(const PROPSHEETHEADERA* header) {
  // Requires pages given as an array of structures (PSH_PROPSHEETPAGE); returns -1 otherwise.
  if (!header || header->nPages == 0 || !(header->dwFlags & PSH_PROPSHEETPAGE) || !header->ppsp) return -1;
  auto& modeless = ModelessSheets();
  // Frees modeless sheets whose windows were destroyed since the last call.
  std::erase_if(modeless, [](const std::unique_ptr<Sheet>& m) { return m->dead; });
  auto owned = std::make_unique<Sheet>();
  Sheet& s = *owned;
  s.header = *header;
  s.wizard = (header->dwFlags & PSH_WIZARD) != 0;
  s.hasFinish = s.wizard && (header->dwFlags & PSH_WIZARDHASFINISH);
  s.modeless = (header->dwFlags & PSH_MODELESS) != 0;
  // The pages follow each other at the stride their dwSize declares (a caller may use a larger
  // structure than ours); what we know of each is copied.
  const auto* at = reinterpret_cast<const unsigned char*>(header->ppsp);
  for (UINT i = 0; i < header->nPages; ++i) {
    const auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(at);
    // dwSize must cover the fields up to pfnCallback; a shorter page fails the whole call.
    if (psp->dwSize < offsetof(PROPSHEETPAGEA, pfnCallback)) return -1;
    PROPSHEETPAGEA copy;
    // Copies only what both the caller's structure and this one hold; fields past the caller's
    // dwSize keep their defaults.
    std::memcpy(static_cast<void*>(&copy), psp, std::min<std::size_t>(psp->dwSize, sizeof copy));
    auto page = std::make_unique<Page>();
    if (!PreparePage(copy, page.get())) return -1;
    s.pages.push_back(std::move(page));
    // Each page is reached by stepping the caller's own dwSize.
    at += psp->dwSize;
  }
  std::vector<std::uint8_t> frame = BuildFrame(s);
  if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback)
    header->pfnCallback(0, PSCB_PRECREATE, reinterpret_cast<LPARAM>(frame.data()));
  if (s.modeless) {
    // The sheet is moved into the list before creation so it outlives this call, and `dead` lets a
    // failed one be freed later.
    modeless.push_back(std::move(owned));
    HWND h = CreateDialogIndirectParamA(header->hInstance, frame.data(), header->hwndParent, SheetProc,
                                        reinterpret_cast<LPARAM>(&s));
    if (!h) s.dead = true;
    return h ? static_cast<INT_PTR>(h) : -1;
  }
  // Modal: `s` lives in this frame until the dialog ends, and page callbacks are released only
  // then.
  INT_PTR result = DialogBoxIndirectParamA(header->hInstance, frame.data(), header->hwndParent, SheetProc,
                                           reinterpret_cast<LPARAM>(&s));
  for (auto& p : s.pages)
    if ((p->psp.dwFlags & PSP_USECALLBACK) && p->psp.pfnCallback) p->psp.pfnCallback(0, PSPCB_RELEASE, &p->psp);
  return result;
}

}  // namespace win
