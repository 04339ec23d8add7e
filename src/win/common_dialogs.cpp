// What the common dialogs share: the extended error of the last call and the help message.
#include "win/common_dialogs.h"

#include "win/message_queue.h"
#include "win/window.h"

namespace win {
namespace {
DWORD g_lastError = 0;  // UI thread only, like the dialogs themselves
}  // namespace

DWORD CommDlgExtendedError() { return g_lastError; }

namespace detail {

void SetCommDlgError(DWORD code) { g_lastError = code; }

bool CommDlgSizeOk(DWORD given, DWORD ours, DWORD classic32) {
  return given == ours || (classic32 != 0 && given == classic32);
}

void SendCommDlgHelp(HWND owner, HWND dialog, const void* caller) {
  if (!owner || !IsWindow(owner)) return;
  SendMessageA(owner, RegisterWindowMessageA(HELPMSGSTRINGA), static_cast<WPARAM>(dialog),
               reinterpret_cast<LPARAM>(caller));
}

}  // namespace detail
}  // namespace win
