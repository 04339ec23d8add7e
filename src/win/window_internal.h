// Internal: hooks between the parts of the layer (queue, menus, dialogs, drawing) that the public
// headers do not show.
#pragma once

#include <string>
#include <vector>

#include "win/window.h"
#include "win/window_table.h"

namespace win::detail {

void EnsureInitialised();                                              // UI thread, built-in classes
void KillTimersOf(HWND hwnd);                                          // message_queue.cpp
void ForgetMenuOwner(HWND hwnd);                                       // menu.cpp: the window's menu bar dies with it
LRESULT MenuInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // menu.cpp
// menu_keyboard.cpp: keys for menus in use (see there), and Alt+letter for the menu bar.
bool MenuKeyFilter(MSG& m);
LRESULT MenuKey(HWND hwnd, WPARAM key, LPARAM original);
bool MenuMnemonic(HWND top, char key);
// The bar item whose popup is open (-1 when none) and whether the bar is in use.
void MenuBarState(HWND top, int* open, bool* active);
LRESULT DefaultCtlColor(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // drawing.cpp
void NoteBatchDone();  // observe.cpp: a batch ended (sequence number)
bool DcColors(HDC dc, COLORREF* text, COLORREF* back, bool* transparent);  // drawing.cpp
bool FontDescription(HFONT font, FontSnapshot* out);                       // drawing.cpp
// The built-in behaviour of a window: its control state's kind, a dialog, or its class's kind.
ControlKind KindOf(const Window& w);
std::vector<MenuItemSnapshot> DescribeMenu(HMENU menu);   // menu.cpp
bool TrackedPopup(HMENU* menu, HWND* owner, POINT* at);   // menu.cpp
bool MessageBoxInfo(HWND hwnd, MessageBoxSnapshot* out);  // message_box.cpp
int ScreenWidth();
int ScreenHeight();
bool IsDescendant(HWND ancestor, HWND hwnd);  // hwnd == ancestor counts
// Strips the "&" markers of a label ("&&" stays one "&") and gives the mnemonic (0 when none).
std::string StripMnemonic(const std::string& text, char* mnemonic);

// window_frame.cpp: show states, tracking sizes, the screen, the pointer and the input rule.
MINMAXINFO MinMaxInfo(HWND top);  // defaults, then WM_GETMINMAXINFO
void Maximize(HWND top);
void Minimize(HWND top);
void Restore(HWND top);
void ScreenResized();
void SetCursorPosition(POINT pt);
bool EffectivelyEnabled(HWND hwnd);  // itself and every ancestor enabled
bool UnderModal(HWND top);           // a running modal window is owned (directly or not) by top
HWND ModalOver(HWND top);            // that window (the topmost one), or 0
// The user's input may reach the window: effectively visible and enabled, its top-level window
// not minimised and not under a running modal window.
bool TakesInput(HWND hwnd);
LRESULT FrameInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // WM_INPUT_MOVE, ...
// window_nonclient.cpp: the part of a window at a screen point (WM_NCHITTEST), what the frame
// parts do on a press (WM_NCLBUTTONDOWN), and a display's click on a top-level window.
LRESULT NonClientHitTest(HWND hwnd, POINT screen);
LRESULT NonClientButtonDown(HWND hwnd, WPARAM part, LPARAM point);
LRESULT TopLevelClick(HWND hwnd, WPARAM wParam, LPARAM lParam);
// observe_paint.cpp: what the program painted, icons and images, for snapshots.
void PaintWindow(HWND hwnd, std::vector<PaintOp>& out);
void PaintOwnerDraw(HWND control, ControlSnapshot& out);
void PaintMenuItems(HWND owner, HMENU menu, std::vector<MenuItemSnapshot>& items);
int WindowIcon(const Window& w);
int MessageBoxIcon(UINT type);
void CollectImages(UiSnapshot& s);
// describe.cpp: the meaning of the style bits, for snapshots.
void DescribeSemantics(const Window& w, ControlSnapshot& out);
void DescribeFrame(const Window& w, WindowSnapshot& out);

}  // namespace win::detail
