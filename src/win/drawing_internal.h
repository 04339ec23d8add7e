// Internal: device contexts as the painting calls see them. A DC records what is drawn on it as
// paint operations (a window's or owner-drawn item's picture for the displays), holds a bitmap (a
// memory DC, the source of BitBlt), or draws on a printed page (a printer DC).
#pragma once

#include <vector>

#include "win/drawing.h"
#include "win/snapshot.h"

namespace win::detail_print {
struct PrintJob;
}

namespace win::detail_drawing {

struct DcState {
  HWND hwnd = 0;
  COLORREF text = 0, back = 0xFFFFFF;
  bool textSet = false, backSet = false;
  int bkMode = OPAQUE;
  HFONT font = 0;
  HGDIOBJ pen = 0, brush = 0, bitmap = 0;
  POINT pos;               // MoveToEx / LineTo
  POINT origin;            // added to every coordinate recorded
  bool recording = false;  // window and item DCs record what is drawn here
  std::vector<PaintOp> recorded;
  detail_print::PrintJob* printer = nullptr;  // printer DCs
  bool memory = false;                        // CreateCompatibleDC
};

DcState* FindDc(HDC dc);
HDC NewDc(DcState state);
bool ForgetDc(HDC dc);
bool IsFont(HGDIOBJ object);
bool IsPen(HGDIOBJ object);  // paint.cpp
// A pen's style, width and colour; the default pen (0) is a black solid line one pixel wide.
void PenOf(HGDIOBJ pen, int* style, int* width, COLORREF* color);

}  // namespace win::detail_drawing
