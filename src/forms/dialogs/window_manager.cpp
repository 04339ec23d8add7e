// The slot table of the program's dialogs.
#include "forms/dialogs/window_manager.h"

#include "config/ui_hooks.h"
#include "win/dialog.h"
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
  ShowMessageBox("No more dialog boxes could be opened", "Application Window Manager",
                 mb::kOk | mb::kIconExclamation);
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
      return;
    }
  }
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

bool TWindowManager::RouteDialogMessage(win::MSG* msg) {
  for (const Slot& s : slots_)
    if (s.window && win::IsWindow(s.window) && win::IsDialogMessageA(s.window, msg)) return true;
  return false;
}

}  // namespace varo
