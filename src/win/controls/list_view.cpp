// The list view class in report mode: columns, items with sub-items, selection and focus states,
// the selection mark and extended styles. In owner-data mode (LVS_OWNERDATA) the control keeps
// only the item count and the states; it asks the parent for every cell it needs with
// LVN_GETDISPINFOA, announcing the rows first with LVN_ODCACHEHINT. State changes notify
// LVN_ITEMCHANGED; a double click NM_DBLCLK; focus NM_SETFOCUS / NM_KILLFOCUS.
#include <set>

#include "win/controls/control_base.h"
#include "win/metrics.h"

namespace win::detail {
namespace {

// Row and header heights from the shared metrics; PerPage uses them to size the visible page.
constexpr int kRowHeight = metrics::kListRowHeight, kHeaderHeight = metrics::kListHeaderHeight;

// cells[0] is the item text and cells[1..] the sub-items; an item may hold fewer cells than there
// are columns.
struct LvItem {
  std::vector<std::string> cells;
  LPARAM param = 0;
};

// Parallel column vectors: columnInfo keeps the caller's LVCOLUMNA with pszText cleared, and
// columnText owns the text; focused, mark and top use -1 or 0 for none.
struct ListViewState : ControlState {
  std::vector<LVCOLUMNA> columnInfo;
  std::vector<std::string> columnText;
  std::vector<LvItem> items;  // normal mode
  int ownerCount = 0;         // owner-data mode
  std::set<int> selected;
  int focused = -1, mark = -1, top = 0;
  DWORD exStyle = 0;
  ControlKind Kind() const override { return ControlKind::kListView; }
  void Describe(HWND self, ControlSnapshot& out) const override;
};

bool OwnerData(HWND h) { return StyleOf(h) & LVS_OWNERDATA; }

// Picks the item count for the current mode; in owner-data mode items stays unused.
int Count(HWND h, const ListViewState& s) { return OwnerData(h) ? s.ownerCount : static_cast<int>(s.items.size()); }

// Whole rows that fit under the header, but never fewer than 1, even in a client area shorter than
// the header plus one row.
int PerPage(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return std::max(1, static_cast<int>((r.bottom - kHeaderHeight) / kRowHeight));
}

// In normal mode a missing item or a sub-item beyond the stored cells reads as an empty string.
std::string CellText(HWND h, const ListViewState& s, int item, int sub) {
  if (!OwnerData(h)) {
    if (item < 0 || item >= static_cast<int>(s.items.size())) return {};
    const auto& cells = s.items[static_cast<size_t>(item)].cells;
    return sub < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(sub)] : std::string();
  }
  // Owner-data cells are asked for one at a time; cchTextMax tells the parent the buffer holds
  // 1024 chars.
  char buffer[1024] = {};
  NMLVDISPINFOA info;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = item;
  info.item.iSubItem = sub;
  info.item.pszText = buffer;
  info.item.cchTextMax = sizeof buffer;
  NotifyParent(h, info.hdr, LVN_GETDISPINFOA);
  // The parent either filled our buffer or pointed pszText at its own text.
  return info.item.pszText ? std::string(info.item.pszText) : std::string();
}

// Only LVIS_SELECTED and LVIS_FOCUSED are kept, so other state bits always read as 0.
UINT StateBits(const ListViewState& s, int i) {
  return (s.selected.count(i) ? LVIS_SELECTED : 0) | (s.focused == i ? LVIS_FOCUSED : 0);
}

// Sets the state bits under mask for item i (-1: all items), notifying every change.
void SetState(HWND h, int i, UINT state, UINT mask) {
  // The state pointer is taken again at each call because the notifications sent below run parent
  // code.
  ListViewState* s = StateOf<ListViewState>(h);
  int n = Count(h, *s);
  // For -1 each item is set in turn with its own notification; the loop stops if a handler
  // destroys the window.
  if (i == -1) {
    for (int k = 0; k < n && IsWindow(h); ++k) SetState(h, k, state, mask);
    return;
  }
  if (i < 0 || i >= n) return;
  UINT old = StateBits(*s, i);
  // LVS_SINGLESEL: every other item is deselected first, each with its own LVN_ITEMCHANGED; the
  // set is copied because those calls erase from it.
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (StyleOf(h) & LVS_SINGLESEL)) {
    for (int other : std::set<int>(s->selected))
      if (other != i) SetState(h, other, 0, LVIS_SELECTED);
    // The handlers may have destroyed the control, so the state is looked up again before use.
    s = StateOf<ListViewState>(h);
    if (!s) return;
  }
  if (mask & LVIS_SELECTED) {
    if (state & LVIS_SELECTED)
      s->selected.insert(i);
    else
      s->selected.erase(i);
  }
  if (mask & LVIS_FOCUSED) {
    if (state & LVIS_FOCUSED)
      s->focused = i;
    else if (s->focused == i)
      s->focused = -1;
  }
  UINT now = StateBits(*s, i);
  // A call that leaves both bits unchanged sends no LVN_ITEMCHANGED.
  if (now == old) return;
  NMLISTVIEW nm;
  nm.iItem = i;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  // The item's lParam is reported only in normal mode, where items exist.
  if (!OwnerData(h)) nm.lParam = s->items[static_cast<size_t>(i)].param;
  NotifyParent(h, nm.hdr, LVN_ITEMCHANGED);
}

