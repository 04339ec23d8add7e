// The frame of top-level windows: maximising, minimising and restoring, the tracking sizes a window
// procedure sets in WM_GETMINMAXINFO, the screen and its work area, the pointer position, and the
// display's window input (resize, show state, activation). Also the rule for input: a window takes
// the user's input only when it and all its ancestors are visible and enabled, and its top-level
// window is not under a running modal window.
//
//   1. screen and pointer   2. tracking sizes   3. show states   4. input rules   5. frame input
#include <algorithm>

#include "win/message_queue.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
using namespace detail;

// ---- 1. Screen and pointer -------------------------------------------------------------------

namespace {
POINT g_cursor;
}  // namespace

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = g_cursor;
  return TRUE;
}

BOOL SystemParametersInfoA(UINT action, UINT, void* param, UINT) {
  if (action != SPI_GETWORKAREA || !param) return FALSE;
  *static_cast<RECT*>(param) = RECT{0, 0, ScreenWidth(), ScreenHeight()};
  return TRUE;
}

namespace detail {
void SetCursorPosition(POINT pt) { g_cursor = pt; }

void ScreenResized() {
  // Maximised windows follow the work area; others are pulled back when off the screen.
  for (HWND h : std::vector<HWND>(T().topLevels)) {
    Window* w = Find(h);
    if (!w || w->destroying) continue;
    w->haveTrack = false;  // the defaults depend on the screen
    if (w->style & WS_MAXIMIZE) {
      MINMAXINFO mm = MinMaxInfo(h);
      SetWindowPos(h, 0, mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxSize.x, mm.ptMaxSize.y,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (w->rect.left >= ScreenWidth() || w->rect.top >= ScreenHeight()) {
      int x = std::clamp<int>(w->rect.left, 0, std::max(0, ScreenWidth() - w->rect.Width()));
      int y = std::clamp<int>(w->rect.top, 0, std::max(0, ScreenHeight() - w->rect.Height()));
      SetWindowPos(h, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

// ---- 2. Tracking sizes -----------------------------------------------------------------------

MINMAXINFO MinMaxInfo(HWND h) {
  MINMAXINFO mm;
  mm.ptMaxSize = POINT{ScreenWidth(), ScreenHeight()};
  mm.ptMaxPosition = POINT{0, 0};
  mm.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mm.ptMaxTrackSize = POINT{ScreenWidth(), ScreenHeight()};
  SendMessageA(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  mm.ptMinTrackSize.x = std::max<LONG>(0, mm.ptMinTrackSize.x);
  mm.ptMinTrackSize.y = std::max<LONG>(0, mm.ptMinTrackSize.y);
  mm.ptMaxTrackSize.x = std::max(mm.ptMaxTrackSize.x, mm.ptMinTrackSize.x);
  mm.ptMaxTrackSize.y = std::max(mm.ptMaxTrackSize.y, mm.ptMinTrackSize.y);
  if (Window* w = Find(h)) w->haveTrack = true, w->minTrack = mm.ptMinTrackSize, w->maxTrack = mm.ptMaxTrackSize;
  return mm;
}

// ---- 3. Show states --------------------------------------------------------------------------

void Maximize(HWND h) {
  Window* w = Find(h);
  if (!w || (w->style & WS_CHILD)) return;
  if (!(w->style & WS_MAXIMIZE) && !w->minimized) w->restoreRect = w->rect;
  w->minimized = false;
  w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
  MINMAXINFO mm = MinMaxInfo(h);
  if (!(w = Find(h))) return;
  w->rect = RECT{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + mm.ptMaxSize.x,
                 mm.ptMaxPosition.y + mm.ptMaxSize.y};
  w->needsPaint = true;
  RECT c;
  GetClientRect(h, &c);
  SendMessageA(h, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

void Minimize(HWND h) {
  Window* w = Find(h);
  if (!w || w->minimized) return;
  if (!(w->style & WS_MAXIMIZE)) w->restoreRect = w->rect;
  w->minimized = true;
  w->style |= WS_MINIMIZE;
  SendMessageA(h, WM_SIZE, SIZE_MINIMIZED, 0);
  Table& t = T();
  if (t.focus && IsDescendant(h, t.focus)) SetFocus(0);
}

void Restore(HWND h) {
  Window* w = Find(h);
  if (!w) return;
  if (w->minimized) {
    w->minimized = false;
    w->style &= ~WS_MINIMIZE;
    if (w->style & WS_MAXIMIZE) {  // back to where it was: maximised
      Maximize(h);
      return;
    }
  } else if (w->style & WS_MAXIMIZE) {
    w->style &= ~WS_MAXIMIZE;
    if (w->restoreRect.Width() > 0) w->rect = w->restoreRect;
    w->needsPaint = true;
  } else {
    return;
  }
  RECT c;
  GetClientRect(h, &c);
  SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

// ---- 4. Input rules --------------------------------------------------------------------------

HWND ModalOver(HWND top) {
  for (HWND o : T().topLevels) {  // topmost first: the innermost modal window
    Window* w = Find(o);
    if (!w || o == top || w->destroying || !w->dialog || !w->dialog->modal || w->dialog->ended) continue;
    for (HWND owner = w->owner; owner; owner = Find(owner) ? Find(owner)->owner : 0)
      if (owner == top) return o;
  }
  return 0;
}

bool UnderModal(HWND top) { return ModalOver(top) != 0; }

bool EffectivelyVisible(HWND h) { return IsWindowVisible(h) != FALSE; }

bool EffectivelyEnabled(HWND h) {
  for (Window* w = Find(h); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
    if (w->style & WS_DISABLED) return false;
  return Find(h) != nullptr;
}

bool TakesInput(HWND h) {
  HWND top = GetTopLevel(h);
  Window* tw = Find(top);
  if (!tw || tw->minimized) return false;
  return EffectivelyVisible(h) && EffectivelyEnabled(h) && !UnderModal(top);
}

// ---- 5. Frame input --------------------------------------------------------------------------

LRESULT FrameInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND top = GetTopLevel(hwnd);
  Window* w = Find(top);
  if (!w) return 0;
  switch (msg) {
    case WM_INPUT_MOVE:
      if ((w->style & WS_MAXIMIZE) || w->minimized) return 0;  // a maximised window stays put
      SetWindowPos(top, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      return 0;
    case WM_INPUT_RESIZE: {
      if (!(w->style & WS_THICKFRAME) || (w->style & WS_MAXIMIZE) || w->minimized) return 0;
      MINMAXINFO mm = MinMaxInfo(top);
      int cx = std::clamp<int>(LOWORD(lParam), mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x);
      int cy = std::clamp<int>(HIWORD(lParam), mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y);
      SetWindowPos(top, 0, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
      return 0;
    }
    case WM_INPUT_SHOW: {
      int cmd = static_cast<int>(wParam);
      if (cmd == SW_MINIMIZE && (w->style & WS_MINIMIZEBOX))
        SendMessageA(top, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      else if (cmd == SW_SHOWMAXIMIZED && (w->style & WS_MAXIMIZEBOX))
        SendMessageA(top, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      else if (cmd == SW_RESTORE && (w->minimized || (w->style & WS_MAXIMIZE)))
        SendMessageA(top, WM_SYSCOMMAND, SC_RESTORE, 0);
      return 0;
    }
    case WM_INPUT_ACTIVATE: SetActiveWindow(top); return 0;
  }
  return 0;
}

}  // namespace detail
}  // namespace win
