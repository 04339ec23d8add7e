// The message queue of the UI thread, timers, registered messages, the message-filter hook and the
// loop host through which a display waits for input.
#pragma once

#include <functional>
#include <optional>

#include "win/messages.h"

namespace win {

// Blocks until a message arrives; FALSE on WM_QUIT. hwnd/filters: 0 takes everything.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Safe from any thread. Posting to a dead window fails (FALSE); hwnd 0 posts to the thread.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// UI thread only: calls the window procedure at once. 0 for a dead window.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DispatchMessageA(const MSG* msg);
// WM_KEYDOWN of a key that produces a character posts the WM_CHAR (WM_SYSCHAR with Alt).
BOOL TranslateMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
DWORD GetMessageTime();
short GetKeyState(int vk);  // high bit set while the key is down (as the queue has seen it)

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
DWORD GetTickCount();

// Same name, same number (0xC000 and up) for the life of the process; case-insensitive.
UINT RegisterWindowMessageA(const char* name);

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// Runs the message-filter hooks for a message inside a modal loop; TRUE when one consumed it.
BOOL CallMsgFilterA(MSG* msg, int code);

// Records a beep the display can sound (the count and last type appear in the snapshot).
BOOL MessageBeep(UINT type);
DWORD GetCurrentThreadId();

// ---- Loop host -------------------------------------------------------------------------------
// How the UI thread waits when its queue is empty. The default waits for a post from another
// thread or the next timer on the real clock. The headless driver replaces it (virtual time,
// scripted input). `wait` gets the tick at which the next timer is due (none when no timer runs)
// and returns when there may be something to do.
struct LoopHost {
  std::function<void(std::optional<DWORD> nextTimerDue)> wait;
  std::function<DWORD()> now;       // milliseconds; default steady clock
  std::function<void()> batchDone;  // after a batch of messages, before waiting (snapshots)
};
void SetLoopHost(LoopHost host);  // empty members keep the defaults
void ResetLoopHost();
// Marks the calling thread as the UI thread (the first window call does it implicitly).
void AttachUiThread();
bool IsUiThread();

// Runs a modal loop until done() holds: the loop of dialog boxes, message boxes, popup menus and
// property sheets. filterCode goes to the message-filter hook. Returns FALSE when WM_QUIT ended it
// (the quit is posted again for the outer loop).
BOOL RunModalLoop(const std::function<bool()>& done, int filterCode, HWND dialog);
int ModalDepth();

}  // namespace win
