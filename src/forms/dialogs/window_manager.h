// The window manager of the program's dialogs: a fixed table of 100 slots, one per open dialog
// (pages of tabbed forms included), with the dialog's owner, whether it is modal, the caller's tag,
// the object behind it and the window that had the focus when it was opened. A slot is reserved
// before its dialog exists, receives the window at WM_INITDIALOG and is cleared at WM_DESTROY.
// A new top-level window whose corner falls on an open one's is moved down and right (cascade).
// Everything runs on the user-interface thread.
#pragma once

#include <array>

#include "win/types.h"

namespace varo {

class TBaseDlg;

// The main application window: the owner of every modeless program dialog (0 while none exists,
// as in the form previewer).
void SetMainWindow(win::HWND hwnd);
win::HWND MainWindow();

class TWindowManager {
 public:
  static constexpr int kCapacity = 100;

  // Takes the first free slot for a dialog about to be created and fills it; -1 with the message
  // "No more dialog boxes could be opened" when all slots are in use.
  int ReserveSlot(win::HWND owner, bool modal, int tag, TBaseDlg* object, win::HWND focus);
  // Frees a reservation whose dialog was never created (creation failed).
  void CancelReservation(int slot, const TBaseDlg* object);
  // At WM_INITDIALOG: the first reserved slot without a window takes it.
  void RegisterWindow(win::HWND hwnd);

  win::HWND OwnerOf(win::HWND hwnd) const;
  TBaseDlg* ObjectOf(win::HWND hwnd) const;
  int TagOf(win::HWND hwnd) const;
  bool IsModal(win::HWND hwnd) const;
  win::HWND FindWindow(const TBaseDlg* object, int tag) const;
  win::HWND FirstWindow() const;
  win::HWND NextWindow(win::HWND hwnd) const;
  int Count() const;
  int Capacity() const { return kCapacity; }

  // Clears every slot holding the window.
  void ReleaseWindow(win::HWND hwnd);
  // Destroys every managed window owned by hwnd.
  void DestroyOwned(win::HWND hwnd);
  // Gives the focus back to the window that had it when hwnd's slot was taken (restoring a
  // minimised owner first); the main window gets it when none was saved.
  void RestoreFocus(win::HWND hwnd);
  // True when a managed modeless dialog consumed the message (IsDialogMessage).
  bool RouteDialogMessage(win::MSG* msg);

  // Empties the table (tests).
  void Reset() { slots_ = {}; }

 private:
  struct Slot {
    win::HWND window = 0, owner = 0;
    bool reserved = false;
    bool modal = false;
    int tag = 0;
    TBaseDlg* object = nullptr;
    win::HWND focus = 0;
  };
  const Slot* SlotOf(win::HWND hwnd) const;
  // A new top-level window moves off the corner of an open one (cascading).
  void Cascade(win::HWND hwnd) const;
  bool PlaceTaken(win::HWND hwnd, int x, int y) const;
  std::array<Slot, kCapacity> slots_{};
};

// The one window manager of the process.
TWindowManager& WindowManager();

// Handles every waiting message as the main loop does (a managed modeless dialog's keys go to it;
// `dialog`, a window of the caller's own such as a progress window, gets its keys first), then lets
// the displays draw. False when the program was asked to end: the quit message is posted again for
// the main loop, and the caller ends its work.
bool PumpPendingMessages(win::HWND dialog = 0);

}  // namespace varo
