// DefWindowProc: what a window does with every message its procedure passes on.
#include <algorithm>
#include <cstring>

#include "win/control_defs.h"
#include "win/message_queue.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  detail::Window* w = detail::Find(hwnd);
  // An unknown handle gets 0 for every message.
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    // A null lParam sets the text to empty.
    case WM_SETTEXT: w->text = lParam ? reinterpret_cast<const char*>(lParam) : ""; return TRUE;
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lParam);
      // wParam is the buffer size including the terminator, so a size of 0 writes nothing.
      if (!buf || wParam == 0) return 0;
      // At most wParam - 1 bytes are copied and the count excludes the terminator; e.g. size 4
      // with text "hello" writes "hel" and returns 3.
      size_t n = std::min<size_t>(wParam - 1, w->text.size());
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off before comparing; unlisted commands do
      // nothing and return 0.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
      }
      return 0;
    case WM_ACTIVATE:
      // Any activation other than WA_INACTIVE takes focus, unless the window is minimized or the
      // focus is already inside it.
      if (LOWORD(wParam) != WA_INACTIVE && !w->minimized && !detail::IsDescendant(hwnd, GetFocus())) SetFocus(hwnd);
      return 0;
    case WM_SETFONT: w->font = static_cast<HFONT>(wParam); return 0;
    case WM_SETICON: {
      // ICON_SMALL selects the small slot and any other wParam the large one; the previous handle
      // is returned.
      HICON& slot = wParam == ICON_SMALL ? w->smallIcon : w->icon;
      HICON old = slot;
      slot = static_cast<HICON>(lParam);
      return static_cast<LRESULT>(old);
    }
    case WM_GETICON: return static_cast<LRESULT>(wParam == ICON_SMALL ? w->smallIcon : w->icon);
    case WM_PAINT: {  // validates: the window painted nothing
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_GETFONT: return static_cast<LRESULT>(w->font);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return detail::DefaultCtlColor(hwnd, msg, wParam, lParam);
    case WM_SYSKEYDOWN:
      // Alt+F4 posts the close to the top-level window, so it runs after the current message
      // returns.
      if (wParam == VK_F4) PostMessageA(GetTopLevel(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_INPUT_MOVE:
    case WM_INPUT_RESIZE:
    case WM_INPUT_SHOW:
    case WM_INPUT_ACTIVATE: return detail::FrameInput(hwnd, msg, wParam, lParam);
    case WM_INPUT_FOCUS: SetFocus(hwnd); return 0;
    case WM_INPUT_CLICK:  // a click on a window's background activates (and raises) it; on a
      return detail::TopLevelClick(hwnd, wParam, lParam);  // top-level window: client or frame press
    case WM_NCHITTEST: return detail::NonClientHitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCLBUTTONDOWN: return detail::NonClientButtonDown(hwnd, wParam, lParam);
    case WM_INPUT_CLOSE: SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); return 0;
    case WM_SYSCHAR:  // Alt+letter opens the menu bar's popup that the letter marks
      // Beeps when no menu bar popup matches the letter.
      if (!detail::MenuMnemonic(GetTopLevel(hwnd), static_cast<char>(wParam))) MessageBeep(0);
      return 0;
    case WM_INPUT_MENUHOVER:
    case WM_INPUT_MENUCHOOSE:
    case WM_INPUT_MENUCLOSE:
    case WM_INPUT_MENUKEY: return detail::MenuInput(hwnd, msg, wParam, lParam);
  }
  // Any message not handled above returns 0.
  return 0;
}

}  // namespace win