// Builds the snapshot of the control; in owner-data mode it asks the parent for every visible
// cell.
void ListViewState::Describe(HWND self, ControlSnapshot& out) const {
  for (size_t c = 0; c < columnInfo.size(); ++c)
    out.columns.push_back({columnText[c], columnInfo[c].cx, columnInfo[c].fmt});
  out.itemCount = Count(self, *this);
  out.topIndex = top;
  out.extendedStyle = exStyle;
  out.selected = focused;
  out.selection.assign(selected.begin(), selected.end());
  // top is clamped to the last item, e.g. top 10 with 5 items gives first 4.
  int first = std::min(top, std::max(0, out.itemCount - 1));
  // The rows in view and the one the display shows in part below them (at the end of a list
  // scrolled to its bottom, that is the last row).
  int last = std::min(out.itemCount, first + PerPage(self) + 1) - 1;
  // An empty list gives first 0 and last -1 and stops here, so no rows and no cache hint.
  if (last < first) return;
  if (OwnerData(self)) {
    NMLVCACHEHINT hint;
    hint.iFrom = first;
    hint.iTo = last;
    // The cache hint goes out before any LVN_GETDISPINFOA for the same range.
    NotifyParent(self, hint.hdr, LVN_ODCACHEHINT);
  }
  // The parent ran code during the hint, so row data comes from freshly looked-up state rather
  // than from this.
  ListViewState* live = StateOf<ListViewState>(self);
  if (!live) return;
  // A list with no columns still shows one cell per row, the item text.
  size_t cols = std::max<size_t>(1, live->columnInfo.size());
  for (int i = first; i <= last; ++i) {
    ListRowSnapshot row;
    row.index = i;
    row.selected = live->selected.count(i) > 0;
    row.focused = live->focused == i;
    for (size_t c = 0; c < cols; ++c) row.cells.push_back(CellText(self, *live, i, static_cast<int>(c)));
    out.rows.push_back(std::move(row));
  }
}

// Closes the gap at i: selected indexes, focus and mark above i move down by one, and those equal
// to i are dropped; no notification is sent.
void DeleteItem(HWND h, ListViewState& s, int i) {
  std::set<int> moved;
  for (int k : s.selected)
    if (k != i) moved.insert(k > i ? k - 1 : k);
  s.selected = moved;
  if (s.focused == i)
    s.focused = -1;
  else if (s.focused > i)
    --s.focused;
  if (s.mark == i)
    s.mark = -1;
  else if (s.mark > i)
    --s.mark;
  if (!OwnerData(h))
    s.items.erase(s.items.begin() + i);
  else
    --s.ownerCount;
}

}  // namespace

