// The combo box class: drop-down (an edit field with a list) and drop-list (a list only), with the
// CBN_ notifications: a pick from the list sends CBN_SELCHANGE then CBN_SELENDOK (inside
// CBN_DROPDOWN / CBN_CLOSEUP when the list was opened for it); typing into a drop-down sends
// CBN_EDITUPDATE then CBN_EDITCHANGE; focus changes send CBN_SETFOCUS and CBN_KILLFOCUS.
#include <cctype>

#include "win/controls/string_list.h"
#include "win/controls/text_input.h"

namespace win::detail {
namespace {

// Per-window combo box state, created by StateOf on first use. cur is the selected item index, or
// -1 for none.
struct ComboState : ControlState {
  StringList list;
  int cur = -1;
  size_t limit = 0;                 // characters of the edit field; 0: none
  size_t selStart = 0, selEnd = 0;  // the edit field's selection (bytes)
  bool full = false;                // the last typed character did not fit
  bool dropped = false;
  ControlKind Kind() const override { return ControlKind::kComboBox; }
  void Describe(HWND, ControlSnapshot& out) const override {
    out.items = list.Texts();
    out.selected = cur;
    out.dropped = dropped;
  }
};

// The low two style bits hold the combo kind; a drop-list has no edit field, so its text always
// comes from an item.
bool DropList(HWND h) { return (StyleOf(h) & 0x3) == CBS_DROPDOWNLIST; }

// i must be a valid index or -1. With -1, a drop-list's text is cleared but a drop-down keeps its
// typed text.
void Select(HWND h, ComboState& s, int i) {
  s.cur = i;
  Find(h)->text = i >= 0 ? s.list.items[static_cast<size_t>(i)].text : (DropList(h) ? "" : Find(h)->text);
}

// Sends CBN_DROPDOWN if the list was closed, CBN_SELCHANGE only if the index changes, then
// CBN_SELENDOK and CBN_CLOSEUP. Handlers may destroy the window, so the IsWindow tests guard every
// later use of s.
void UserPick(HWND h, ComboState& s, int i) {
  bool opened = !s.dropped;
  if (opened) {
    s.dropped = true;
    NotifyParentCommand(h, CBN_DROPDOWN);
  }
  if (!IsWindow(h)) return;
  bool changed = s.cur != i;
  Select(h, s, i);
  if (changed) NotifyParentCommand(h, CBN_SELCHANGE);
  if (!IsWindow(h)) return;
  // CBN_SELENDOK is skipped only when the list was already open and a handler closed it.
  // CBN_CLOSEUP is sent only if the list is still open after that handler, using freshly fetched
  // state.
  if (opened || s.dropped) {
    NotifyParentCommand(h, CBN_SELENDOK);
    if (ComboState* again = StateOf<ComboState>(h); again && again->dropped) {
      again->dropped = false;
      NotifyParentCommand(h, CBN_CLOSEUP);
    }
  }
}

}  // namespace

LRESULT ComboBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboState* s = StateOf<ComboState>(h);
  if (!s) return 0;
  StringList& l = s->list;
  Window* w = Find(h);
  switch (msg) {
    case WM_NCCREATE:
      // A drop-list discards its creation text. TRUE is returned without calling DefWindowProcA.
      if (DropList(h)) w->text.clear();
      return TRUE;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      int i = msg == CB_ADDSTRING ? l.Add(TextArg(lParam), StyleOf(h) & CBS_SORT)
                                  : l.Insert(static_cast<int>(static_cast<std::intptr_t>(wParam)), TextArg(lParam));
      // An insert at or before the selection shifts it down. Example: cur 2, insert at 1, i is 1
      // and cur becomes 3; with no selection, cur -1 stays -1.
      if (s->cur >= i) ++s->cur;
      return i;
    }
    case CB_DELETESTRING:
      if (!l.Valid(wParam)) return CB_ERR;
      l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Deleting the selected item clears the selection through Select, so a drop-down keeps its
      // text. The return value is the remaining count.
      if (s->cur == static_cast<int>(wParam))
        Select(h, *s, -1);
      else if (s->cur > static_cast<int>(wParam))
        --s->cur;
      return l.Count();
    case CB_RESETCONTENT:
      l.items.clear();
      s->cur = -1;
      // A drop-down keeps its edit text after the reset.
      if (DropList(h)) w->text.clear();
      return 0;
    case CB_GETCOUNT: return l.Count();
    case CB_GETCURSEL: return s->cur;
    case CB_SETCURSEL:
      if (!l.Valid(wParam)) {
        s->cur = -1;
        // A drop-down given an out-of-range index other than -1 loses its selection but keeps its
        // text. Both cases return CB_ERR, including an explicit -1.
        if (DropList(h) || static_cast<std::intptr_t>(wParam) == -1) w->text.clear();
        return CB_ERR;
      }
      Select(h, *s, static_cast<int>(wParam));
      return s->cur;
    case CB_GETLBTEXT:
      // CopyUnbounded writes the whole text and its terminator, so the caller must size the buffer
      // from CB_GETLBTEXTLEN plus one.
      return l.Valid(wParam) ? CopyUnbounded(l.items[wParam].text, reinterpret_cast<char*>(lParam)) : CB_ERR;
    case CB_GETLBTEXTLEN: return l.Valid(wParam) ? static_cast<LRESULT>(l.items[wParam].text.size()) : CB_ERR;
    case CB_GETITEMDATA: return l.Valid(wParam) ? l.items[wParam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!l.Valid(wParam)) return CB_ERR;
      l.items[wParam].data = lParam;
      return TRUE;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      // wParam is the start index for the search. CB_SELECTSTRING selects the match without
      // sending CBN_SELCHANGE.
      int i = l.Find(static_cast<int>(static_cast<std::intptr_t>(wParam)), TextArg(lParam), msg == CB_FINDSTRINGEXACT);
      if (i >= 0 && msg == CB_SELECTSTRING) Select(h, *s, i);
      return i < 0 ? CB_ERR : i;
    }
    // The limit counts characters, not bytes, and is checked when WM_CHAR inserts a character.
    case CB_LIMITTEXT: s->limit = wParam; return TRUE;
    case CB_SHOWDROPDOWN:
      // The list is notified only on a real change. Example: wParam 5 while closed opens it and
      // sends CBN_DROPDOWN; a later 1 sends nothing. The result is TRUE either way.
      if ((wParam != 0) != s->dropped) {
        s->dropped = wParam != 0;
        NotifyParentCommand(h, s->dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_GETEDITSEL: {
      // The two ends are put in order. The pointers receive the full values, while the packed
      // result clamps each end to 0xFFFF.
      DWORD a = static_cast<DWORD>(std::min(s->selStart, s->selEnd)),
            b = static_cast<DWORD>(std::max(s->selStart, s->selEnd));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
      return static_cast<LRESULT>(
          MAKELONG(static_cast<WORD>(std::min<DWORD>(a, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(b, 0xFFFF))));
    }
    case CB_SETEDITSEL: {
      if (DropList(h)) return CB_ERR;
      // Both words are read as signed. A negative start collapses the selection to the end
      // position, and a negative end means the text's end. Example: MAKELPARAM(-1, 3) puts the
      // caret at 3 after Utf8Floor.
      auto a = static_cast<std::int16_t>(LOWORD(lParam)), b = static_cast<std::int16_t>(HIWORD(lParam));
      size_t n = w->text.size();
      s->selStart = a < 0 ? n : Utf8Floor(w->text, static_cast<size_t>(a));
      s->selEnd = b < 0 ? n : Utf8Floor(w->text, static_cast<size_t>(b));
      if (a < 0) s->selStart = s->selEnd;
      return TRUE;
    }
    case WM_SETTEXT: {
      if (DropList(h)) {  // a drop-list shows only its items
        // A drop-list takes only an exact item match, searched from -1. With no match the text is
        // unchanged and CB_ERR is returned.
        int i = l.Find(-1, TextArg(lParam), true);
        if (i < 0) return CB_ERR;
        Select(h, *s, i);
        return TRUE;
      }
      w->text = TextArg(lParam);
      s->selStart = s->selEnd = 0;
      return TRUE;
    }
    case WM_INPUT_TEXT: {  // the edit field's text is now this: applied as typed characters
      if (DropList(h)) return 0;
      // The selection callback goes through CB_SETEDITSEL, where a position clamped to 0xFFFF
      // reads back as -1, meaning the text's end. The full callback fetches the state again
      // because the window may be gone by then.
      ApplyAsTyped(
          h, w->text, TextArg(lParam), false, 0,
          [h](size_t a, size_t b) {
            SendMessageA(h, CB_SETEDITSEL, 0,
                         MAKELPARAM(static_cast<WORD>(std::min<size_t>(a, 0xFFFF)),
                                    static_cast<WORD>(std::min<size_t>(b, 0xFFFF))));
          },
          [h] {
            ComboState* again = StateOf<ComboState>(h);
            return again && again->full;
          });
      return 0;
    }
    case WM_INPUT_SELECT:
      if (!l.Valid(wParam)) return 0;
      // Focus is set first. The state is fetched again after the IsWindow test because focus
      // handlers may destroy the window.
      if (GetFocus() != h) SetFocus(h);
      if (IsWindow(h)) UserPick(h, *StateOf<ComboState>(h), static_cast<int>(wParam));
      return 0;
    case WM_INPUT_CLICK:
      SetFocus(h);
      // Toggling through CB_SHOWDROPDOWN keeps the CBN_DROPDOWN and CBN_CLOSEUP notifications in
      // one place.
      if (ComboState* again = StateOf<ComboState>(h)) SendMessageA(h, CB_SHOWDROPDOWN, !again->dropped, 0);
      return 0;
    case WM_SYSKEYDOWN:  // Alt+Down / Alt+Up open and close the list
      if (wParam == VK_DOWN || wParam == VK_UP) {
        SendMessageA(h, CB_SHOWDROPDOWN, !s->dropped, 0);
        return 0;
      }
      break;
    case WM_KEYDOWN: {
      if (wParam == VK_F4) {
        SendMessageA(h, CB_SHOWDROPDOWN, !s->dropped, 0);
        return 0;
      }
      if (s->dropped && (wParam == VK_ESCAPE || wParam == VK_RETURN)) {
        // The open list takes Esc (closes it, the choice cancelled) and Enter (closes it, chosen).
        NotifyParentCommand(h, wParam == VK_RETURN ? CBN_SELENDOK : CBN_SELENDCANCEL);
        // The state is fetched again because the CBN_SELENDOK or CBN_SELENDCANCEL handler may have
        // closed the list or destroyed the window.
        if (ComboState* again = StateOf<ComboState>(h); again && again->dropped) {
          again->dropped = false;
          NotifyParentCommand(h, CBN_CLOSEUP);
        }
        return 0;
      }
      if (l.Count() == 0) return 0;
      // Arrow keys move the selection whether the list is open or closed, sending only
      // CBN_SELCHANGE. Example: cur -1 with Down gives 0, and Up gives max(0, -2), also 0.
      int i = s->cur;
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
      if (i != s->cur) {
        Select(h, *s, i);
        NotifyParentCommand(h, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_CHAR:
      if (!DropList(h)) {  // typing into the edit field
        // full is reset on every character and set only when the limit rejects one; the
        // ApplyAsTyped callback reads it.
        s->full = false;
        size_t a = std::min(s->selStart, s->selEnd), b = std::max(s->selStart, s->selEnd);
        a = std::min(a, w->text.size()), b = std::min(b, w->text.size());
        std::string ch;
        if (wParam == '\b') {
          // With no selection, backspace removes the character before the caret; with a selection,
          // it removes the selection.
          if (a == b && a > 0) a = Utf8Floor(w->text, a - 1);
        } else {
          ch = wParam >= 0x20 ? Utf8Encode(wParam) : std::string();
          if (ch.empty()) return 0;
          // kept counts the characters left once the selection is replaced. Example: limit 5 and
          // "abcde" with "cd" selected gives kept 3, so the character fits; with no selection,
          // kept is 5 and 6 exceeds the limit, so it beeps.
          size_t kept = Utf8Length(w->text) - Utf8Length(w->text.substr(a, b - a));
          if (s->limit && kept + 1 > s->limit) {
            s->full = true;
            MessageBeep(0);
            return 0;
          }
        }
        // Backspace at position 0 with nothing selected changes nothing and sends nothing.
        if (a == b && ch.empty()) return 0;
        w->text.replace(a, b - a, ch);
        s->selStart = s->selEnd = a + ch.size();
        // Typing drops the list selection. CBN_EDITCHANGE follows CBN_EDITUPDATE only if the
        // window survives.
        s->cur = -1;
        NotifyParentCommand(h, CBN_EDITUPDATE);
        if (IsWindow(h)) NotifyParentCommand(h, CBN_EDITCHANGE);
        return 0;
      }
      // Non-ASCII characters map to 0, which is not printable, so only ASCII characters search a
      // drop-list.
      if (std::isprint(static_cast<int>(wParam < 0x80 ? wParam : 0))) {
        // A letter selects the next item that starts with it.
        int i = l.Find(s->cur, std::string(1, static_cast<char>(wParam)), false);
        if (i >= 0 && i != s->cur) {
          Select(h, *s, i);
          NotifyParentCommand(h, CBN_SELCHANGE);
        }
      }
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS | (DropList(h) ? 0 : DLGC_HASSETSEL);
      const MSG* m = reinterpret_cast<const MSG*>(lParam);
      // m may be null, and Esc and Enter are claimed only while the list is open.
      if (s->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_ESCAPE || m->wParam == VK_RETURN))
        code |= DLGC_WANTALLKEYS;  // Esc and Enter close the list, not the dialog
      return code;
    }
    case WM_SETFOCUS: NotifyParentCommand(h, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS:
      // The list closes before the focus loss is reported, and CBN_KILLFOCUS is sent only if the
      // CBN_CLOSEUP handler leaves the window alive.
      if (s->dropped) {
        s->dropped = false;
        NotifyParentCommand(h, CBN_CLOSEUP);
      }
      if (IsWindow(h)) NotifyParentCommand(h, CBN_KILLFOCUS);
      return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace win::detail
