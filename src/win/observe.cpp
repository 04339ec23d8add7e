// Snapshots of the UI state and the posting of display input.
#include "win/observe.h"

#include <algorithm>
#include <cstdint>

#include "win/control_defs.h"
#include "win/drawing.h"
#include "win/menu.h"
#include "win/menu_internal.h"
#include "win/message_queue.h"
#include "win/queue_internal.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
namespace {

// Process-wide state shared by the snapshot, batch and beep functions; it is reached only through
// O(), so it is built on first use.
struct ObserveState {
  // Counts batch ends: NoteBatchDone increments it, and each snapshot and BatchSequence report it,
  // so a display can tell whether anything may have changed since its last look.
  unsigned long long sequence = 0;
  std::function<void()> observer;
  // beeps counts every NoteBeep and lastBeep keeps the type of the latest one; only NoteBeep
  // changes them, and both are copied into each snapshot.
  unsigned beeps = 0;
  UINT lastBeep = 0;
  // Set while the observer runs, so a NoteBatchDone reached from inside it does not call it again.
  bool inObserver = false;
  // pumped stays false until the first PumpDisplays, so that first call is never throttled;
  // lastPump is the tick count of the last call that went through.
  bool pumped = false;
  DWORD lastPump = 0;
};

// A function-local static gives one ObserveState per process, constructed on first call rather
// than during static initialisation.
ObserveState& O() {
  static ObserveState o;
  return o;
}

// Picks the WM_CTLCOLOR... message a paint of this control would send, or 0 for kinds that get
// none, in which case PaintColors reports no colours.
UINT CtlColorMessage(const detail::Window& w) {
  const ControlKind kind = detail::KindOf(w);
  // A read-only or disabled edit is coloured like a static; a writable one asks with
  // WM_CTLCOLOREDIT.
  if (kind == ControlKind::kEdit)
    return (w.style & ES_READONLY) || (w.style & WS_DISABLED) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  if (kind == ControlKind::kComboBox) return WM_CTLCOLOREDIT;
  if (kind == ControlKind::kListBox) return WM_CTLCOLORLISTBOX;
  if (kind == ControlKind::kStatic) return WM_CTLCOLORSTATIC;
  // Push, default push and owner-drawn buttons ask with WM_CTLCOLORBTN; check boxes, radio
  // buttons, group boxes and every other button type ask as statics.
  if (kind == ControlKind::kButton) {
    DWORD t = w.style & BS_TYPEMASK;
    return (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
  }
  if (kind == ControlKind::kDialog) return WM_CTLCOLORDLG;
  return 0;
}

// Asks the parent (or a dialog itself) for the colours, as a paint would.
ColorsSnapshot PaintColors(HWND h) {
  ColorsSnapshot c;
  detail::Window* w = detail::Find(h);
  if (!w) return c;
  UINT msg = CtlColorMessage(*w);
  if (!msg) return c;
  // A dialog answers WM_CTLCOLORDLG for itself; every other control asks its parent, and a control
  // without a parent gets no colours.
  HWND target = msg == WM_CTLCOLORDLG ? h : w->parent;
  if (!target) return c;
  HDC dc = GetDC(h);
  // wParam is the DC on which the procedure may set text and background colours; lParam is the
  // control. A nonzero result is taken as a brush.
  LRESULT brush = SendMessageA(target, msg, dc, static_cast<LPARAM>(h));
  if (brush) {
    c.set = true;
    detail_drawing::BrushColor(static_cast<HBRUSH>(brush), &c.brush);
    // Text and background are read back from the DC only when a brush came back, so c.set marks
    // that all three colours are meaningful.
    detail::DcColors(dc, &c.text, &c.background, &c.transparent);
  }
  ReleaseDC(h, dc);
  // Looked up again because the procedure ran during the send and may have destroyed the window;
  // the result is cached on the window only if it still exists.
  if (detail::Window* again = detail::Find(h)) again->colors = c;
  return c;
}

// Fills out for one control and, recursively, its children. Visibility and enabled state are
// inherited: a control counts as visible only if it and every ancestor passed down were visible.
void Describe(HWND h, HWND top, ControlSnapshot& out, bool parentVisible = true, bool parentEnabled = true) {
  detail::Window* w = detail::Find(h);
  if (!w) return;
  out.hwnd = h;
  out.className = w->cls->name;
  out.kind = detail::KindOf(*w);
  out.id = w->id;
  RECT r;
  GetWindowRect(h, &r);
  POINT o{0, 0};
  // rect is relative to the top-level window's client origin: a control whose screen rect starts
  // at x 110 under a client origin at x 100 reports left 10.
  ClientToScreen(top, &o);
  out.rect = RECT{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
  out.text = w->text;
  out.style = w->style;
  out.exStyle = w->exStyle;
  out.visible = parentVisible && (w->style & WS_VISIBLE) != 0;
  out.enabled = parentEnabled && !(w->style & WS_DISABLED);
  detail::DescribeSemantics(*w, out);
  out.focused = GetFocus() == h;
  if (out.kind == ControlKind::kButton) out.isDefault = (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  HFONT font = w->font;
  if (!detail::FontDescription(font, &out.font)) out.font = FontSnapshot{};
  out.colors = PaintColors(h);
  // The sends in PaintColors run program code, so the window is looked up again before each
  // further use.
  w = detail::Find(h);
  if (w && w->control) w->control->Describe(h, out);
  detail::PaintOwnerDraw(h, out);
  w = detail::Find(h);
  if (!w) return;
  // Iterates a copy of the child list, since describing a child sends messages that may create or
  // destroy children.
  for (HWND c : std::vector<HWND>(w->children)) {
    ControlSnapshot child;
    Describe(c, top, child, out.visible, out.enabled);
    // A child destroyed before it could be described leaves hwnd unset and is left out.
    if (child.hwnd) out.children.push_back(std::move(child));
  }
}

}  // namespace

// A WS_CHILD control inherits visibility and enabled state from its parent chain; any other window
// starts from visible and enabled.
ControlSnapshot DescribeControl(HWND hwnd) {
  ControlSnapshot out;
  detail::Window* w = detail::Find(hwnd);
  HWND parent = w && (w->style & WS_CHILD) ? w->parent : 0;
  Describe(hwnd, GetTopLevel(hwnd), out, !parent || IsWindowVisible(parent),
           !parent || detail::EffectivelyEnabled(parent));
  return out;
}

// Copies the whole UI state in one pass; window code runs during it (WM_CTLCOLOR..., WM_PAINT,
// WM_DRAWITEM), so each window is looked up again after such sends.
UiSnapshot TakeSnapshot() {
  UiSnapshot s;
  s.sequence = O().sequence;
  s.focus = GetFocus();
  s.active = GetActiveWindow();
  s.cursor = CursorName(GetCursor());
  s.modalDepth = ModalDepth();
  s.beeps = O().beeps;
  s.lastBeepType = O().lastBeep;
  s.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  s.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &s.workArea, 0);
  GetCursorPos(&s.cursorPos);
  // Iterates a copy of the top-level list, since the sends below may add or remove windows;
  // windows already being destroyed are skipped.
  for (HWND top : std::vector<HWND>(detail::T().topLevels)) {
    detail::Window* w = detail::Find(top);
    if (!w || w->destroying) continue;
    WindowSnapshot ws;
    ws.hwnd = top;
    ws.className = w->cls->name;
    ws.title = w->text;
    GetWindowRect(top, &ws.rect);
    RECT c;
    GetClientRect(top, &c);
    POINT o{0, 0};
    ClientToScreen(top, &o);
    // Client rectangle in screen coordinates: the origin comes from ClientToScreen, the size from
    // GetClientRect's right and bottom.
    ws.client = RECT{o.x, o.y, o.x + c.right, o.y + c.bottom};
    ws.style = w->style;
    ws.exStyle = w->exStyle;
    ws.visible = (w->style & WS_VISIBLE) != 0;
    ws.enabled = !(w->style & WS_DISABLED);
    ws.active = top == s.active;
    ws.minimized = w->minimized;
    ws.owner = w->owner;
    ws.modal = w->dialog && w->dialog->modal && !w->dialog->ended;
    // blocked when the window is disabled or UnderModal reports a running modal window above it.
    ws.blocked = !ws.enabled || detail::UnderModal(top);
    detail::DescribeFrame(*w, ws);
    if (!w->haveTrack) {  // asked once; after that whenever the window is sized
      // If the window is gone after this call, it is left out of the snapshot.
      detail::MinMaxInfo(top);
      if (!(w = detail::Find(top))) continue;
    }
    ws.minTrack = w->minTrack;
    ws.maxTrack = w->maxTrack;
    detail::MessageBoxInfo(top, &ws.messageBox);
    // The icon id is resolved only for a window MessageBoxInfo reports as a message box; it stays
    // 0 otherwise.
    ws.messageBox.icon = ws.messageBox.present ? detail::MessageBoxIcon(ws.messageBox.type) : 0;
    ws.icon = detail::WindowIcon(*w);
    // For a menu bar the items are described, their state marked, and owner-drawn items measured
    // and drawn against this window.
    if (HMENU bar = GetMenu(top)) {
      ws.menu = bar;
      ws.menuBar = detail::DescribeMenu(bar);
      detail_menu::MarkState(bar, ws.menuBar);
      detail::MenuBarState(top, &ws.menuOpen, &ws.menuActive);
      detail::PaintMenuItems(top, bar, ws.menuBar);
    }
    ws.colors = PaintColors(top);
    detail::PaintWindow(top, ws.paint);
    // Looked up again after the paints, which ran program code; a window destroyed meanwhile is
    // dropped from the snapshot entirely.
    w = detail::Find(top);
    if (!w) continue;
    for (HWND child : std::vector<HWND>(w->children)) {
      ControlSnapshot cs;
      Describe(child, top, cs, ws.visible, ws.enabled);
      if (cs.hwnd) ws.controls.push_back(std::move(cs));
    }
    s.windows.push_back(std::move(ws));
  }
  HMENU popup;
  HWND owner;
  POINT at;
  // Only a popup currently being tracked is reported; otherwise popupMenu stays not present.
  if (detail::TrackedPopup(&popup, &owner, &at)) {
    s.popupMenu.present = true;
    s.popupMenu.owner = owner;
    s.popupMenu.menu = popup;
    s.popupMenu.at = at;
    s.popupMenu.items = detail::DescribeMenu(popup);
    detail_menu::MarkState(popup, s.popupMenu.items);
    detail::PaintMenuItems(owner, popup, s.popupMenu.items);
  }
  // Runs last, so the image table covers every id referred to anywhere in the finished snapshot.
  detail::CollectImages(s);
  return s;
}

// Replaces any previous observer; an empty function turns notification off.
void SetBatchObserver(std::function<void()> observer) { O().observer = std::move(observer); }

void PumpDisplays() {
  // A long operation may pump thousands of times a second; displays need a frame now and then.
  constexpr DWORD kInterval = 20;
  ObserveState& o = O();
  DWORD now = GetTickCount();
  auto elapsed = static_cast<std::int32_t>(now - o.lastPump);  // a clock set back counts as due
  // With the 20 ms interval: last pump at tick 1000, a call at 1015 gives elapsed 15 and returns;
  // one at 1025 goes through. A tick count that went backwards casts to a negative elapsed, so it
  // is due as well.
  if (o.pumped && elapsed >= 0 && elapsed < static_cast<std::int32_t>(kInterval)) return;
  o.pumped = true;
  o.lastPump = now;
  // A forced batch end: the sequence advances and the observer runs, as when the loop empties its
  // queue.
  detail::NoteBatchDone();
}
unsigned long long BatchSequence() { return O().sequence; }

namespace detail {
// The sequence advances even while the observer is already running, so a snapshot taken later
// still sees the newer number.
void NoteBatchDone() {
  ObserveState& o = O();
  ++o.sequence;
  if (o.observer && !o.inObserver) {
    o.inObserver = true;  // an observer that pumps messages must not re-enter itself
    o.observer();
    o.inObserver = false;
  }
}
void NoteBeep(UINT type) {
  ++O().beeps;
  O().lastBeep = type;
}
}  // namespace detail

// ---- Input -----------------------------------------------------------------------------------

namespace {
// Packs x into the low word and y into the high word; -1 becomes 0xFFFF, which is why HasPosition
// flags whether the position counts.
LPARAM Position(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }
// Both coordinates must be non-negative; a single -1 means the last pointer position is kept.
WPARAM HasPosition(int x, int y) { return x >= 0 && y >= 0 ? INPUT_HAS_POSITION : 0; }
}  // namespace

void PostClick(HWND hwnd, int x, int y) { PostMessageA(hwnd, WM_INPUT_CLICK, HasPosition(x, y), Position(x, y)); }
void PostTextInput(HWND hwnd, const std::string& text) { detail::PostWithText(hwnd, WM_INPUT_TEXT, 0, text); }
void PostSelect(HWND hwnd, int index, bool doubleClick, bool toggle) {
  PostMessageA(hwnd, WM_INPUT_SELECT, static_cast<WPARAM>(index),
               (doubleClick ? INPUT_SELECT_DOUBLE : 0) | (toggle ? INPUT_SELECT_TOGGLE : 0));
}
void PostScroll(HWND hwnd, int firstVisibleRow) {
  PostMessageA(hwnd, WM_INPUT_SCROLL, static_cast<WPARAM>(firstVisibleRow), 0);
}
void PostFocus(HWND hwnd) { PostMessageA(hwnd, WM_INPUT_FOCUS, 0, 0); }
// Keystroke lParam: 1 is a repeat count of one for a press; 0xC0000001 also sets the
// previous-state and transition bits that mark a release. typed travels with the press only.
void PostKey(UINT vk, bool down, bool alt, WPARAM typed) {
  UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  detail::PostToFocus(msg, vk, down ? 1 : static_cast<LPARAM>(0xC0000001), down ? typed : 0);
}
namespace {
// Feeds one byte of UTF-8; returns a complete code point, or 0 while a character is incomplete
// or when the byte cannot start or continue one.
WPARAM Utf8Feed(std::string& pending, unsigned char b) {
  // Sequence length from the lead byte: 0xF0 and above gives 4, from 0xE0 gives 3, from 0xC0 gives
  // 2.
  auto need = [](unsigned char lead) -> size_t { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; };
  // A continuation byte arriving with nothing pending is a stray and is dropped.
  if ((b & 0xC0) == 0x80) {
    if (pending.empty()) return 0;
    pending += static_cast<char>(b);
  } else {
    // Any byte that is not a continuation starts over, discarding an incomplete sequence.
    pending.assign(1, static_cast<char>(b));
    if (b < 0x80) {
      pending.clear();
      return b;
    }
    // Bytes 0xF8 and above cannot lead a sequence and are dropped.
    if (b >= 0xF8) {
      pending.clear();
      return 0;
    }
  }
  if (pending.size() < need(static_cast<unsigned char>(pending[0]))) return 0;
  auto at = [&](size_t i) { return static_cast<WPARAM>(static_cast<unsigned char>(pending[i])); };
  // Example: U+00E9 arrives as 0xC3 0xA9; (0xC3 & 0x1F) << 6 is 0xC0, and 0xA9 & 0x3F is 0x29,
  // giving 0xE9.
  WPARAM cp = pending.size() == 2 ? (at(0) & 0x1F) << 6 | (at(1) & 0x3F)
              : pending.size() == 3
                  ? (at(0) & 0x0F) << 12 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F)
                  : (at(0) & 0x07) << 18 | (at(1) & 0x3F) << 12 | (at(2) & 0x3F) << 6 | (at(3) & 0x3F);
  pending.clear();
  return cp;
}
}  // namespace

void PostChar(char c) {
  // thread_local, so bytes fed from different threads never mix into one character, while a
  // partial character carries over between calls on the same thread.
  thread_local std::string pending;
  if (WPARAM cp = Utf8Feed(pending, static_cast<unsigned char>(c))) detail::PostToFocus(WM_CHAR, cp, 1);
}

void PostCharacters(const std::string& utf8) {
  // Local to each call, so an incomplete character at the end of utf8 is dropped and does not join
  // the next call.
  std::string pending;
  for (char c : utf8)
    if (WPARAM cp = Utf8Feed(pending, static_cast<unsigned char>(c))) detail::PostToFocus(WM_CHAR, cp, 1);
}
void PostCloseRequest(HWND hwnd) { PostMessageA(hwnd, WM_INPUT_CLOSE, 0, 0); }
void PostMove(HWND hwnd, int x, int y) {
  PostMessageA(hwnd, WM_INPUT_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}
void PostResize(HWND hwnd, int width, int height) {
  // Negative sizes become 0 before packing into the two words.
  PostMessageA(hwnd, WM_INPUT_RESIZE, 0, Position(std::max(0, width), std::max(0, height)));
}
void PostMinimize(HWND hwnd) { PostMessageA(hwnd, WM_INPUT_SHOW, SW_MINIMIZE, 0); }
void PostMaximize(HWND hwnd) { PostMessageA(hwnd, WM_INPUT_SHOW, SW_SHOWMAXIMIZED, 0); }
void PostRestore(HWND hwnd) { PostMessageA(hwnd, WM_INPUT_SHOW, SW_RESTORE, 0); }
void PostActivate(HWND hwnd, int x, int y) { PostMessageA(hwnd, WM_INPUT_ACTIVATE, HasPosition(x, y), Position(x, y)); }
void PostScreenSize(int width, int height) {
  // Clamped so each value fits a positive 16-bit word: at least 200 by 150, at most 0x7FFF.
  PostMessageA(0, WM_INPUT_SCREEN, 0, Position(std::clamp(width, 200, 0x7FFF), std::clamp(height, 150, 0x7FFF)));
}
void PostColumnWidth(HWND listView, int column, int width) {
  // Negative column or width is raised to 0.
  PostMessageA(listView, WM_INPUT_COLUMNWIDTH, static_cast<WPARAM>(std::max(0, column)), std::max(0, width));
}
void PostCalendar(HWND picker, bool open) {
  PostMessageA(picker, WM_INPUT_CALENDAR, open ? INPUT_CALENDAR_OPEN : INPUT_CALENDAR_CLOSE, 0);
}
void PostCalendarMonth(HWND picker, int year, int month) {
  // The month travels as the decimal number year*10000 + month*100 + day with the day fixed at 1;
  // month 3 of year Y is Y*10000 + 301.
  PostMessageA(picker, WM_INPUT_CALENDAR, INPUT_CALENDAR_MONTH, static_cast<LPARAM>(year) * 10000 + month * 100 + 1);
}
void PostCalendarPick(HWND picker, int year, int month, int day) {
  PostMessageA(picker, WM_INPUT_CALENDAR, INPUT_CALENDAR_PICK, static_cast<LPARAM>(year) * 10000 + month * 100 + day);
}
void PostDateCheck(HWND picker, bool checked) {
  PostMessageA(picker, WM_INPUT_CALENDAR, INPUT_CALENDAR_CHECK, checked ? 1 : 0);
}
void PostCaret(HWND edit, int start, int end) {
  // Shares WM_INPUT_SELECT with PostSelect; here wParam is the start and lParam the end, each
  // raised to at least 0.
  PostMessageA(edit, WM_INPUT_SELECT, static_cast<WPARAM>(std::max(0, start)), std::max(0, end));
}
// EM_SETSEL with 0 and -1 selects all; going through PostToFocus delivers it to whatever has the
// focus when it is dequeued.
void PostSelectAll() { detail::PostToFocus(EM_SETSEL, 0, static_cast<LPARAM>(-1)); }
void PostMenuHover(HWND hwnd, HMENU menu, UINT item, UINT flags) {
  // wParam carries the item in its low word and the flags in its high word, so both are cut to 16
  // bits.
  PostMessageA(hwnd, WM_INPUT_MENUHOVER, MAKEWPARAM(static_cast<WORD>(item), static_cast<WORD>(flags)),
               static_cast<LPARAM>(menu));
}
void PostMenuChoose(HWND hwnd, HMENU menu, UINT id) {
  PostMessageA(hwnd, WM_INPUT_MENUCHOOSE, id, static_cast<LPARAM>(menu));
}
void PostMenuClose(HWND hwnd) { PostMessageA(hwnd, WM_INPUT_MENUCLOSE, 0, 0); }

}  // namespace win