LRESULT ListViewProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListViewState* s = StateOf<ListViewState>(h);
  if (!s) return 0;
  int n = Count(h, *s);
  // wParam is read as signed, so -1 stays -1 for the range checks below.
  int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  switch (msg) {
    case LVM_INSERTCOLUMNA: {
      auto* col = reinterpret_cast<const LVCOLUMNA*>(lParam);
      if (!col) return -1;
      // Out-of-range positions are clamped, e.g. index 99 with two columns inserts at 2.
      int at = std::clamp(index, 0, static_cast<int>(s->columnInfo.size()));
      LVCOLUMNA copy = *col;
      // The caller's pszText pointer is not kept; the text is copied into columnText.
      copy.pszText = nullptr;
      s->columnInfo.insert(s->columnInfo.begin() + at, copy);
      s->columnText.insert(s->columnText.begin() + at, (col->mask & LVCF_TEXT) && col->pszText ? col->pszText : "");
      // Only items that already have a cell at `at` get an empty cell inserted; column 0 never
      // shifts the item text.
      for (auto& item : s->items)
        if (at > 0 && static_cast<size_t>(at) <= item.cells.size()) item.cells.insert(item.cells.begin() + at, "");
      return at;
    }
    case LVM_SETCOLUMNA: {
      auto* col = reinterpret_cast<const LVCOLUMNA*>(lParam);
      // LVM_SETCOLUMNA updates only the fields named in mask.
      if (!col || index < 0 || index >= static_cast<int>(s->columnInfo.size())) return FALSE;
      if (col->mask & LVCF_WIDTH) s->columnInfo[index].cx = col->cx;
      if (col->mask & LVCF_FMT) s->columnInfo[index].fmt = col->fmt;
      if ((col->mask & LVCF_TEXT) && col->pszText) s->columnText[index] = col->pszText;
      return TRUE;
    }
    case LVM_GETCOLUMNA: {
      auto* col = reinterpret_cast<LVCOLUMNA*>(lParam);
      if (!col || index < 0 || index >= static_cast<int>(s->columnInfo.size())) return FALSE;
      if (col->mask & LVCF_WIDTH) col->cx = s->columnInfo[index].cx;
      if (col->mask & LVCF_FMT) col->fmt = s->columnInfo[index].fmt;
      if ((col->mask & LVCF_TEXT) && col->pszText)
        CopyOut(s->columnText[index], col->pszText, static_cast<size_t>(col->cchTextMax));
      return TRUE;
    }
    case LVM_DELETECOLUMN:
      if (index < 0 || index >= static_cast<int>(s->columnInfo.size())) return FALSE;
      s->columnInfo.erase(s->columnInfo.begin() + index);
      s->columnText.erase(s->columnText.begin() + index);
      for (auto& item : s->items)
        if (static_cast<size_t>(index) < item.cells.size() && index > 0) item.cells.erase(item.cells.begin() + index);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return index >= 0 && index < static_cast<int>(s->columnInfo.size()) ? s->columnInfo[index].cx : 0;
    case LVM_SETCOLUMNWIDTH:
      if (index < 0 || index >= static_cast<int>(s->columnInfo.size())) return FALSE;
      // The width comes from the low word of lParam, sign-extended, e.g. 0xFFFE stores -2.
      s->columnInfo[index].cx = static_cast<int>(static_cast<std::int16_t>(LOWORD(static_cast<WPARAM>(lParam))));
      return TRUE;
    case LVM_INSERTITEMA: {
      auto* it = reinterpret_cast<const LVITEMA*>(lParam);
      // Items can only be inserted in normal mode, and only as main items (iSubItem 0); otherwise
      // -1.
      if (!it || OwnerData(h) || it->iSubItem != 0) return -1;
      // Positions past the end append, e.g. iItem 50 in a 3-item list inserts at 3.
      int at = std::clamp(it->iItem, 0, n);
      LvItem item;
      item.cells.push_back((it->mask & LVIF_TEXT) && it->pszText ? it->pszText : "");
      if (it->mask & LVIF_PARAM) item.param = it->lParam;
      s->items.insert(s->items.begin() + at, std::move(item));
      // Selection, focus and mark at or after `at` move up one so they stay on the same items.
      std::set<int> moved;
      for (int k : s->selected) moved.insert(k >= at ? k + 1 : k);
      s->selected = moved;
      if (s->focused >= at) ++s->focused;
      if (s->mark >= at) ++s->mark;
      // An initial state goes through SetState, so it produces LVN_ITEMCHANGED once the item is in
      // place.
      if ((it->mask & LVIF_STATE) && it->stateMask) SetState(h, at, it->state, it->stateMask);
      return at;
    }
    case LVM_SETITEMA:
    case LVM_SETITEMTEXTA: {
      auto* it = reinterpret_cast<const LVITEMA*>(lParam);
      // LVM_SETITEMA takes the item from iItem; LVM_SETITEMTEXTA takes it from wParam.
      int i = msg == LVM_SETITEMA ? (it ? it->iItem : -1) : index;
      if (!it || i < 0 || i >= n) return FALSE;
      // Text is stored only in normal mode; owner-data text always comes from the parent.
      if (!OwnerData(h) && (msg == LVM_SETITEMTEXTA || (it->mask & LVIF_TEXT))) {
        auto& cells = s->items[static_cast<size_t>(i)].cells;
        // A negative sub-item is taken as 0, and missing cells are added, e.g. sub-item 3 on an
        // item with one cell leaves cells 1 and 2 empty.
        size_t sub = static_cast<size_t>(std::max(0, it->iSubItem));
        if (cells.size() <= sub) cells.resize(sub + 1);
        cells[sub] = it->pszText ? it->pszText : "";
      }
      if (msg == LVM_SETITEMA && (it->mask & LVIF_PARAM) && !OwnerData(h))
        s->items[static_cast<size_t>(i)].param = it->lParam;
      if (msg == LVM_SETITEMA && (it->mask & LVIF_STATE)) SetState(h, i, it->state, it->stateMask);
      return TRUE;
    }
    case LVM_GETITEMA: {
      auto* it = reinterpret_cast<LVITEMA*>(lParam);
      if (!it || it->iItem < 0 || it->iItem >= n) return FALSE;
      // Text goes through CellText, so in owner-data mode the parent is asked for it.
      if ((it->mask & LVIF_TEXT) && it->pszText)
        CopyOut(CellText(h, *s, it->iItem, it->iSubItem), it->pszText, static_cast<size_t>(it->cchTextMax));
      if ((it->mask & LVIF_PARAM) && !OwnerData(h)) it->lParam = s->items[static_cast<size_t>(it->iItem)].param;
      // Only the requested state bits are returned.
      if (it->mask & LVIF_STATE) it->state = StateBits(*s, it->iItem) & it->stateMask;
      return TRUE;
    }
    case LVM_GETITEMTEXTA: {
      auto* it = reinterpret_cast<LVITEMA*>(lParam);
      if (!it || index < 0 || index >= n) return 0;
      return CopyOut(CellText(h, *s, index, it->iSubItem), it->pszText, static_cast<size_t>(it->cchTextMax));
    }
    case LVM_DELETEITEM:
      if (index < 0 || index >= n) return FALSE;
      DeleteItem(h, *s, index);
      return TRUE;
    // Resets both modes' contents and all states without LVN_ITEMCHANGED notifications.
    case LVM_DELETEALLITEMS:
      s->items.clear();
      s->ownerCount = 0;
      s->selected.clear();
      s->focused = s->mark = -1;
      s->top = 0;
      return TRUE;
    case LVM_GETITEMCOUNT: return n;
    // Ignored outside owner-data mode, but it returns TRUE in both modes; shrinking drops the
    // selections, focus, mark and scroll position beyond the new count.
    case LVM_SETITEMCOUNT:
      if (OwnerData(h)) {
        s->ownerCount = std::max(0, index);
        std::erase_if(s->selected, [&](int k) { return k >= s->ownerCount; });
        if (s->focused >= s->ownerCount) s->focused = -1;
        if (s->mark >= s->ownerCount) s->mark = -1;
        if (s->top >= s->ownerCount) s->top = 0;
      }
      return TRUE;
    // Searches from index+1, so -1 starts at item 0; only LVNI_SELECTED and LVNI_FOCUSED filter,
    // and with neither the next item is returned.
    case LVM_GETNEXTITEM: {
      UINT flags = static_cast<UINT>(lParam);
      for (int i = index + 1; i < n; ++i) {
        if ((flags & LVNI_SELECTED) && !s->selected.count(i)) continue;
        if ((flags & LVNI_FOCUSED) && s->focused != i) continue;
        return i;
      }
      return -1;
    }
    case LVM_SETITEMSTATE: {
      auto* it = reinterpret_cast<const LVITEMA*>(lParam);
      if (!it) return FALSE;
      // index -1 reaches SetState, which applies the state to every item.
      SetState(h, index, it->state, it->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      // lParam is the mask of state bits to return.
      return index >= 0 && index < n ? static_cast<LRESULT>(StateBits(*s, index) & static_cast<UINT>(lParam)) : 0;
    case LVM_GETSELECTEDCOUNT: return static_cast<LRESULT>(s->selected.size());
    case LVM_GETSELECTIONMARK: return s->mark;
    // Stores lParam as given and returns the previous mark.
    case LVM_SETSELECTIONMARK: {
      int old = s->mark;
      s->mark = static_cast<int>(lParam);
      return old;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = s->exStyle;
      // A zero mask means all bits, e.g. old 0x1 with mask 0x4 and lParam 0x4 gives 0x5.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      s->exStyle = (s->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->exStyle;
    case LVM_ENSUREVISIBLE:
      if (index < 0 || index >= n) return FALSE;
      // Scrolls by the least amount, e.g. top 0, a 10-row page and index 15 give top 6.
      if (index < s->top) s->top = index;
      if (index >= s->top + PerPage(h)) s->top = index - PerPage(h) + 1;
      return TRUE;
    case LVM_GETTOPINDEX: return s->top;
    case LVM_GETCOUNTPERPAGE: return PerPage(h);
    // There is no painting to schedule, so this only reports success.
    case LVM_REDRAWITEMS: return TRUE;
    case WM_INPUT_COLUMNWIDTH:  // the user dragged a column divider
      if (index < 0 || index >= static_cast<int>(s->columnInfo.size())) return 0;
      // The dragged width is clamped to 0..0x7FFF.
      s->columnInfo[index].cx = std::clamp(static_cast<int>(lParam), 0, 0x7FFF);
      return 0;
    // The scroll position is clamped to a valid row; an empty list gives 0.
    case WM_INPUT_SCROLL: s->top = std::clamp(index, 0, std::max(0, n - 1)); return 0;
    // Simulated user click; SetFocus can run NM_SETFOCUS handlers that destroy the control, hence
    // the IsWindow check.
    case WM_INPUT_SELECT: {
      if (index < 0 || index >= n) return 0;
      if (GetFocus() != h) SetFocus(h);
      if (!IsWindow(h)) return 0;
      // Toggling needs INPUT_SELECT_TOGGLE and a multi-selection list; otherwise the click selects
      // only this item.
      bool toggle = (lParam & INPUT_SELECT_TOGGLE) && !(StyleOf(h) & LVS_SINGLESEL);
      if (toggle) {
        // The state is looked up anew here because parent handlers ran during SetFocus.
        UINT st = StateOf<ListViewState>(h)->selected.count(index) ? 0 : LVIS_SELECTED;
        SetState(h, index, st | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      } else {
        // The copied set survives the erasures done by the nested SetState calls.
        for (int other : std::set<int>(StateOf<ListViewState>(h)->selected))
          if (other != index && IsWindow(h)) SetState(h, other, 0, LVIS_SELECTED);
        if (IsWindow(h)) SetState(h, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      }
      // The clicked item becomes the selection mark, whether it was selected or deselected.
      if (ListViewState* again = StateOf<ListViewState>(h)) again->mark = index;
      NMITEMACTIVATE act;
      act.iItem = index;
      NotifyParent(h, act.hdr, NM_CLICK);
      if (IsWindow(h) && (lParam & INPUT_SELECT_DOUBLE)) {
        NMITEMACTIVATE dbl;
        dbl.iItem = index;
        NotifyParent(h, dbl.hdr, NM_DBLCLK);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      // The parent sees LVN_KEYDOWN before navigation, so its handler may change or destroy the
      // list.
      NMLVKEYDOWN kd;
      kd.wVKey = static_cast<WORD>(wParam);
      NotifyParent(h, kd.hdr, LVN_KEYDOWN);
      s = StateOf<ListViewState>(h);
      if (!s) return 0;
      n = Count(h, *s);  // the parent may have changed the item count (an owner-data list read on)
      if (n == 0) return 0;
      // With no focused item, VK_DOWN gives min(n-1, 0) = 0.
      int i = s->focused < 0 ? -1 : s->focused;
      if (wParam == VK_DOWN)
        i = std::min(n - 1, i + 1);
      else if (wParam == VK_UP)
        i = std::max(0, i - 1);
      else if (wParam == VK_HOME)
        i = 0;
      else if (wParam == VK_END)
        i = n - 1;
      else if (wParam == VK_RETURN) {
        NMHDR ret;
        NotifyParent(h, ret, NM_RETURN);
        return 0;
      } else
        return 0;
      // Navigation reuses the click path, so the parent gets the same notifications as for a
      // click, and the row is then scrolled into view.
      SendMessageA(h, WM_INPUT_SELECT, static_cast<WPARAM>(i), 0);
      SendMessageA(h, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), FALSE);
      return 0;
    }
    // Only arrow keys are asked from the dialog manager.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS: {
      NMHDR nm;
      NotifyParent(h, nm, NM_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      NMHDR nm;
      NotifyParent(h, nm, NM_KILLFOCUS);
      return 0;
    }
    // A click on the control only takes focus.
    case WM_INPUT_CLICK: SetFocus(h); return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace win::detail
