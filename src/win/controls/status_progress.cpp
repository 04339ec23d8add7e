// Two small common controls: the status bar (parts with their right edges and texts, simple mode;
// it sits at the bottom of its parent) and the progress bar (range, position, step).
#include "win/controls/control_base.h"
#include "win/metrics.h"

namespace win::detail {
namespace {

// Fixed strip height for the docked status bar.
constexpr int kStatusHeight = metrics::kStatusBarHeight;

// edges, texts and flags run in parallel, one entry per part; a new bar has one part with right
// edge -1 and empty text.
struct StatusState : ControlState {
  std::vector<int> edges{-1};
  std::vector<std::string> texts{""};
  std::vector<WPARAM> flags{0};
  bool simple = false;
  std::string simpleText;
  ControlKind Kind() const override { return ControlKind::kStatusBar; }
  void Describe(HWND, ControlSnapshot& out) const override {
    out.items = simple ? std::vector<std::string>{simpleText} : texts;
    for (int e : edges) out.selection.push_back(e);  // the parts' right edges
  }
};

struct ProgressState : ControlState {
  int low = 0, high = 100, pos = 0, step = 10;
  ControlKind Kind() const override { return ControlKind::kProgress; }
  // The step is not part of the snapshot.
  void Describe(HWND, ControlSnapshot& out) const override {
    out.rangeLow = low, out.rangeHigh = high, out.position = pos;
  }
};

// Docks the bar to the bottom of the parent's client area at full width; if the parent's client
// rect cannot be read, the rect stays as it was.
void FitToParent(HWND h) {
  Window* w = Find(h);
  RECT pc;
  if (!w || !GetClientRect(w->parent, &pc)) return;
  w->rect = RECT{0, pc.bottom - kStatusHeight, pc.right, pc.bottom};
}

}  // namespace

LRESULT StatusBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  StatusState* s = StateOf<StatusState>(h);
  if (!s) return 0;
  switch (msg) {
    case WM_CREATE: FitToParent(h); return 0;
    case WM_SIZE: FitToParent(h); return 0;
    case SB_SETPARTS: {
      // The part count is kept within 1..256, so wParam 0 still reads one edge from lParam.
      int count = std::clamp(static_cast<int>(wParam), 1, 256);
      auto* edges = reinterpret_cast<const int*>(lParam);
      if (!edges) return FALSE;
      s->edges.assign(edges, edges + count);
      // Growing the part count adds empty texts with no flags; shrinking drops the texts of the
      // removed parts.
      s->texts.resize(static_cast<size_t>(count));
      s->flags.resize(static_cast<size_t>(count));
      return TRUE;
    }
    case SB_GETPARTS: {
      auto* out = reinterpret_cast<int*>(lParam);
      // Copies at most wParam edges, but always returns the full part count.
      for (size_t i = 0; out && i < s->edges.size() && i < wParam; ++i) out[i] = s->edges[i];
      return static_cast<LRESULT>(s->edges.size());
    }
    case SB_SETTEXTA: {
      // The low byte names the part and the high byte carries the drawing flags, e.g. 0x0102 is
      // part 2 with flags 0x0100.
      size_t part = wParam & 0xFF;
      // SB_SIMPLEID text is kept apart and shown only in simple mode.
      if (part == SB_SIMPLEID) {
        s->simpleText = TextArg(lParam);
        return TRUE;
      }
      if (part >= s->texts.size()) return FALSE;
      s->texts[part] = TextArg(lParam);
      s->flags[part] = wParam & 0xFF00;
      // Part 0 text is mirrored into the window text.
      if (part == 0) Find(h)->text = s->texts[0];
      return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      size_t part = wParam & 0xFF;
      if (part >= s->texts.size()) return 0;
      if (msg == SB_GETTEXTA && lParam) CopyUnbounded(s->texts[part], reinterpret_cast<char*>(lParam));
      // Length in the low word and the stored flags in the high word.
      return static_cast<LRESULT>(
          MAKELONG(static_cast<WORD>(s->texts[part].size()), static_cast<WORD>(s->flags[part])));
    }
    case SB_SIMPLE: s->simple = wParam != 0; return 0;
    // Window text also goes into part 0 before the default handling stores it.
    case WM_SETTEXT: s->texts[0] = TextArg(lParam); return DefWindowProcA(h, msg, wParam, lParam);
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

LRESULT ProgressProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  ProgressState* s = StateOf<ProgressState>(h);
  if (!s) return 0;
  // Works for reversed ranges too, e.g. low 100 and high 0 still clamp pos to 0..100.
  auto clampPos = [&] { s->pos = std::clamp(s->pos, std::min(s->low, s->high), std::max(s->low, s->high)); };
  switch (msg) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // The previous range is packed into 16 bits each, so wider 32-bit values are truncated in
      // the reply.
      LRESULT old = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high)));
      // PBM_SETRANGE takes both ends from the words of lParam; PBM_SETRANGE32 takes them from
      // wParam and lParam.
      if (msg == PBM_SETRANGE)
        s->low = LOWORD(static_cast<WPARAM>(lParam)), s->high = HIWORD(static_cast<WPARAM>(lParam));
      else
        s->low = static_cast<int>(wParam), s->high = static_cast<int>(lParam);
      clampPos();
      return old;
    }
    case PBM_GETRANGE: {
      if (lParam) {
        auto* r = reinterpret_cast<int*>(lParam);
        r[0] = s->low, r[1] = s->high;
      }
      // A nonzero wParam asks for the low end, zero for the high end.
      return wParam ? s->low : s->high;
    }
    case PBM_SETPOS: {
      int old = s->pos;
      s->pos = static_cast<int>(wParam);
      clampPos();
      return old;
    }
    case PBM_DELTAPOS: {
      int old = s->pos;
      s->pos += static_cast<int>(wParam);
      clampPos();
      return old;
    }
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      int old = s->pos;
      s->pos += s->step;
      // Overshoot carries into the start, e.g. range 0..100, pos 95 and step 10 give 105 and then
      // 5.
      if (s->pos > s->high) s->pos = s->low + (s->pos - s->high);  // wraps around, as documented
      clampPos();
      return old;
    }
    case PBM_GETPOS: return s->pos;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace win::detail
