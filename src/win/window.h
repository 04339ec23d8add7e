// Windows: classes, creation and destruction, the window tree, styles, text, geometry, visibility,
// enabling, activation and keyboard focus. All calls run on the UI thread.
#pragma once

#include <string>

#include "win/messages.h"

namespace win {

struct WNDCLASSA {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0, cbWndExtra = 0;
  HINSTANCE hInstance = 0;
  HICON hIcon = 0;
  HCURSOR hCursor = 0;
  HBRUSH hbrBackground = 0;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};

struct CREATESTRUCTA {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = 0;
  HMENU hMenu = 0;
  HWND hwndParent = 0;
  int cy = 0, cx = 0, y = 0, x = 0;
  LONG style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ---- Classes ---------------------------------------------------------------------------------
// Registers a class by name (case-insensitive). Fails (0) when the name is taken.
ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
// Copies a registered class's description (superclassing: save lpfnWndProc, register a new name).
BOOL GetClassInfoA(HINSTANCE instance, const char* className, WNDCLASSA* out);
int GetClassNameA(HWND hwnd, char* buffer, int size);

// ---- Creation and destruction ----------------------------------------------------------------
// With WS_CHILD, hMenu is the control id. Sends WM_NCCREATE, WM_CREATE (a -1 answer destroys the
// window and returns 0). Unknown class or dead parent: 0.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
// Destroys owned windows and children first; each gets WM_DESTROY then WM_NCDESTROY.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// ---- Tree ------------------------------------------------------------------------------------
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level window
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetDesktopWindow();
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetTopLevel(HWND hwnd);  // the top-level window that holds hwnd (itself when top-level)
HWND FindWindowA(const char* className, const char* windowName);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);

// ---- Attributes ------------------------------------------------------------------------------
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLongA(HWND h, int i) { return static_cast<LONG>(GetWindowLongPtrA(h, i)); }
inline LONG SetWindowLongA(HWND h, int i, LONG v) { return static_cast<LONG>(SetWindowLongPtrA(h, i, v)); }
int GetDlgCtrlID(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextA(HWND hwnd, char* buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
std::string GetWindowTextString(HWND hwnd);  // convenience for C++ callers
BOOL SetPropA(HWND hwnd, const char* name, LONG_PTR value);
LONG_PTR GetPropA(HWND hwnd, const char* name);
LONG_PTR RemovePropA(HWND hwnd, const char* name);

// ---- Geometry (pixels) -----------------------------------------------------------------------
BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates, frame included
BOOL GetClientRect(HWND hwnd, RECT* rect);  // origin 0,0
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL hasMenu, DWORD exStyle);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
int GetSystemMetrics(int index);
// The size of the screen the display shows (default 1280 x 1024; a display sets its viewport's
// size through PostScreenSize). The work area is the whole screen; maximised windows fill it.
void SetScreenSize(int width, int height);
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* param, UINT winIni);  // SPI_GETWORKAREA
// The screen position of the last pointer event a display reported.
BOOL GetCursorPos(POINT* pt);

// ---- State -----------------------------------------------------------------------------------
BOOL ShowWindow(HWND hwnd, int cmd);        // returns whether it was visible before
BOOL IsWindowVisible(HWND hwnd);            // visible itself and every ancestor
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL BringWindowToTop(HWND hwnd);
HWND SetFocus(HWND hwnd);  // returns the previous focus; WM_KILLFOCUS then WM_SETFOCUS
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// The default handling of every message a window procedure does not handle itself.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace win
