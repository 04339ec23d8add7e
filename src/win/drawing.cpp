// Drawing state tables: brushes, fonts, device contexts and cursors as small handle tables.
#include "win/drawing.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "win/messages.h"
#include "win/drawing_internal.h"
#include "win/images.h"
#include "win/printing_internal.h"
#include "win/window_internal.h"

namespace win {
namespace detail_drawing {
DcState* FindDc(HDC dc);
}
namespace {
using detail_drawing::DcState;

// All drawing state lives in one process-wide set of tables, created on first use by D(). Handles
// are per-kind counters kept in separate numeric ranges, so later code can tell an object's kind
// from its value alone.
struct DrawingTables {
  std::map<HBRUSH, COLORREF> brushes;  // solid brushes; null brush absent
  HBRUSH nextBrush = 0x00100000;       // apart from the fonts: SelectObject tells them apart
  // Created fonts start at 0x100, above the stock font range 0x60..0x7F that IsFont and GetObjectA
  // test.
  std::map<HFONT, LOGFONTA> fonts;
  HFONT nextFont = 0x100;
  // Holds one DcState per live DC handle: GetDC and NewDc add entries, ReleaseDC and ForgetDc
  // remove them.
  std::map<HDC, DcState> dcs;
  HDC nextDc = 1;
  // LoadCursorA keeps these two maps in step: name to handle for reuse, handle to name for
  // CursorName.
  std::map<std::string, HCURSOR> cursorNames;
  std::map<HCURSOR, std::string> cursorByHandle;
  HCURSOR nextCursor = 0x100;
  HCURSOR current = IDC_ARROW;
};

DrawingTables& D() {
  static DrawingTables d;
  return d;
}

// Indexed by colour index. The entry count bounds GetSysColor, GetSysColorBrush and the system
// brush range in BrushColor.
constexpr COLORREF kSysColors[] = {0xC8C8C8, 0x000000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000,
                                   0x000000, 0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000,
                                   0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0x000000};
constexpr HBRUSH kSysBrushBase = 0x10;    // 0x10 + index: the system colour brushes
constexpr HBRUSH kStockBrushBase = 0x40;  // 0x40 + stock index
constexpr HFONT kStockFontBase = 0x60;

}  // namespace

COLORREF GetSysColor(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kSysColors))) return 0;
  return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kSysColors))) return 0;
  // No brush is created: index 5 simply gives 0x15, which BrushColor maps back to kSysColors[5].
  return kSysBrushBase + static_cast<HBRUSH>(index);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  HBRUSH h = D().nextBrush++;
  // Only the low 24 bits are stored; any high byte of the COLORREF is dropped.
  D().brushes[h] = color & 0xFFFFFF;
  return h;
}

HGDIOBJ GetStockObject(int index) {
  // Stock brushes up to NULL_BRUSH become 0x40 + index, pens 6..8 go to a separate high range, and
  // the three stock fonts become 0x60 + index. Any other index gives 0.
  if (index >= 0 && index <= NULL_BRUSH) return kStockBrushBase + static_cast<HGDIOBJ>(index);
  if (index >= 6 && index <= 8) return 0x02000000 + static_cast<HGDIOBJ>(index);  // the stock pens
  if (index == ANSI_VAR_FONT || index == SYSTEM_FONT || index == DEFAULT_GUI_FONT)
    return kStockFontBase + static_cast<HGDIOBJ>(index);
  return 0;
}

// Only created brushes and fonts are erased; stock, system and unknown handles give FALSE. The ||
// skips the font map once a brush was erased.
BOOL DeleteObject(HGDIOBJ object) { return (D().brushes.erase(object) || D().fonts.erase(object)) ? TRUE : FALSE; }

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return 0;
  HFONT h = D().nextFont++;
  D().fonts[h] = *font;
  // Forces a terminator at index 31, so a face name copied without one still ends inside the
  // array.
  D().fonts[h].lfFaceName[31] = 0;
  return h;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* face) {
  LOGFONTA f;
  f.lfHeight = height, f.lfWidth = width, f.lfEscapement = escapement;
  f.lfOrientation = orientation, f.lfWeight = weight;
  f.lfItalic = static_cast<BYTE>(italic), f.lfUnderline = static_cast<BYTE>(underline);
  f.lfStrikeOut = static_cast<BYTE>(strikeOut), f.lfCharSet = static_cast<BYTE>(charSet);
  f.lfOutPrecision = static_cast<BYTE>(outPrecision), f.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  f.lfQuality = static_cast<BYTE>(quality), f.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) std::strncpy(f.lfFaceName, face, sizeof f.lfFaceName - 1);
  return CreateFontIndirectA(&f);
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
  auto it = D().fonts.find(object);
  // Every handle in 0x60..0x7F describes the same font: height -11, normal weight, MS Sans Serif.
  // A known font returns sizeof(LOGFONTA) but copies only when out is given and size is large
  // enough. Unknown handles, brushes included, return 0.
  if (object >= kStockFontBase && object < kStockFontBase + 0x20) {
    static LOGFONTA stock = [] {
      LOGFONTA f;
      f.lfHeight = -11;
      f.lfWeight = FW_NORMAL;
      std::strcpy(f.lfFaceName, "MS Sans Serif");
      return f;
    }();
    if (out && size >= static_cast<int>(sizeof(LOGFONTA))) std::memcpy(out, &stock, sizeof stock);
    return sizeof(LOGFONTA);
  }
  if (it == D().fonts.end()) return 0;
  if (out && size >= static_cast<int>(sizeof(LOGFONTA))) std::memcpy(out, &it->second, sizeof(LOGFONTA));
  return sizeof(LOGFONTA);
}

