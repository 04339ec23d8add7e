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

// The PNG bytes of an image a snapshot refers to (any thread). False for an unknown id.
bool ImagePng(int id, std::string* png);

// ---- Input (any thread) ----------------------------------------------------------------------
// Every input call is refused (dropped with a beep when it is a press) for a window that is not
// effectively visible and enabled, or whose top-level window is under a running modal window.
// Pointer calls take the pointer's screen position (x, y), which GetCursorPos then reports; -1
// leaves the last position.
void PostClick(HWND hwnd, int x = -1, int y = -1);
// "The user's text is now `text`": the layer works out what was typed against the current text
// (common prefix and suffix kept, the middle replaced) and applies the new characters one by one
// as WM_CHAR (so subclass filters see them; a refused character beeps and is dropped). Edits,
// combo edit fields, and date-time pickers (typed in their display format).
void PostTextInput(HWND hwnd, const std::string& text);
void PostSelect(HWND hwnd, int index, bool doubleClick = false, bool toggle = false);
void PostScroll(HWND hwnd, int firstVisibleRow);
void PostFocus(HWND hwnd);
// A key goes to whichever window has the focus when it is taken from the queue.
// With alt the key arrives as WM_SYSKEYDOWN / WM_SYSKEYUP. `typed` (a key going down) is the
// character the user's keyboard typed with it, which TranslateMessage then gives as WM_CHAR
// whatever the key's position means; 0: the character follows from the key and Shift. A
// character with no key of its own comes as VK_PACKET.
void PostKey(UINT vk, bool down, bool alt = false, WPARAM typed = 0);
// Typed characters, to the focus window as WM_CHAR with the character's code point. PostChar takes
// UTF-8 a byte at a time (a character is posted once its last byte arrived; stray bytes are
// dropped); PostCharacters takes whole UTF-8 text.
void PostChar(char c);
void PostCharacters(const std::string& utf8);
void PostCloseRequest(HWND hwnd);
// Window operations on a top-level window (or the top-level window of a control).
void PostMove(HWND hwnd, int x, int y);             // frame's new top-left (dragged caption)
void PostResize(HWND hwnd, int width, int height);  // frame's new size (dragged border), clamped
                                                    // to WM_GETMINMAXINFO's tracking sizes
void PostMinimize(HWND hwnd);
void PostMaximize(HWND hwnd);
void PostRestore(HWND hwnd);
void PostActivate(HWND hwnd, int x = -1, int y = -1);  // click on a caption or background
// The display's viewport (screen size; the work area follows, maximised windows are resized).
void PostScreenSize(int width, int height);
// List view: the user dragged a column divider.
void PostColumnWidth(HWND listView, int column, int width);
// Date-time picker drop-down: open or close the calendar, show another month, pick a day (which
// sets the value, notifies DTN_DATETIMECHANGE and closes the calendar).
void PostCalendar(HWND picker, bool open);
void PostCalendarMonth(HWND picker, int year, int month);
void PostCalendarPick(HWND picker, int year, int month, int day);
// The picker's "none" check box clicked: ticked gives it today's date (no date was shown while it
// was clear), cleared leaves it empty.
void PostDateCheck(HWND picker, bool checked);
// The user placed the caret or selected in an edit (byte offsets of its text, start and end).
void PostCaret(HWND edit, int start, int end);
// The user selected the whole text of whichever edit has the focus when the queue reaches it
// (Ctrl+A typed while the keys before it may still move the focus). Other windows ignore it.
void PostSelectAll();
void PostMenuHover(HWND hwnd, HMENU menu, UINT item, UINT flags);
void PostMenuChoose(HWND hwnd, HMENU menu, UINT id);
void PostMenuClose(HWND hwnd);

}  // namespace win
