// The static class: texts (left, right, centred), frames, rectangles, sunken lines and images.
// With SS_NOTIFY a click notifies the parent with STN_CLICKED.
#include "win/controls/control_base.h"
#include "win/images.h"

namespace win::detail {
namespace {

struct StaticState : ControlState {
  LPARAM image = 0;
  ControlKind Kind() const override { return ControlKind::kStatic; }
  void Describe(HWND, ControlSnapshot& out) const override { out.image = ImageIdOf(static_cast<HGDIOBJ>(image)); }
};

}  // namespace

LRESULT StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  StaticState* s = StateOf<StaticState>(h);
  if (!s) return 0;
  switch (msg) {
    case STM_SETIMAGE:
    case STM_SETICON: {
      LPARAM old = s->image;
      s->image = msg == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam;
      return old;
    }
    case STM_GETIMAGE:
    case STM_GETICON: return s->image;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_INPUT_CLICK:
    case WM_LBUTTONUP:
      if (StyleOf(h) & SS_NOTIFY) NotifyParentCommand(h, STN_CLICKED);
      return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

LRESULT ScrollBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcA(h, msg, wParam, lParam); }

}  // namespace win::detail
