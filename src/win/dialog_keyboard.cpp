// IsDialogMessage: the keyboard rules of dialogs. Tab and Shift+Tab move over the WS_TABSTOP
// controls in order; the arrow keys move inside a group (radio buttons are checked as they get the
// focus); Enter presses the focused push button, else the default button, else IDOK; Esc sends
// IDCANCEL; Alt+letter (or the letter alone when the focused control takes no characters) goes to
// the control whose text marks that letter with "&" (a label passes it to the next control).
// A control keeps any key it claims through WM_GETDLGCODE.
#include <cctype>
#include <functional>
#include <vector>

#include "win/control_defs.h"
#include "win/dialog.h"
#include "win/message_queue.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
namespace {

void FocusControl(HWND c) {
  SetFocus(c);
  if (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(c, EM_SETSEL, 0, -1);
}

void PressButton(HWND dlg, int id, HWND button) {
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), static_cast<LPARAM>(button));
}

// The dialog (or page) that directly holds a control: that is where WM_COMMAND goes.
HWND HolderOf(HWND control) { return GetParent(control); }

bool HandleMnemonic(HWND dlg, char key) {
  key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
  std::vector<HWND> all;
  // Walk every control in order (not only tab stops: labels carry mnemonics too).
  std::function<void(HWND)> collect = [&](HWND p) {
    detail::Window* w = detail::Find(p);
    if (!w) return;
    for (HWND c : w->children) {
      detail::Window* cw = detail::Find(c);
      if (!cw) continue;
      if (cw->exStyle & WS_EX_CONTROLPARENT)
        collect(c);
      else
        all.push_back(c);
    }
  };
  collect(dlg);
  HWND focus = GetFocus();
  int start = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == focus) start = static_cast<int>(i) + 1;
  int n = static_cast<int>(all.size());
  for (int k = 0; k < n; ++k) {
    HWND c = all[(start + k) % n];
    if (!IsWindowVisible(c) || !IsWindowEnabled(c)) continue;
    detail::Window* cw = detail::Find(c);
    if (!cw || ((cw->style & SS_NOPREFIX) && detail::KindOf(*cw) == ControlKind::kStatic)) continue;
    char m = 0;
    detail::StripMnemonic(cw->text, &m);
    if (m != key) continue;
    if (detail::KindOf(*cw) == ControlKind::kStatic ||
        (detail::KindOf(*cw) == ControlKind::kButton && (cw->style & BS_TYPEMASK) == BS_GROUPBOX)) {
      // A label: the focus goes to the next control that takes it.
      for (int j = 1; j < n; ++j) {
        HWND next = all[((start + k) % n + j) % n];
        detail::Window* nw = detail::Find(next);
        if (nw && detail::KindOf(*nw) != ControlKind::kStatic && IsWindowVisible(next) && IsWindowEnabled(next) &&
            (nw->style & WS_TABSTOP)) {
          FocusControl(next);
          return true;
        }
      }
      return true;
    }
    LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
    if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) {
      DWORD type = cw->style & BS_TYPEMASK;
      if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_OWNERDRAW) SetFocus(c);
      SendMessageA(c, BM_CLICK, 0, 0);
    } else {
      FocusControl(c);
    }
    return true;
  }
  return false;
}

}  // namespace

BOOL IsDialogMessageA(HWND dlg, MSG* msg) {
  if (!msg || !IsWindow(dlg)) return FALSE;
  if (msg->hwnd != dlg && !detail::IsDescendant(dlg, msg->hwnd)) return FALSE;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) {
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
  }
  HWND target = msg->hwnd;
  LRESULT code = target != dlg ? SendMessageA(target, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  if (code & DLGC_WANTALLKEYS) {
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
  }
  if (m == WM_SYSCHAR) {
    if (!HandleMnemonic(dlg, static_cast<char>(msg->wParam)) &&
        !detail::MenuMnemonic(GetTopLevel(dlg), static_cast<char>(msg->wParam)))
      MessageBeep(0);
    return TRUE;
  }
  if (m == WM_CHAR) {
    unsigned char c = static_cast<unsigned char>(msg->wParam);
    if (c == '\t' || c == '\r' || c == 27) return TRUE;  // already handled as key-downs
    if (!(code & DLGC_WANTCHARS) && std::isalnum(c) && HandleMnemonic(dlg, static_cast<char>(c))) return TRUE;
    DispatchMessageA(msg);
    return TRUE;
  }
  // WM_KEYDOWN
  switch (msg->wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) break;
      if (GetKeyState(VK_CONTROL) < 0) break;
      if (HWND next = GetNextDlgTabItem(dlg, GetFocus(), GetKeyState(VK_SHIFT) < 0)) FocusControl(next);
      return TRUE;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) break;
      bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
      HWND next = GetNextDlgGroupItem(dlg, GetFocus(), back ? TRUE : FALSE);
      if (next && next != GetFocus()) {
        FocusControl(next);
        LRESULT nc = SendMessageA(next, WM_GETDLGCODE, 0, 0);
        if ((nc & DLGC_RADIOBUTTON) && (GetWindowLongA(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          SendMessageA(next, BM_CLICK, 0, 0);
      }
      return TRUE;
    }
    case VK_RETURN: {
      HWND focus = GetFocus();
      LRESULT fc = focus ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
      if (focus && (fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && detail::IsDescendant(dlg, focus)) {
        PressButton(HolderOf(focus), GetDlgCtrlID(focus), focus);
        return TRUE;
      }
      LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
      int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
      HWND button = GetDlgItem(dlg, id);
      if (button && !IsWindowVisible(button)) return TRUE;
      PressButton(dlg, id, button);
      return TRUE;
    }
    case VK_ESCAPE: {
      HWND button = GetDlgItem(dlg, IDCANCEL);
      if (button && !IsWindowEnabled(button)) return TRUE;
      SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(button));
      return TRUE;
    }
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

}  // namespace win
