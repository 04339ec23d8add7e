// The list box class: single, multiple and extended selection, sorted lists, item data and the
// LBN_ notifications (with LBS_NOTIFY) when the user selects or double-clicks.
#include "win/controls/string_list.h"

namespace win::detail {
namespace {

struct ListBoxState : ControlState {
  StringList list;
  int cur = -1, top = 0;
  std::vector<bool> sel;  // multi-selection styles
  ControlKind Kind() const override { return ControlKind::kListBox; }
  void Describe(HWND, ControlSnapshot& out) const override {
    out.items = list.Texts();
    out.selected = cur;
    for (size_t i = 0; i < sel.size(); ++i)
      if (sel[i]) out.selection.push_back(static_cast<int>(i));
    out.topIndex = top;
  }
};

// Either multi-selection style counts, so LBS_EXTENDEDSEL lists take the same paths as
// LBS_MULTIPLESEL lists everywhere Multi is tested.
bool Multi(HWND h) { return StyleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

// Without LBS_NOTIFY the parent hears nothing about selection or focus changes; with it, the code
// goes to the parent through NotifyParentCommand.
void Notify(HWND h, WORD code) {
  if (StyleOf(h) & LBS_NOTIFY) NotifyParentCommand(h, code);
}

}  // namespace

// Without attached state the message is answered with 0 rather than passed to DefWindowProcA.
LRESULT ListBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListBoxState* s = StateOf<ListBoxState>(h);
  if (!s) return 0;
  StringList& l = s->list;
  // Pads sel with unselected entries to the item count, so any index that passes Valid can be used
  // on sel.
  auto syncSel = [&] { s->sel.resize(l.items.size(), false); };
  switch (msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      // LB_INSERTSTRING passes wParam as a signed index, and StringList::Insert appends when it is
      // out of range, so an index of -1 adds at the end; LB_ADDSTRING sorts only under LBS_SORT.
      int i = msg == LB_ADDSTRING ? l.Add(TextArg(lParam), StyleOf(h) & LBS_SORT)
                                  : l.Insert(static_cast<int>(static_cast<std::intptr_t>(wParam)), TextArg(lParam));
      // A new item always starts unselected; the min keeps the position inside sel when sel holds
      // fewer entries than the list.
      s->sel.insert(s->sel.begin() + std::min<size_t>(static_cast<size_t>(i), s->sel.size()), false);
      // Keeps cur on the same item after the shift, e.g. cur 3 and an insert at 1 give cur 4.
      if (s->cur >= i) ++s->cur;
      return i;
    }
    case LB_DELETESTRING:
      if (!l.Valid(wParam)) return LB_ERR;
      l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(wParam));
      syncSel();
      if (wParam < s->sel.size() + 1 && s->sel.size() > wParam)
        s->sel.erase(s->sel.begin() + static_cast<std::ptrdiff_t>(wParam));
      syncSel();
      if (s->cur == static_cast<int>(wParam))
        s->cur = -1;
      else if (s->cur > static_cast<int>(wParam))
        --s->cur;
      // Answers with the number of items left, not with TRUE.
      return l.Count();
    // Clears texts, selection, current item and scroll position together, without any
    // notification.
    case LB_RESETCONTENT:
      l.items.clear();
      s->sel.clear();
      s->cur = -1;
      s->top = 0;
      return 0;
    case LB_GETCOUNT: return l.Count();
    case LB_GETTEXT:
      return l.Valid(wParam) ? CopyUnbounded(l.items[wParam].text, reinterpret_cast<char*>(lParam)) : LB_ERR;
    case LB_GETTEXTLEN: return l.Valid(wParam) ? static_cast<LRESULT>(l.items[wParam].text.size()) : LB_ERR;
    case LB_GETITEMDATA: return l.Valid(wParam) ? l.items[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
      if (!l.Valid(wParam)) return LB_ERR;
      l.items[wParam].data = lParam;
      return TRUE;
    case LB_SETCURSEL:
      // The single-selection message is refused for both multi-selection styles.
      if (Multi(h)) return LB_ERR;
      if (!l.Valid(wParam)) {
        s->cur = -1;
        // Any out-of-range index clears the current item, but only -1 counts as success (0);
        // others return LB_ERR.
        return static_cast<std::intptr_t>(wParam) == -1 ? 0 : LB_ERR;
      }
      s->cur = static_cast<int>(wParam);
      return s->cur;
    case LB_GETCURSEL: return s->cur;
    case LB_SETSEL: {  // multi-selection: wParam select, lParam index (-1 all)
      if (!Multi(h)) return LB_ERR;
      syncSel();
      // lParam -1 applies wParam to every item and leaves cur where it was.
      if (lParam == -1) {
        std::fill(s->sel.begin(), s->sel.end(), wParam != 0);
        return 0;
      }
      if (!l.Valid(static_cast<WPARAM>(lParam))) return LB_ERR;
      s->sel[static_cast<size_t>(lParam)] = wParam != 0;
      // The caret moves to the index whether it was selected or deselected.
      s->cur = static_cast<int>(lParam);
      return 0;
    }
    case LB_GETSEL:
      if (!l.Valid(wParam)) return LB_ERR;
      syncSel();
      // Multi-selection lists answer from sel; single-selection lists compare with cur.
      return Multi(h) ? (s->sel[wParam] ? 1 : 0) : (s->cur == static_cast<int>(wParam) ? 1 : 0);
    case LB_GETSELCOUNT: {
      if (!Multi(h)) return LB_ERR;
      return std::count(s->sel.begin(), s->sel.end(), true);
    }
    case LB_GETSELITEMS: {
      if (!Multi(h)) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      LRESULT n = 0;
      // Writes at most wParam indexes in ascending order and returns how many were written.
      for (size_t i = 0; i < s->sel.size() && n < static_cast<LRESULT>(wParam); ++i)
        if (s->sel[i]) out[n++] = static_cast<int>(i);
      return n;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      // The search starts after wParam and wraps, e.g. start 2 in four items tries 3, 0, 1, 2;
      // start -1 tries 0 to 3.
      int i = l.Find(static_cast<int>(static_cast<std::intptr_t>(wParam)), TextArg(lParam), msg == LB_FINDSTRINGEXACT);
      // LB_SELECTSTRING moves cur only in single-selection lists; in multi-selection lists it just
      // returns the match.
      if (i >= 0 && msg == LB_SELECTSTRING && !Multi(h)) s->cur = i;
      return i < 0 ? LB_ERR : i;
    }
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX:
      if (!l.Valid(wParam)) return LB_ERR;
      s->top = static_cast<int>(wParam);
      return 0;
    // Simulated user click on item wParam; an invalid index is ignored without taking focus.
    case WM_INPUT_SELECT: {
      if (!l.Valid(wParam)) return 0;
      SetFocus(h);
      int i = static_cast<int>(wParam);
      if (Multi(h)) {
        syncSel();
        // LBS_MULTIPLESEL always toggles; LBS_EXTENDEDSEL toggles only with INPUT_SELECT_TOGGLE,
        // otherwise it clears every item and selects just the clicked one.
        bool toggle = (lParam & INPUT_SELECT_TOGGLE) || (StyleOf(h) & LBS_MULTIPLESEL);
        if (!toggle) std::fill(s->sel.begin(), s->sel.end(), false);
        s->sel[wParam] = toggle ? !s->sel[wParam] : true;
      }
      // In multi-selection lists every click notifies LBN_SELCHANGE, even on the current item.
      bool changed = s->cur != i || Multi(h);
      s->cur = i;
      if (changed) Notify(h, LBN_SELCHANGE);
      // The LBN_SELCHANGE handler may have destroyed the window, so the double click is reported
      // only if it still exists.
      if (IsWindow(h) && (lParam & INPUT_SELECT_DOUBLE)) Notify(h, LBN_DBLCLK);
      return 0;
    }
    case WM_KEYDOWN: {
      // Keyboard navigation is only for single-selection lists with items.
      if (Multi(h) || l.Count() == 0) return 0;
      int i = s->cur;
      // With no current item (cur -1), VK_DOWN gives min(count-1, 0) = 0 and VK_UP gives max(0,
      // -2) = 0, so either key selects the first item.
      if (wParam == VK_DOWN)
        i = std::min(l.Count() - 1, i + 1);
      else if (wParam == VK_UP)
        i = std::max(0, i - 1);
      else if (wParam == VK_HOME)
        i = 0;
      else if (wParam == VK_END)
        i = l.Count() - 1;
      else
        return 0;
      // Pressing VK_UP on item 0 or VK_DOWN on the last item changes nothing and sends no
      // notification.
      if (i != s->cur) {
        s->cur = i;
        Notify(h, LBN_SELCHANGE);
      }
      return 0;
    }
    // Asks the dialog manager to pass arrow keys and characters to the list box.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: Notify(h, LBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(h, LBN_KILLFOCUS); return 0;
  }
  // Messages not handled above get the default window behaviour.
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace win::detail
