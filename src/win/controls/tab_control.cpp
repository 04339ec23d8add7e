// The tab control: items with texts and data, the current selection, TCN_SELCHANGING (the parent
// may refuse by answering TRUE) and TCN_SELCHANGE when the user picks a tab, and TCM_ADJUSTRECT
// between the control's rectangle and its display area.
#include "win/controls/control_base.h"

namespace win::detail {
namespace {

// Tab geometry: every tab is 22 high, and its width is 7 per character plus 12 padding.
constexpr int kTabHeight = 22, kMargin = 4, kTabWidthPerChar = 7, kTabPadding = 12;

// texts and params run in parallel, one entry per tab; cur -1 means no tab is selected.
struct TabState : ControlState {
  std::vector<std::string> texts;
  std::vector<LPARAM> params;
  int cur = -1;
  ControlKind Kind() const override { return ControlKind::kTab; }
  void Describe(HWND, ControlSnapshot& out) const override {
    out.items = texts;
    out.selected = cur;
  }
};

}  // namespace

LRESULT TabProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TabState* s = StateOf<TabState>(h);
  if (!s) return 0;
  int n = static_cast<int>(s->texts.size());
  int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  switch (msg) {
    case TCM_INSERTITEMA: {
      auto* it = reinterpret_cast<const TCITEMA*>(lParam);
      if (!it) return -1;
      // Out-of-range positions are clamped, e.g. -5 inserts at 0.
      int at = std::clamp(index, 0, n);
      s->texts.insert(s->texts.begin() + at, (it->mask & TCIF_TEXT) && it->pszText ? it->pszText : "");
      s->params.insert(s->params.begin() + at, (it->mask & TCIF_PARAM) ? it->lParam : 0);
      // The first tab inserted into a list with nothing selected becomes current; otherwise cur
      // shifts, e.g. cur 1 and an insert at 0 give cur 2.
      if (s->cur < 0)
        s->cur = 0;
      else if (s->cur >= at && n > 0)
        ++s->cur;
      return at;
    }
    case TCM_SETITEMA:
    case TCM_GETITEMA: {
      auto* it = reinterpret_cast<TCITEMA*>(lParam);
      // Both messages share this check and return FALSE for a bad index.
      if (!it || index < 0 || index >= n) return FALSE;
      if (msg == TCM_SETITEMA) {
        if ((it->mask & TCIF_TEXT) && it->pszText) s->texts[index] = it->pszText;
        if (it->mask & TCIF_PARAM) s->params[index] = it->lParam;
      } else {
        if ((it->mask & TCIF_TEXT) && it->pszText)
          CopyOut(s->texts[index], it->pszText, static_cast<size_t>(it->cchTextMax));
        if (it->mask & TCIF_PARAM) it->lParam = s->params[index];
      }
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (index < 0 || index >= n) return FALSE;
      s->texts.erase(s->texts.begin() + index);
      s->params.erase(s->params.begin() + index);
      // Deleting the current tab leaves none selected; later tabs move down one.
      if (s->cur == index)
        s->cur = -1;
      else if (s->cur > index)
        --s->cur;
      return TRUE;
    case TCM_DELETEALLITEMS:
      s->texts.clear();
      s->params.clear();
      s->cur = -1;
      return TRUE;
    case TCM_GETITEMCOUNT: return n;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS: return s->cur;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {  // no notification, as documented
      if (index < 0 || index >= n) return -1;
      int old = s->cur;
      s->cur = index;
      return old;
    }
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || index < 0 || index >= n) return FALSE;
      // Tabs are laid out from x 2 by text length, e.g. texts "ab" and "cde": tab 1 starts at
      // 2+14+12 = 28 and ends at 28+21+12 = 61.
      int x = 2;
      for (int i = 0; i < index; ++i) x += static_cast<int>(s->texts[i].size()) * kTabWidthPerChar + kTabPadding;
      *r = RECT{x, 2, x + static_cast<int>(s->texts[index].size()) * kTabWidthPerChar + kTabPadding, kTabHeight};
      return TRUE;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // A 0,0,200,100 window gives the display area 4,26,196,96, and the reverse conversion turns
      // that back into 0,0,200,100.
      if (wParam) {  // display area -> window rectangle
        r->left -= kMargin, r->right += kMargin, r->top -= kTabHeight + kMargin, r->bottom += kMargin;
      } else {  // window rectangle -> display area
        r->left += kMargin, r->right -= kMargin, r->top += kTabHeight + kMargin, r->bottom -= kMargin;
      }
      return 0;
    }
    case WM_INPUT_SELECT: {
      // Clicking the current tab or an invalid index sends nothing.
      if (index < 0 || index >= n || index == s->cur) return 0;
      NMHDR changing;
      if (NotifyParent(h, changing, TCN_SELCHANGING)) return 0;  // the parent refused
      // The TCN_SELCHANGING handler may have destroyed the control, so its state is looked up
      // again.
      if (TabState* again = StateOf<TabState>(h))
        again->cur = index;
      else
        return 0;
      NMHDR changed;
      NotifyParent(h, changed, TCN_SELCHANGE);
      return 0;
    }
    case WM_KEYDOWN:
      // Arrow keys go through the click path, so the parent can still refuse the change.
      if (wParam == VK_LEFT && s->cur > 0) SendMessageA(h, WM_INPUT_SELECT, static_cast<WPARAM>(s->cur - 1), 0);
      if (wParam == VK_RIGHT && s->cur + 1 < n) SendMessageA(h, WM_INPUT_SELECT, static_cast<WPARAM>(s->cur + 1), 0);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace win::detail
