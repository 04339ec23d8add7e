// The import's progress window ("ImportWizard"): a list of what happened, the input file being
// read, and a button that reads "&Cancel" while the import runs and "&Close" after it. The import
// starts from a message the window posts to itself, so that the wizard returns first; while it
// runs, waiting messages are handled between lines and the displays are refreshed. The window is one
// of the window manager's modeless dialogs, so the main loop gives it its keys (Tab, Enter, Esc)
// and it goes with its owner.
#include "forms/dialogs/window_manager.h"
#include "tools/import/import_run.h"
#include "tools/import/import_wizard.h"
#include "win/win.h"

namespace varo {

using namespace win;

namespace {

constexpr int kList = 1060, kFileLabel = 1061, kFileName = 1062, kButton = 1063;
constexpr UINT kStartMessage = WM_APP + 0x119;

struct Progress {
  ImportTemplate t;
  bool running = false;
  bool cancel = false;
  bool closeWhenDone = false;
  bool destroyed = false;  // the window went while the import ran (its owner closed): the loop frees this
};

Progress* StateOf(HWND h) { return reinterpret_cast<Progress*>(GetWindowLongPtrA(h, DWLP_USER)); }

void AddLine(HWND h, const std::string& text) {
  HWND list = GetDlgItem(h, kList);
  const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(at > 10 ? at - 10 : 0), 0);
}

void SetProgressLine(HWND h, const std::string& text) {
  HWND list = GetDlgItem(h, kList);
  if (SendMessageA(list, LB_GETCOUNT, 0, 0) < 2) return;
  SendMessageA(list, LB_DELETESTRING, 1, 0);
  SendMessageA(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(text.c_str()));
}

// Handles every waiting message the way the main loop would (this window's keys too), then lets
// the displays draw; the program asked to end cancels the import.
void Pump(Progress& p) {
  if (!PumpPendingMessages()) p.cancel = true;
}

void RunInWindow(HWND h) {
  Progress* p = StateOf(h);
  if (!p || p->running) return;
  p->running = true;
  SetDlgItemTextA(h, kButton, "&Cancel");
  ImportObserver o;
  o.addLine = [h, p](const std::string& text) {
    if (!p->destroyed) AddLine(h, text);
  };
  o.setProgress = [h, p](const std::string& text, bool) {
    if (!p->destroyed) SetProgressLine(h, text);
  };
  o.inputPending = [] {
    MSG msg;
    return PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE) != FALSE;
  };
  o.pump = [p] { Pump(*p); };
  o.cancelRequested = [p] { return p->cancel; };
  // The run reports its totals and failures in the window's lines as it goes.
  (void)RunImport(p->t, ImportFolder(), o);
  p->running = false;
  if (p->destroyed) {
    delete p;
    return;
  }
  if (p->closeWhenDone) {
    DestroyWindow(h);
    return;
  }
  SetDlgItemTextA(h, kButton, "&Close");
}

INT_PTR ProgressProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      WindowManager().RegisterWindow(h);
      SetWindowLongPtrA(h, DWLP_USER, lParam);
      SetDlgItemTextA(h, kFileName, reinterpret_cast<Progress*>(lParam)->t.inputFilename.c_str());
      PostMessageA(h, kStartMessage, 0, 0);
      return TRUE;
    case kStartMessage: RunInWindow(h); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != kButton && LOWORD(wParam) != IDCANCEL) return FALSE;
      [[fallthrough]];
    case WM_CLOSE: {
      Progress* p = StateOf(h);
      if (p && p->running) {
        // Stops after the current line; the window goes once the loop has let go of it.
        p->cancel = true;
        p->closeWhenDone = msg == WM_CLOSE;
        return TRUE;
      }
      DestroyWindow(h);
      return TRUE;
    }
    case WM_DESTROY: {
      WindowManager().RestoreFocus(h);
      WindowManager().ReleaseWindow(h);
      Progress* p = StateOf(h);
      SetWindowLongPtrA(h, DWLP_USER, 0);
      if (p && p->running) {  // stops after the current line; the loop frees the state
        p->cancel = true;
        p->destroyed = true;
      } else {
        delete p;
      }
      return FALSE;
    }
  }
  return FALSE;
}

std::vector<std::uint8_t> ProgressTemplate() {
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 20, 20, 300, 190,
                         "ImportWizard");
  t.AddItem(atom::kListBox, "", kList, 7, 7, 286, 140, WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT);
  t.AddItem(atom::kStatic, "Importing File:", kFileLabel, 7, 152, 60, 10, SS_LEFT);
  t.AddItem(atom::kStatic, "", kFileName, 68, 152, 225, 10, SS_LEFT | SS_NOPREFIX);
  t.AddItem(atom::kButton, "&Close", kButton, 243, 168, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  return t.Bytes();
}

}  // namespace

HWND OpenImportProgress(HWND owner, const ImportTemplate& t) {
  static const std::vector<std::uint8_t> bytes = ProgressTemplate();
  const int slot = WindowManager().ReserveSlot(owner, false, 0, nullptr, GetFocus());
  if (slot < 0) return 0;  // the window manager has said why
  auto* state = new Progress{t};
  HWND h = CreateDialogIndirectParamA(0, bytes.data(), owner, ProgressProc, reinterpret_cast<LPARAM>(state));
  if (!h) {
    WindowManager().CancelReservation(slot, nullptr);
    delete state;
  }
  return h;
}

}  // namespace varo