HDC GetDC(HWND hwnd) {
  // Each call makes a new DC, even for the same window. Only window DCs record drawing; GetDC(0)
  // records nothing.
  HDC h = D().nextDc++;
  D().dcs[h].hwnd = hwnd;
  D().dcs[h].recording = hwnd != 0;
  return h;
}

// What was drawn on a window's DC outside WM_PAINT stays until the window paints again.
int ReleaseDC(HWND, HDC dc) {
  // The window is taken from the DC's own state, not the HWND argument. Recorded operations move
  // to that window's paint list; if the window is gone, they are dropped with the DC.
  auto it = D().dcs.find(dc);
  if (it == D().dcs.end()) return 0;
  if (detail::Window* w = detail::Find(it->second.hwnd); w && !it->second.recorded.empty())
    for (PaintOp& op : it->second.recorded) w->paint.push_back(std::move(op));
  D().dcs.erase(it);
  return 1;
}

namespace detail_drawing {
DcState* FindDc(HDC dc) {
  auto it = D().dcs.find(dc);
  return it == D().dcs.end() ? nullptr : &it->second;
}
HDC NewDc(DcState state) {
  HDC h = D().nextDc++;
  D().dcs[h] = std::move(state);
  return h;
}
bool ForgetDc(HDC dc) { return D().dcs.erase(dc) != 0; }
bool IsFont(HGDIOBJ object) {
  // Uses the same 0x60..0x7F stock range as GetObjectA, plus created fonts.
  return D().fonts.count(object) || (object >= kStockFontBase && object < kStockFontBase + 0x20);
}
}  // namespace detail_drawing

COLORREF SetTextColor(HDC dc, COLORREF color) {
  auto it = D().dcs.find(dc);
  // An unknown DC returns 0xFFFFFFFF. textSet records that a colour was set explicitly.
  if (it == D().dcs.end()) return 0xFFFFFFFF;
  COLORREF old = it->second.text;
  it->second.text = color, it->second.textSet = true;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  auto it = D().dcs.find(dc);
  if (it == D().dcs.end()) return 0xFFFFFFFF;
  COLORREF old = it->second.back;
  it->second.back = color, it->second.backSet = true;
  return old;
}

int SetBkMode(HDC dc, int mode) {
  auto it = D().dcs.find(dc);
  if (it == D().dcs.end()) return 0;
  int old = it->second.bkMode;
  it->second.bkMode = mode;
  return old;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  auto it = D().dcs.find(dc);
  if (it == D().dcs.end()) return 0;
  DcState& s = it->second;
  HGDIOBJ old = 0;
  // Decides the kind by handle range, in the order font, pen, image, brush. A handle matching none
  // changes nothing and returns 0. The null stock brush is accepted separately because BrushColor
  // reports no colour for it.
  if (detail_drawing::IsFont(object)) {
    old = s.font, s.font = object;
  } else if (detail_drawing::IsPen(object)) {
    old = s.pen, s.pen = object;
  } else if (detail::IsImageHandle(object)) {
    old = s.bitmap, s.bitmap = object;
  } else if (detail_drawing::BrushColor(object, nullptr) || object == kStockBrushBase + NULL_BRUSH) {
    old = s.brush, s.brush = object;
  }
  return old;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size) {
  if (!size) return FALSE;
  auto it = D().dcs.find(dc);
  if (it != D().dcs.end() && it->second.printer && text)  // measured with the page's fonts
    return detail_print::Measure(it->second, std::string(text, static_cast<size_t>(std::max(0, length))), size) ? TRUE
                                                                                                                : FALSE;
  // Without a created font selected (stock fonts included), each character is 6 by 13, which is
  // BaseUnits at 8 points. With lfHeight -16: pt = 16 * 72 / 96 = 12, and BaseUnits gives 8 by 18,
  // so "abc" measures 24 by 18. A negative length measures 0 wide.
  int cx = 6, cy = 13;
  if (it != D().dcs.end()) {
    auto f = D().fonts.find(it->second.font);
    if (f != D().fonts.end()) {
      int pt = std::abs(f->second.lfHeight) * 72 / 96;
      detail_drawing::BaseUnits(f->second.lfFaceName, pt > 0 ? pt : 8, &cx, &cy);
    }
  }
  size->cx = cx * std::max(0, length);
  size->cy = cy;
  return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE, const char* name) {
  if (!name) return 0;
  // Integer resource ids are returned unchanged as the handle, so IDC_ARROW loads as IDC_ARROW.
  if (IS_INTRESOURCE(name)) return static_cast<HCURSOR>(reinterpret_cast<std::uintptr_t>(name));
  auto& d = D();
  // Names match exactly (case-sensitive), and the same name always returns the same handle.
  // LoadIconA shares this table, so an icon and a cursor with one name share a handle.
  auto it = d.cursorNames.find(name);
  if (it != d.cursorNames.end()) return it->second;
  HCURSOR h = d.nextCursor++;
  d.cursorNames[name] = h;
  d.cursorByHandle[h] = name;
  return h;
}

