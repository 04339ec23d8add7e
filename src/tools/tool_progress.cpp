// The progress of a data tool's dialog (see tool_progress.h).
#include "tools/tool_progress.h"

#include "forms/dialogs/window_manager.h"
#include "win/win.h"

namespace varo {

using namespace win;

void ShowToolStatus(HWND dialog, int id, const std::string& text) {
  SetDlgItemTextA(dialog, id, text.c_str());
  UpdateWindow(GetDlgItem(dialog, id));
}

void ShowToolProgress(HWND dialog, int id, int percent) {
  SendDlgItemMessageA(dialog, id, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
  UpdateWindow(GetDlgItem(dialog, id));
}

bool PumpToolMessages(HWND dialog) {
  MSG msg;
  bool quit = false;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the main loop, after this run
      quit = true;
      break;
    }
    if (IsWindow(dialog) && IsDialogMessageA(dialog, &msg)) continue;
    if (WindowManager().RouteDialogMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  PumpDisplays();
  return !quit;
}

}  // namespace varo
