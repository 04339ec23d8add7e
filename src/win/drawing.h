// Drawing state: system colours, brushes, fonts, device contexts and cursors. Nothing is rendered
// here; the layer keeps what the program chose (the brush a WM_CTLCOLOR... handler returned, the
// text colour it set, the font of a control, the cursor) so that a display can draw it.
#pragma once

#include "win/types.h"

namespace win {

inline constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
                     COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
                     COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
                     COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_3DFACE = 15,
                     COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18;
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
                     NULL_BRUSH = 5, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEFAULT_GUI_FONT = 17;
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
inline constexpr LONG FW_NORMAL = 400, FW_BOLD = 700;

struct LOGFONTA {
  LONG lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  BYTE lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0, lfClipPrecision = 0,
       lfQuality = 0, lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};

COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
HFONT CreateFontIndirectA(const LOGFONTA* font);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* face);
int GetObjectA(HGDIOBJ object, int size, void* out);  // LOGFONTA of a font

// A device context records the colours and font a WM_CTLCOLOR... handler sets on it.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size);

// Cursors and icons: the standard ids (IDC_WAIT, ...) or names the program gives ("HelpCursor").
inline constexpr WORD IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515,
                      IDC_APPSTARTING = 32650, IDC_HELP = 32651;
inline constexpr WORD IDI_APPLICATION = 32512, IDI_HAND = 32513, IDI_QUESTION = 32514, IDI_EXCLAMATION = 32515,
                      IDI_ASTERISK = 32516;
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
HICON LoadIconA(HINSTANCE instance, const char* name);
HCURSOR SetCursor(HCURSOR cursor);  // returns the previous cursor
HCURSOR GetCursor();
const char* CursorName(HCURSOR cursor);  // "arrow", "wait", "help", or the program's name

namespace detail_drawing {
// Colour of a brush handle (FALSE for the null brush or an unknown handle).
BOOL BrushColor(HBRUSH brush, COLORREF* color);
// Dialog base units (average character width and height in pixels) of a face and point size.
void BaseUnits(const char* face, int pointSize, int* cx, int* cy);
}  // namespace detail_drawing

}  // namespace win
