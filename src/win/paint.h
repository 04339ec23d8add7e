// Painting: WM_PAINT with BeginPaint/EndPaint, filling and framing rectangles, lines, text,
// bitmaps and icons, owner drawing. On a window's DC the drawing is recorded as paint operations
// that the displays draw (snapshot.h, PaintOp); on a printer DC it goes onto the page
// (printing.h). Coordinates are logical pixels of the DC (a window's client area, the item's
// rectangle of an owner-drawn item, the printable area of a page).
#pragma once

#include <string>
#include <vector>

#include "win/control_defs.h"
#include "win/drawing.h"
#include "win/images.h"
#include "win/snapshot.h"

namespace win {

using HPEN = HGDIOBJ;

struct PAINTSTRUCT {
  HDC hdc = 0;
  BOOL fErase = FALSE;
  RECT rcPaint;
  BOOL fRestore = FALSE, fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};

inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5;
inline constexpr int BLACK_PEN = 7, WHITE_PEN = 6, NULL_PEN = 8;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
                      DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
                      DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000;
inline constexpr UINT DI_NORMAL = 0x3;

// Starts painting a window: the DC records into the window's picture, which is replaced.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

HPEN CreatePen(int style, int width, COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);  // the pen's outline, the brush's fill
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);
// Text in a rectangle with the DT_ rules (word wrap, alignment, "&" prefixes unless DT_NOPREFIX);
// returns the height of the text. DT_CALCRECT measures only, widening or lowering the rectangle.
int DrawTextA(HDC dc, const char* text, int length, RECT* rect, UINT format);

HDC CreateCompatibleDC(HDC dc);  // a memory DC: select a bitmap into it to BitBlt from it
BOOL DeleteDC(HDC dc);           // memory and printer DCs
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags);

namespace detail {
// Records the drawing of an owner-drawn control or menu item into `ops` (coordinates relative to
// the item): sends WM_DRAWITEM to `to` with a DC for it.
void RecordDrawItem(HWND to, DRAWITEMSTRUCT& item, std::vector<PaintOp>& ops);
}  // namespace detail

}  // namespace win