HICON LoadIconA(HINSTANCE instance, const char* name) { return LoadCursorA(instance, name); }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = D().current;
  D().current = cursor;
  return old;
}

HCURSOR GetCursor() { return D().current; }

const char* CursorName(HCURSOR cursor) {
  // Standard ids map to fixed names, and unknown handles fall back to "arrow". A loaded name is
  // returned as its stored string, which lives as long as its map entry.
  switch (cursor) {
    case 0: return "none";
    case IDC_ARROW: return "arrow";
    case IDC_IBEAM: return "text";
    case IDC_WAIT: return "wait";
    case IDC_CROSS: return "crosshair";
    case IDC_APPSTARTING: return "progress";
    case IDC_HELP: return "help";
  }
  auto it = D().cursorByHandle.find(cursor);
  if (it == D().cursorByHandle.end()) return "arrow";
  // The program's own help cursor draws as the standard help cursor.
  return detail::Lower(it->second).find("help") != std::string::npos ? "help" : it->second.c_str();
}

namespace detail_drawing {

BOOL BrushColor(HBRUSH brush, COLORREF* color) {
  COLORREF c = 0;
  // Resolves in this order: system brushes from 0x10, stock brushes from 0x40 below NULL_BRUSH,
  // class backgrounds given as COLOR_x + 1, then created brushes. color may be null, to test only
  // whether the handle is a brush.
  if (brush >= kSysBrushBase && brush < kSysBrushBase + std::size(kSysColors)) {
    c = kSysColors[brush - kSysBrushBase];
  } else if (brush >= kStockBrushBase && brush < kStockBrushBase + NULL_BRUSH) {
    static constexpr COLORREF stock[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    c = stock[brush - kStockBrushBase];
  } else if (brush >= 1 && brush <= std::size(kSysColors)) {
    c = kSysColors[brush - 1];  // a class background given as COLOR_x + 1
  } else {
    auto it = D().brushes.find(brush);
    if (it == D().brushes.end()) return FALSE;
    c = it->second;
  }
  if (color) *color = c;
  return TRUE;
}

void BaseUnits(const char* face, int pointSize, int* cx, int* cy) {
  // Average character metrics of the classic proportional faces at 96 dpi: the character cell is
  // the point size in pixels plus the internal leading; the average width is just under half.
  int height = (pointSize * 96 + 36) / 72 + 2;
  int width = (height * 6 + 6) / 13;
  std::string f = face ? detail::Lower(face) : "";
  if (f.find("courier") != std::string::npos || f.find("fixedsys") != std::string::npos)
    width = (height * 8 + 6) / 13;  // fixed pitch faces are wider
  // Both results are clamped to at least 1, so they are never 0.
  if (cx) *cx = std::max(1, width);
  if (cy) *cy = std::max(1, height);
}

}  // namespace detail_drawing

namespace detail {

// Edit and list box messages get the window colours; every other WM_CTLCOLOR... message gets the
// 3D face colours. The returned brush is a fixed system handle, not a created one.
LRESULT DefaultCtlColor(HWND, UINT msg, WPARAM wParam, LPARAM) {
  HDC dc = static_cast<HDC>(wParam);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
  }
  SetBkColor(dc, GetSysColor(COLOR_3DFACE));
  return GetSysColorBrush(COLOR_3DFACE);
}

// Exposed for the snapshot: the colours a DC holds after a WM_CTLCOLOR... handler ran.
bool DcColors(HDC dc, COLORREF* text, COLORREF* back, bool* transparent) {
  // Reports the stored values whether or not they were set explicitly.
  auto it = D().dcs.find(dc);
  if (it == D().dcs.end()) return false;
  *text = it->second.text;
  *back = it->second.back;
  *transparent = it->second.bkMode == TRANSPARENT;
  return true;
}

bool FontDescription(HFONT font, FontSnapshot* out) {
  LOGFONTA f;
  // Goes through GetObjectA, so stock fonts are described too. height is |lfHeight|, and bold
  // means a weight of at least FW_BOLD.
  if (!font || !GetObjectA(font, sizeof f, &f)) return false;
  out->face = f.lfFaceName;
  out->height = std::abs(f.lfHeight);
  out->bold = f.lfWeight >= FW_BOLD;
  out->italic = f.lfItalic != 0;
  out->underline = f.lfUnderline != 0;
  out->strikeOut = f.lfStrikeOut != 0;
  return true;
}

}  // namespace detail
}  // namespace win
