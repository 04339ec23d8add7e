// Painting calls: recorded as paint operations on window and item DCs, drawn on the page on
// printer DCs (printing.cpp), and BitBlt sources on memory DCs.
//
//   1. pens   2. recording   3. WM_PAINT   4. shapes and text   5. images   6. owner drawing
#include "win/paint.h"

#include <algorithm>
#include <map>

#include "win/drawing_internal.h"
#include "win/message_queue.h"
#include "win/printing_internal.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
namespace {
using detail_drawing::DcState;

// ---- 1. Pens ---------------------------------------------------------------------------------
struct Pen {
  // A created pen; these defaults are also what PenOf reports for a handle it does not know: a
  // solid black line one unit wide.
  int style = PS_SOLID, width = 1;
  COLORREF color = 0;
};
// Stock pens are kPenBase plus their stock index, below kPenBase + 0x10; CreatePen hands out
// handles from kPenBase + 0x10 upwards, one per call.
constexpr HPEN kPenBase = 0x02000000;
std::map<HPEN, Pen>& Pens() {
  static std::map<HPEN, Pen> pens;
  return pens;
}
HPEN g_nextPen = kPenBase + 0x10;

// ---- 2. Recording ----------------------------------------------------------------------------
RECT Offset(const DcState& dc, RECT r) {
  // Shifts by the DC's origin; for an item DC the origin is minus the item's top-left, so an item
  // at (10, 20) records its corner as (0, 0).
  r.left += dc.origin.x, r.right += dc.origin.x, r.top += dc.origin.y, r.bottom += dc.origin.y;
  return r;
}

// Every recorded operation goes through here, so its rectangle is offset exactly once.
void Record(DcState& dc, PaintOp op) {
  op.rect = Offset(dc, op.rect);
  dc.recorded.push_back(std::move(op));
}

FontSnapshot FontOf(const DcState& dc) {
  FontSnapshot f;
  HFONT font = dc.font;
  // A DC without a selected font falls back to the window's WM_GETFONT; if neither yields a
  // description, the default FontSnapshot is used.
  if (!font && dc.hwnd) font = static_cast<HFONT>(SendMessageA(dc.hwnd, WM_GETFONT, 0, 0));
  if (!detail::FontDescription(font, &f)) f = FontSnapshot{};
  return f;
}

PaintOp TextOp(const DcState& dc, RECT r, std::string text, UINT format) {
  PaintOp op;
  op.kind = "text";
  op.rect = r;
  op.text = std::move(text);
  op.format = format;
  op.color = dc.text;
  // opaque and background capture the DC's background mode and colour at the time of the call.
  op.opaque = dc.bkMode == OPAQUE;
  op.background = dc.back;
  op.font = FontOf(dc);
  return op;
}

int LineHeight(const DcState& dc) {
  FontSnapshot f = FontOf(dc);
  // Font height plus a fifth for leading: 15 gives 18. Without a known height, 13.
  return f.height > 0 ? f.height + f.height / 5 : 13;
}

}  // namespace

namespace detail_drawing {
// True for a created pen or any handle in the stock range.
bool IsPen(HGDIOBJ object) { return Pens().count(object) || (object >= kPenBase && object < kPenBase + 0x10); }
// A handle that is neither created nor the white or null stock pen reads as the default black
// solid pen; width is reported as at least 1.
void PenOf(HGDIOBJ pen, int* style, int* width, COLORREF* color) {
  Pen p;
  if (auto it = Pens().find(pen); it != Pens().end())
    p = it->second;
  else if (pen == kPenBase + WHITE_PEN)
    p.color = 0xFFFFFF;
  else if (pen == kPenBase + NULL_PEN)
    p.style = PS_NULL;
  *style = p.style, *width = std::max(1, p.width), *color = p.color;
}
}  // namespace detail_drawing

HPEN CreatePen(int style, int width, COLORREF color) {
  HPEN h = g_nextPen++;
  // Only the low 24 bits of the colour are kept.
  Pens()[h] = Pen{style, width, color & 0xFFFFFF};
  return h;
}

