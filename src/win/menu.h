// Menus: menu bars and popup menus with items, separators, check marks and disabled items;
// TrackPopupMenu; WM_INITMENU / WM_INITMENUPOPUP / WM_MENUSELECT / WM_COMMAND as the user moves
// over the items and chooses one (the display posts WM_INPUT_MENU... messages for that).
#pragma once

#include <string>

#include "win/messages.h"

namespace win {

inline constexpr UINT MF_STRING = 0x0, MF_ENABLED = 0x0, MF_UNCHECKED = 0x0, MF_BYCOMMAND = 0x0, MF_GRAYED = 0x1,
                      MF_DISABLED = 0x2, MF_BITMAP = 0x4, MF_CHECKED = 0x8, MF_POPUP = 0x10, MF_HILITE = 0x80,
                      MF_OWNERDRAW = 0x100, MF_BYPOSITION = 0x400, MF_SEPARATOR = 0x800;
inline constexpr UINT TPM_LEFTALIGN = 0x0, TPM_RIGHTBUTTON = 0x2, TPM_NONOTIFY = 0x80, TPM_RETURNCMD = 0x100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // destroys its popups too
BOOL IsMenu(HMENU menu);
// idOrPopup is the command id, or the popup's HMENU with MF_POPUP.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* text);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a popup it removes
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps it
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);  // previous MF_CHECKED, or -1
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);  // previous MF_GRAYED | MF_DISABLED, or -1
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // -1 for popups
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT item, char* buffer, int size, UINT flags);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
// Shows a popup menu and runs a modal loop until the user chooses or leaves. With TPM_RETURNCMD
// returns the command (0 when none); otherwise posts WM_COMMAND to hwnd and returns TRUE.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, const RECT* rect);

}  // namespace win
