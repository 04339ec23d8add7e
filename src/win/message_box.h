// Message boxes, built as ordinary modal dialogs of the layer so that every display shows them.
#pragma once

#include "win/messages.h"

namespace win {

inline constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
                      MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF, MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10,
                      MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
                      MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40, MB_ICONMASK = 0xF0, MB_DEFBUTTON1 = 0x0,
                      MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFMASK = 0xF00, MB_APPLMODAL = 0x0,
                      MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000;

// Shows the box modally over hwnd (with hwnd 0 and MB_TASKMODAL or MB_SYSTEMMODAL every top-level
// window is disabled meanwhile) and returns the button chosen (IDOK, IDYES, ...). A null caption
// shows "Error". Esc and the close box answer IDCANCEL when the box has a Cancel button, IDOK for
// an OK-only box, and do nothing otherwise.
int MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type);

}  // namespace win