// ---- 3. WM_PAINT -----------------------------------------------------------------------------

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  detail::Window* w = detail::Find(hwnd);
  if (!w) return 0;
  // Clearing needsPaint here keeps PaintWindow from sending another WM_PAINT until the window is
  // invalidated again.
  w->needsPaint = false;
  DcState state;
  state.hwnd = hwnd;
  state.recording = true;
  state.font = w->font;
  HDC dc = detail_drawing::NewDc(std::move(state));
  if (ps) {
    ps->hdc = dc;
    // The whole client area is reported as needing paint, with erase requested.
    ps->fErase = TRUE;
    GetClientRect(hwnd, &ps->rcPaint);
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  DcState* dc = detail_drawing::FindDc(ps->hdc);
  if (!dc) return FALSE;
  // The recorded operations replace what the window painted last time; if the window is gone by
  // now they are dropped.
  if (detail::Window* w = detail::Find(hwnd)) w->paint = std::move(dc->recorded);
  detail_drawing::ForgetDc(ps->hdc);
  return TRUE;
}

// ---- 4. Shapes and text ----------------------------------------------------------------------

int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
  DcState* dc = detail_drawing::FindDc(h);
  COLORREF color;
  if (!dc || !rect || !detail_drawing::BrushColor(brush, &color)) return 0;
  // Printer DCs draw at once; a DC that neither prints nor records reports failure.
  if (dc->printer) return detail_print::Fill(*dc, *rect, color) ? 1 : 0;
  if (!dc->recording) return 0;
  PaintOp op;
  op.kind = "fill", op.rect = *rect, op.color = color;
  Record(*dc, std::move(op));
  return 1;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
  DcState* dc = detail_drawing::FindDc(h);
  COLORREF color;
  if (!dc || !rect || !detail_drawing::BrushColor(brush, &color)) return 0;
  if (dc->printer) return detail_print::Frame(*dc, *rect, color, 1) ? 1 : 0;
  if (!dc->recording) return 0;
  PaintOp op;
  op.kind = "frame", op.rect = *rect, op.color = color;
  Record(*dc, std::move(op));
  return 1;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
  DcState* dc = detail_drawing::FindDc(h);
  if (!dc) return FALSE;
  RECT r{left, top, right, bottom};
  COLORREF fill;
  // With no brush selected the fill is white; it goes through FillRect, so it is recorded or
  // printed like any other fill.
  HBRUSH brush = dc->brush ? dc->brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  if (detail_drawing::BrushColor(brush, &fill)) FillRect(h, &r, brush);
  int style, width;
  COLORREF color;
  detail_drawing::PenOf(dc->pen, &style, &width, &color);
  // A null pen leaves only the fill.
  if (style == PS_NULL) return TRUE;
  if (dc->printer) return detail_print::Frame(*dc, r, color, width) ? TRUE : FALSE;
  PaintOp op;
  op.kind = "frame", op.rect = r, op.color = color, op.width = width;
  if (dc->recording) Record(*dc, std::move(op));
  return TRUE;
}

BOOL MoveToEx(HDC h, int x, int y, POINT* previous) {
  DcState* dc = detail_drawing::FindDc(h);
  if (!dc) return FALSE;
  if (previous) *previous = dc->pos;
  dc->pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  DcState* dc = detail_drawing::FindDc(h);
  if (!dc) return FALSE;
  int style, width;
  COLORREF color;
  detail_drawing::PenOf(dc->pen, &style, &width, &color);
  POINT from = dc->pos;
  // The current position moves to the end point even when nothing is drawn.
  dc->pos = POINT{x, y};
  if (style == PS_NULL) return TRUE;
  if (dc->printer) return detail_print::Line(*dc, from, dc->pos, width, color) ? TRUE : FALSE;
  if (!dc->recording) return TRUE;
  PaintOp op;
  // For a line, rect holds the two end points, from in left/top and to in right/bottom, not a
  // normalised rectangle.
  op.kind = "line", op.rect = RECT{from.x, from.y, x, y}, op.color = color, op.width = width;
  Record(*dc, std::move(op));
  return TRUE;
}

BOOL TextOutA(HDC h, int x, int y, const char* text, int length) {
  DcState* dc = detail_drawing::FindDc(h);
  if (!dc || !text) return FALSE;
  // A negative length means the text runs to its terminating NUL.
  std::string s = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
  if (dc->printer) return detail_print::Text(*dc, x, y, s) ? TRUE : FALSE;
  if (!dc->recording) return TRUE;
  SIZE size;
  GetTextExtentPoint32A(h, s.c_str(), static_cast<int>(s.size()), &size);
  // The recorded rectangle is the text's extent from (x, y); the flags mark it as one unclipped
  // line with & shown literally.
  Record(*dc, TextOp(*dc, RECT{x, y, x + size.cx, y + size.cy}, s, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP));
  return TRUE;
}

