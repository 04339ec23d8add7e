// Internal: hooks between the parts of the layer (queue, menus, dialogs, drawing) that the public
// headers do not show.
#pragma once

#include <string>
#include <vector>

#include "win/window_table.h"

namespace win::detail {

void EnsureInitialised();           // UI thread, built-in classes
void KillTimersOf(HWND hwnd);       // message_queue.cpp
void ForgetMenuOwner(HWND hwnd);    // menu.cpp: the window's menu bar dies with it
LRESULT MenuInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // menu.cpp
LRESULT DefaultCtlColor(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // drawing.cpp
void NoteBatchDone();               // observe.cpp: a batch ended (sequence number)
bool DcColors(HDC dc, COLORREF* text, COLORREF* back, bool* transparent);  // drawing.cpp
bool FontDescription(HFONT font, FontSnapshot* out);                        // drawing.cpp
// The built-in behaviour of a window: its control state's kind, "dialog", or its class's kind.
std::string KindOf(const Window& w);
std::vector<MenuItemSnapshot> DescribeMenu(HMENU menu);                      // menu.cpp
bool TrackedPopup(HMENU* menu, HWND* owner, POINT* at);                      // menu.cpp
bool MessageBoxInfo(HWND hwnd, MessageBoxSnapshot* out);                    // message_box.cpp
int ScreenWidth();
int ScreenHeight();
bool IsDescendant(HWND ancestor, HWND hwnd);  // hwnd == ancestor counts
// Strips the "&" markers of a label ("&&" stays one "&") and gives the mnemonic (0 when none).
std::string StripMnemonic(const std::string& text, char* mnemonic);

}  // namespace win::detail
