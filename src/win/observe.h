// The display's side of the layer: a consistent snapshot of the whole UI (taken on the UI thread,
// after a batch of messages) and the user's input, posted as messages (safe from any thread).
#pragma once

#include <functional>
#include <string>

#include "win/snapshot.h"

namespace win {

// UI thread. Resolves colours by sending WM_CTLCOLOR... to the parents, and asks owner-data list
// views for their visible rows (LVN_ODCACHEHINT, LVN_GETDISPINFOA).
UiSnapshot TakeSnapshot();
ControlSnapshot DescribeControl(HWND hwnd);
// Called on the UI thread whenever the loop has emptied its queue (a batch ended).
void SetBatchObserver(std::function<void()> observer);
unsigned long long BatchSequence();
// UI thread. A long operation that pumps its own messages (PeekMessageA) and so never waits calls
// this after pumping: the displays get a batch end (a new snapshot) at most every 20 ms, so that
// progress bars and status texts move while it runs.
void PumpDisplays();

// ---- Input (any thread) ----------------------------------------------------------------------
void PostClick(HWND hwnd);
void PostTextInput(HWND hwnd, const std::string& text);
void PostSelect(HWND hwnd, int index, bool doubleClick = false, bool toggle = false);
void PostScroll(HWND hwnd, int firstVisibleRow);
void PostFocus(HWND hwnd);
// A key goes to whichever window has the focus when it is taken from the queue.
// With alt the key arrives as WM_SYSKEYDOWN / WM_SYSKEYUP.
void PostKey(UINT vk, bool down, bool alt = false);
void PostChar(char c);
void PostCloseRequest(HWND hwnd);
void PostMove(HWND hwnd, int x, int y);
void PostMenuHover(HWND hwnd, HMENU menu, UINT item, UINT flags);
void PostMenuChoose(HWND hwnd, HMENU menu, UINT id);
void PostMenuClose(HWND hwnd);

}  // namespace win
