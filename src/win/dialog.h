// The dialog manager: dialogs from binary templates and named resources, modal and modeless,
// the default dialog procedure, the ...DlgItem... helpers, dialog units and the keyboard rules of
// IsDialogMessage (Tab, arrows inside a group, Enter, Esc, Alt+mnemonic).
#pragma once

#include <cstddef>

#include "win/messages.h"

namespace win {

// Creates a modeless dialog. parent: the owner (top-level dialogs) or the parent (DS_CONTROL).
// Returns 0 when the template is invalid, a control cannot be created or WM_INITDIALOG destroyed it.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam);
// Runs a modal dialog: disables the owner, runs a nested loop until EndDialog, enables the owner,
// destroys the dialog and returns the EndDialog result (-1 when the dialog could not be created).
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam);
// The same from a named dialog resource (see RegisterDialogResource).
HWND CreateDialogParamA(HINSTANCE instance, const char* name, HWND parent, DLGPROC proc, LPARAM initParam);
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* name, HWND parent, DLGPROC proc, LPARAM initParam);

// Named dialog resources: the application's own templates, registered at start-up. The name is
// compared case-insensitively; MAKEINTRESOURCEA(n) names are registered and found as "#n".
BOOL RegisterDialogResource(const char* name, const void* data, std::size_t size);
const void* FindDialogResource(const char* name);

BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessageA(HWND dialog, MSG* msg);

HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Dialog units to pixels with the dialog font's base units (x * cx / 4, y * cy / 8).
BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();
int MulDiv(int number, int numerator, int denominator);

}  // namespace win
