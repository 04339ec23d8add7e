// The frame of a top-level window under the display's pointer. A click that reaches a top-level
// window with a position is a press and release at that screen point: WM_NCHITTEST names the part
// of the window there; in the client area the window gets WM_LBUTTONDOWN and WM_LBUTTONUP (client
// coordinates), on the frame WM_NCLBUTTONDOWN with the part. What the frame parts do (the caption
// buttons close, minimise, maximise and restore) is DefWindowProc's answer to WM_NCLBUTTONDOWN, so
// a window procedure that takes the message instead (help mode) stops it. Dragging the caption and
// the borders is the display's own; it reports the result as a move or resize.
//
// The parts are where the web display draws them (web/client/windows.js and style.css; change
// both together). Measured from the window's outer edge: the frame is FrameInsets().left pixels
// on every side (sizing border or plain border), the caption band the next kCaptionHeight pixels (win/metrics.h), the
// menu bar the rest down to the client area. In the caption, from its right end: a 2-pixel gap and the close box (16
// pixels), a 4-pixel gap and the maximise box (16), a 2-pixel gap and the minimise box (16); each box and its gap are
// present with the box's style, and the boxes cover rows 2 to 16 of the band. From its left end the window's icon
// (4-pixel gap, 16-pixel icon, 3-pixel gap) when it has one.
#include "win/message_queue.h"
#include "win/metrics.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
namespace detail {
namespace {

using metrics::kCaptionHeight;
constexpr int kBoxWidth = 16, kBoxTop = 2, kBoxBottom = 17;  // rows [2, 17) of the band
constexpr int kCloseGap = 2, kMaximizeGap = 4, kMinimizeGap = 2;
constexpr int kIconSlot = 4 + 16 + 3;

LRESULT SizingPart(bool left, bool right, bool top, bool bottom) {
  if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
  if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
  return left ? HTLEFT : HTRIGHT;
}

// The caption band (x from its left end, from its right end, y from its top): the boxes at the
// right, the icon at the left, the title between and around them.
LRESULT CaptionPart(const Window& w, int fromLeft, int fromRight, int y) {
  if (!(w.style & WS_SYSMENU)) return HTCAPTION;
  if (y >= kBoxTop && y < kBoxBottom) {
    int at = 0;  // from the right: each box after its own gap
    auto box = [&](int gap) {
      at += gap;
      bool hit = fromRight >= at && fromRight < at + kBoxWidth;
      at += kBoxWidth;
      return hit;
    };
    if (box(kCloseGap)) return HTCLOSE;
    if ((w.style & WS_MAXIMIZEBOX) && box(kMaximizeGap)) return HTMAXBUTTON;
    if ((w.style & WS_MINIMIZEBOX) && box(kMinimizeGap)) return HTMINBUTTON;
  }
  if (fromLeft < kIconSlot && WindowIcon(w)) return HTSYSMENU;
  return HTCAPTION;
}

}  // namespace

LRESULT NonClientHitTest(HWND hwnd, POINT p) {
  Window* w = Find(hwnd);
  if (!w) return HTNOWHERE;
  RECT r;
  GetWindowRect(hwnd, &r);
  if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return HTNOWHERE;
  if (w->style & WS_CHILD) return HTCLIENT;
  RECT in = FrameInsets(*w);
  if (p.x >= r.left + in.left && p.x < r.right - in.right && p.y >= r.top + in.top && p.y < r.bottom - in.bottom)
    return HTCLIENT;
  const int f = in.left;
  bool left = p.x < r.left + f, right = p.x >= r.right - f, top = p.y < r.top + f, bottom = p.y >= r.bottom - f;
  if (left || right || top || bottom) {
    bool sizable = (w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE) && !w->minimized;
    return sizable ? SizingPart(left, right, top, bottom) : HTBORDER;
  }
  const int y = p.y - (r.top + f);
  if ((w->style & WS_CAPTION) == WS_CAPTION && y < kCaptionHeight)
    return CaptionPart(*w, p.x - (r.left + f), (r.right - f) - 1 - p.x, y);
  return w->menu ? HTMENU : HTBORDER;  // between the caption and the client area: the menu bar
}

LRESULT NonClientButtonDown(HWND hwnd, WPARAM part, LPARAM point) {
  Window* w = Find(hwnd);
  if (!w || (w->style & WS_CHILD)) return 0;
  switch (static_cast<LRESULT>(part)) {
    case HTCLOSE:
      if (w->style & WS_SYSMENU) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, point);
      return 0;
    case HTMINBUTTON:
      if (w->style & WS_MINIMIZEBOX) SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, point);
      return 0;
    case HTMAXBUTTON:
      if (w->style & WS_MAXIMIZEBOX)
        SendMessageA(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, point);
      return 0;
  }
  return 0;  // the caption, the icon, the menu bar's background and the borders: nothing on a click
}

LRESULT TopLevelClick(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  SetActiveWindow(GetTopLevel(hwnd));
  Window* w = Find(hwnd);
  if (!w || (w->style & WS_CHILD) || !(wParam & INPUT_HAS_POSITION)) return 0;
  LRESULT part = SendMessageA(hwnd, WM_NCHITTEST, 0, lParam);
  if (!IsWindow(hwnd) || part == HTNOWHERE) return 0;
  if (part != HTCLIENT) {
    SendMessageA(hwnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(part), lParam);
    return 0;
  }
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(hwnd, &p);
  LPARAM at = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
  SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (IsWindow(hwnd)) SendMessageA(hwnd, WM_LBUTTONUP, 0, at);
  return 0;
}

}  // namespace detail
}  // namespace win
