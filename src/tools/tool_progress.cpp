// The progress of a data tool's dialog (see tool_progress.h).
#include "tools/tool_progress.h"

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

}  // namespace varo
