// The slot table of the program's dialogs.
#include "forms/dialogs/window_manager.h"

#include <algorithm>
#include <cstdlib>

#include "config/ui_hooks.h"
#include "win/dialog.h"
#include "win/observe.h"
#include "win/message_queue.h"
#include "win/window.h"

namespace varo {
namespace {
win::HWND g_mainWindow = 0;
}  // namespace

void SetMainWindow(win::HWND hwnd) { g_mainWindow = hwnd; }
win::HWND MainWindow() { return g_mainWindow; }

TWindowManager& WindowManager() {
  static TWindowManager manager;
  return manager;
}

int TWindowManager::ReserveSlot(win::HWND owner, bool modal, int tag, TBaseDlg* object, win::HWND focus) {
  for (int i = 0; i < kCapacity; ++i) {
    Slot& s = slots_[i];
    if (s.window || s.reserved) continue;
    s = Slot{0, owner, true, modal, tag, object, focus};
    return i;
  }
  ShowMessageBox("No more dialog boxes could be opened", "Application Window Manager", mb::kOk | mb::kIconExclamation);
  return -1;
}

void TWindowManager::CancelReservation(int slot, const TBaseDlg* object) {
  if (slot < 0 || slot >= kCapacity) return;
  Slot& s = slots_[slot];
  if (s.reserved && !s.window && s.object == object) s = Slot{};
}

void TWindowManager::RegisterWindow(win::HWND hwnd) {
  for (Slot& s : slots_) {
    if (s.reserved && !s.window) {
      s.window = hwnd;
      Cascade(hwnd);
      return;
    }
  }
}

bool TWindowManager::PlaceTaken(win::HWND hwnd, int x, int y) const {
  constexpr int kNear = 4;  // pixels: a window this close hides the new one's caption
  for (const Slot& s : slots_) {
    if (!s.window || s.window == hwnd || !win::IsWindowVisible(s.window) || win::IsIconic(s.window)) continue;
    if (win::GetWindowLongA(s.window, win::GWL_STYLE) & win::WS_CHILD) continue;
    win::RECT r;
    win::GetWindowRect(s.window, &r);
    if (std::abs(r.left - x) <= kNear && std::abs(r.top - y) <= kNear) return true;
  }
  return false;
}

// Dialogs open where their templates put them, so two forms of one kind, or two view windows,
// would open exactly on top of each other: a new top-level window whose corner falls on an open
// one's moves down and right by a caption's height until its corner is free, starting again from
// the top of the screen when it would leave it. Windows that place themselves afterwards (the
// lookup under its button) still do.
void TWindowManager::Cascade(win::HWND hwnd) const {
  if (win::GetWindowLongA(hwnd, win::GWL_STYLE) & win::WS_CHILD) return;
  win::RECT r;
  win::GetWindowRect(hwnd, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int step = win::GetSystemMetrics(win::SM_CYCAPTION) + 2 * win::GetSystemMetrics(win::SM_CYDLGFRAME);
  const int screenWidth = win::GetSystemMetrics(win::SM_CXSCREEN);
  const int screenHeight = win::GetSystemMetrics(win::SM_CYSCREEN);
  int x = r.left, y = r.top, column = 0;
  for (int tries = 0; tries < kCapacity && PlaceTaken(hwnd, x, y); ++tries) {
    x += step;
    y += step;
    if (x + width > screenWidth || y + height > screenHeight) {
      ++column;
      x = std::max(0, std::min(column * step, screenWidth - width));
      y = 0;
    }
  }
  if (x != r.left || y != r.top)
    win::SetWindowPos(hwnd, 0, x, y, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

const TWindowManager::Slot* TWindowManager::SlotOf(win::HWND hwnd) const {
  if (!hwnd) return nullptr;
  for (const Slot& s : slots_)
    if (s.window == hwnd) return &s;
  return nullptr;
}

win::HWND TWindowManager::OwnerOf(win::HWND h) const {
  const Slot* s = SlotOf(h);
  return s ? s->owner : 0;
}
TBaseDlg* TWindowManager::ObjectOf(win::HWND h) const {
  const Slot* s = SlotOf(h);
  return s ? s->object : nullptr;
}
int TWindowManager::TagOf(win::HWND h) const {
  const Slot* s = SlotOf(h);
  return s ? s->tag : 0;
}
bool TWindowManager::IsModal(win::HWND h) const {
  const Slot* s = SlotOf(h);
  return s && s->modal;
}

win::HWND TWindowManager::FindWindow(const TBaseDlg* object, int tag) const {
  for (const Slot& s : slots_)
    if (s.window && s.object == object && s.tag == tag) return s.window;
  return 0;
}

win::HWND TWindowManager::FirstWindow() const {
  for (const Slot& s : slots_)
    if (s.window) return s.window;
  return 0;
}

win::HWND TWindowManager::NextWindow(win::HWND hwnd) const {
  int i = 0;
  while (i < kCapacity && slots_[i].window != hwnd) ++i;
  for (++i; i < kCapacity; ++i)
    if (slots_[i].window) return slots_[i].window;
  return 0;
}

int TWindowManager::Count() const {
  int n = 0;
  for (const Slot& s : slots_) n += (s.window || s.reserved) ? 1 : 0;
  return n;
}

void TWindowManager::ReleaseWindow(win::HWND hwnd) {
  if (!hwnd) return;
  for (Slot& s : slots_)
    if (s.window == hwnd) s = Slot{};
}

void TWindowManager::DestroyOwned(win::HWND hwnd) {
  if (!hwnd) return;
  // Destroying one window may release or destroy others: look the table up afresh each time.
  for (bool again = true; again;) {
    again = false;
    for (const Slot& s : slots_) {
      if (s.window && s.owner == hwnd && s.window != hwnd) {
        win::DestroyWindow(s.window);
        again = true;
        break;
      }
    }
  }
}

void TWindowManager::RestoreFocus(win::HWND hwnd) {
  const Slot* s = SlotOf(hwnd);
  if (!s) return;
  const win::HWND focus = s->focus, owner = s->owner;
  if (focus && win::IsWindow(focus)) {
    if (owner && owner != g_mainWindow && win::IsIconic(owner)) win::ShowWindow(owner, win::SW_RESTORE);
    win::SetFocus(focus);
  } else if (g_mainWindow && win::IsWindow(g_mainWindow)) {
    win::SetFocus(g_mainWindow);
  }
}

bool PumpPendingMessages(win::HWND dialog) {
  win::MSG msg;
  bool running = true;
  while (win::PeekMessageA(&msg, 0, 0, 0, win::PM_REMOVE)) {
    if (msg.message == win::WM_QUIT) {
      win::PostQuitMessage(static_cast<int>(msg.wParam));  // for the main loop, after this work
      running = false;
      break;
    }
    if (dialog && win::IsWindow(dialog) && win::IsDialogMessageA(dialog, &msg)) continue;
    if (WindowManager().RouteDialogMessage(&msg)) continue;
    win::TranslateMessage(&msg);
    win::DispatchMessageA(&msg);
  }
  win::PumpDisplays();
  return running;
}

bool TWindowManager::RouteDialogMessage(win::MSG* msg) {
  // As for a modal dialog, the message-filter hooks see a modeless dialog's messages first (the
  // application's hook turns F1 into a request for the current help topic).
  for (const Slot& s : slots_)
    if (s.window && win::IsWindow(s.window) && (msg->hwnd == s.window || win::IsChild(s.window, msg->hwnd))) {
      if (win::CallMsgFilterA(msg, win::MSGF_DIALOGBOX)) return true;
      break;
    }
  for (const Slot& s : slots_)
    if (s.window && win::IsWindow(s.window) && win::IsDialogMessageA(s.window, msg)) return true;
  return false;
}

}  // namespace varo
