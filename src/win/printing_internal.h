// Internal: the drawing of printer DCs, called by the painting calls.
#pragma once

#include <string>

#include <cairo.h>

#include "win/drawing_internal.h"

namespace win::detail_print {

struct FontStyle {
  bool underline = false, strike = false;
};
// The page being drawn (nullptr outside StartPage/EndPage), the DC's font set on it, one line
// of text drawn with its top at y (returns its advance).
cairo_t* PageOf(const detail_drawing::DcState& dc);
cairo_t* DocumentOf(const detail_drawing::DcState& dc);  // between StartDoc and EndDoc
FontStyle UseFont(cairo_t* cr, const detail_drawing::DcState& dc);
double ShowLine(cairo_t* cr, const detail_drawing::DcState& dc, double x, double y, const std::string& text,
                FontStyle style);
int ScreenCaps(int index);  // GetDeviceCaps of a window's DC

bool Fill(const detail_drawing::DcState& dc, RECT r, COLORREF color);
bool Frame(const detail_drawing::DcState& dc, RECT r, COLORREF color, int width);
bool Line(const detail_drawing::DcState& dc, POINT from, POINT to, int width, COLORREF color);
bool Text(const detail_drawing::DcState& dc, int x, int y, const std::string& text);
int DrawText(const detail_drawing::DcState& dc, const std::string& text, RECT* rect, UINT format);
bool Image(const detail_drawing::DcState& dc, int image, RECT dest, RECT source);
bool Measure(const detail_drawing::DcState& dc, const std::string& text, SIZE* size);
void Release(detail_drawing::DcState& dc);  // DeleteDC: an unfinished document is dropped

}  // namespace win::detail_print
