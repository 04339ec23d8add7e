// Internal: posting with a text payload (input from a display on another thread) and posting to
// whichever window has the keyboard focus when the message is taken from the queue.
#pragma once

#include <string>

#include "win/types.h"

namespace win::detail {

// The text stays alive while the message is dispatched; lParam then points to it.
void PostWithText(HWND hwnd, UINT msg, WPARAM wParam, std::string text);
// hwnd is resolved when the message is taken: the focus window, else the active window.
void PostToFocus(UINT msg, WPARAM wParam, LPARAM lParam, WPARAM typed = 0);
// Posts ahead of the input still waiting in the queue, as the platform takes posted messages before
// input: a menu's WM_COMMAND runs before the keys typed after the choice, which then reach the
// window the command opened.
void PostAheadOfInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The input messages a disabled window (or a window under a modal dialog) never receives.
bool IsInputMessage(UINT msg);
void NoteBeep(UINT type);
// The message-filter code of the innermost running modal loop, -1 outside modal loops.
int InnermostModalFilter();

}  // namespace win::detail