int DrawTextA(HDC h, const char* text, int length, RECT* rect, UINT format) {
  DcState* dc = detail_drawing::FindDc(h);
  if (!dc || !text || !rect) return 0;
  std::string s = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
  if (dc->printer) return detail_print::DrawText(*dc, s, rect, format);
  // A display lays the text out itself; here the height is estimated from the font's metrics.
  SIZE one;
  // Every character is estimated to be as wide as one x.
  GetTextExtentPoint32A(h, "x", 1, &one);
  int width = std::max<LONG>(1, rect->Width());
  int lines = 1;
  if (!(format & DT_SINGLELINE)) {
    int x = 0;
    lines = 1;
    for (char c : s) {
      if (c == '\n') {
        ++lines, x = 0;
        continue;
      }
      x += one.cx;
      // Example: a rect 50 wide and x 7 wide: the eighth character brings x to 56, past 50, so a
      // line is added and x restarts at 7 for that character.
      if ((format & DT_WORDBREAK) && x > width) ++lines, x = one.cx;
    }
  }
  int height = lines * LineHeight(*dc);
  if (format & DT_CALCRECT) {
    // DT_CALCRECT only measures: the rect is updated and nothing is recorded.
    if (format & DT_SINGLELINE) rect->right = rect->left + static_cast<LONG>(s.size()) * one.cx;
    rect->bottom = rect->top + height;
    return height;
  }
  // The text is recorded with the caller's rectangle and format; a DC that does not record still
  // gets the estimated height back.
  if (dc->recording) Record(*dc, TextOp(*dc, *rect, s, format));
  return height;
}

// ---- 5. Images -------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC) {
  DcState state;
  // A memory DC never records; it serves as the source of BitBlt and StretchBlt.
  state.memory = true;
  return detail_drawing::NewDc(std::move(state));
}

BOOL DeleteDC(HDC h) {
  DcState* dc = detail_drawing::FindDc(h);
  // Only memory and printer DCs are deleted here; DCs from BeginPaint or owner drawing are
  // refused.
  if (!dc || (!dc->memory && !dc->printer)) return FALSE;
  if (dc->printer) detail_print::Release(*dc);
  return detail_drawing::ForgetDc(h) ? TRUE : FALSE;
}

namespace {
// Shared end of the blit and icon calls: prints on a printer DC, records an image op with both
// rectangles on a recording DC, and fails elsewhere.
BOOL DrawImage(HDC h, int image, RECT dest, RECT source) {
  DcState* dc = detail_drawing::FindDc(h);
  if (!dc || !image) return FALSE;
  if (dc->printer) return detail_print::Image(*dc, image, dest, source) ? TRUE : FALSE;
  if (!dc->recording) return FALSE;
  PaintOp op;
  op.kind = "image", op.rect = dest, op.image = image, op.source = source;
  Record(*dc, std::move(op));
  return TRUE;
}
}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD) {
  DcState* src = detail_drawing::FindDc(source);
  // The source DC's bitmap must have an image id; the raster operation is not used.
  int image = src ? detail::ImageIdOf(src->bitmap) : 0;
  if (!image) return FALSE;
  return DrawImage(dest, image, RECT{x, y, x + width, y + height}, RECT{sx, sy, sx + sw, sy + sh});
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT) {
  int image = detail::ImageIdOf(icon);
  int w = 0, h = 0;
  if (!image || !detail::ImageSize(image, &w, &h)) return FALSE;
  // A size of 0 or less takes the image's own size; the whole image is always the source.
  if (width <= 0) width = w;
  if (height <= 0) height = h;
  return DrawImage(dc, image, RECT{x, y, x + width, y + height}, RECT{0, 0, w, h});
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, 0, DI_NORMAL); }

// ---- 6. Owner drawing ------------------------------------------------------------------------

void detail::RecordDrawItem(HWND to, DRAWITEMSTRUCT& item, std::vector<PaintOp>& ops) {
  DcState state;
  state.hwnd = item.hwndItem;
  state.recording = true;
  // Coordinates come relative to the item's rectangle.
  state.origin = POINT{-item.rcItem.left, -item.rcItem.top};
  if (detail::Window* w = detail::Find(item.hwndItem)) state.font = w->font;
  HDC dc = detail_drawing::NewDc(std::move(state));
  // The owner draws through hDC, which records into the state set up above.
  item.hDC = dc;
  // The DC lives only for this send; whatever the owner drew is moved into ops before the DC is
  // forgotten.
  SendMessageA(to, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  if (DcState* s = detail_drawing::FindDc(dc)) ops = std::move(s->recorded);
  detail_drawing::ForgetDc(dc);
}

}  // namespace win
