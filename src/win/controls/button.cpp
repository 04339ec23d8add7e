// The button class: push and default push buttons, check boxes (two and three states, automatic
// or not), radio buttons (automatic ones uncheck the others of their group), group boxes and
// owner-drawn buttons. A click notifies the parent with BN_CLICKED.
#include "win/controls/control_base.h"
#include "win/dialog.h"
#include "win/images.h"

namespace win::detail {
namespace {

// Per-window button state, created by StateOf on first use. check holds a BST_ value, pushed is
// set only by BM_SETSTATE, and focused follows WM_SETFOCUS and WM_KILLFOCUS; BM_GETSTATE ORs all
// three together.
struct ButtonState : ControlState {
  WPARAM check = BST_UNCHECKED;
  bool pushed = false, focused = false;
  // The handle is only stored and handed back: BM_SETIMAGE returns the previous one to the caller,
  // and nothing here releases it.
  HGDIOBJ image = 0;  // BM_SETIMAGE
  ControlKind Kind() const override { return ControlKind::kButton; }
  void Describe(HWND, ControlSnapshot& out) const override {
    out.check = static_cast<int>(check);
    out.image = ImageIdOf(image);
  }
};

// The low style bits masked by BS_TYPEMASK pick the button kind, and every branch below keys off
// this value.
DWORD Type(HWND h) { return StyleOf(h) & BS_TYPEMASK; }

// These kinds hold no check state, so BM_SETCHECK leaves them alone.
bool IsPush(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW || t == BS_USERBUTTON; }

// Unchecks the other automatic radio buttons of the group (the controls between WS_GROUP marks).
void UncheckGroup(HWND self) {
  HWND parent = GetParent(self);
  Window* p = Find(parent);
  if (!p) return;
  const auto& kids = p->children;
  auto it = std::find(kids.begin(), kids.end(), self);
  if (it == kids.end()) return;
  size_t pos = static_cast<size_t>(it - kids.begin());
  // The group runs from the nearest WS_GROUP child at or before self (or the first child) up to,
  // not including, the next WS_GROUP child. Example: children A(WS_GROUP) B C D(WS_GROUP) with
  // self C at 2: begin walks 2, 1, 0 and stops at A; end stops at D (3); the range is A, B, C.
  size_t begin = pos;
  while (begin > 0 && !(StyleOf(kids[begin]) & WS_GROUP)) --begin;
  size_t end = pos + 1;
  while (end < kids.size() && !(StyleOf(kids[end]) & WS_GROUP)) ++end;
  for (size_t i = begin; i < end; ++i) {
    HWND c = kids[i];
    Window* cw = Find(c);
    // Only automatic radio buttons are cleared; manual radio buttons and other controls in the
    // range keep their state. BM_SETCHECK goes through ButtonProc, so each one is cleared under
    // its own type rules.
    if (c != self && cw && KindOf(*cw) == ControlKind::kButton && (cw->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
      SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Plain check boxes, three-state boxes, radio buttons and push buttons keep their check and only
// notify; group boxes neither change nor notify.
void Click(HWND h) {
  ButtonState* s = StateOf<ButtonState>(h);
  if (!s) return;
  switch (Type(h)) {
    case BS_AUTOCHECKBOX: s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    case BS_AUTO3STATE: s->check = (s->check + 1) % 3; break;  // unchecked, checked, indeterminate
    case BS_AUTORADIOBUTTON:
      s->check = BST_CHECKED;
      // Self is checked first; UncheckGroup skips self, so the clicked button stays the only
      // checked one.
      UncheckGroup(h);
      break;
    case BS_GROUPBOX: return;
  }
  // The parent's handler may destroy the button, so nothing may follow this call.
  NotifyParentCommand(h, BN_CLICKED);
}

}  // namespace

LRESULT ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  ButtonState* s = StateOf<ButtonState>(h);
  // A null result (no such window, or state of another control type) answers 0 without default
  // processing.
  if (!s) return 0;
  switch (msg) {
    case BM_GETCHECK: return static_cast<LRESULT>(s->check);
    case BM_SETCHECK: {
      DWORD t = Type(h);
      if (IsPush(t) || t == BS_GROUPBOX) return 0;
      WPARAM v = wParam;
      // Example: BST_INDETERMINATE sent to a two-state box is stored as BST_CHECKED, and any value
      // above BST_INDETERMINATE, such as 5, is also stored as BST_CHECKED.
      if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
      s->check = v > BST_INDETERMINATE ? BST_CHECKED : v;
      return 0;
    }
    case BM_GETSTATE:
      return static_cast<LRESULT>(s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0));
    // Only the pushed flag changes; there is no click and no notification.
    case BM_SETSTATE: s->pushed = wParam != 0; return 0;
    case BM_SETIMAGE: {
      HGDIOBJ old = s->image;
      s->image = static_cast<HGDIOBJ>(lParam);
      return static_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return static_cast<LRESULT>(s->image);
    case BM_SETSTYLE: {
      Window* w = Find(h);
      // Only the low word of the style is replaced, keeping the WS_ bits. Example: 0x50010000 with
      // wParam BS_DEFPUSHBUTTON gives 0x50010001. lParam is not used.
      w->style = (w->style & ~0xFFFFu) | static_cast<DWORD>(wParam & 0xFFFF);
      return 0;
    }
    case BM_CLICK:
    case WM_INPUT_CLICK:
      // A disabled button ignores both click messages.
      if (!IsWindowEnabled(h)) return 0;
      // Only WM_INPUT_CLICK moves focus. SetFocus sends focus messages whose handlers may destroy
      // the window, hence the IsWindow test before clicking.
      if (msg == WM_INPUT_CLICK && Type(h) != BS_GROUPBOX && (StyleOf(h) & WS_TABSTOP)) SetFocus(h);
      if (IsWindow(h)) Click(h);
      return 0;
    // A mouse-up clicks with no enabled test and no focus change.
    case WM_LBUTTONUP: Click(h); return 0;
    case WM_KEYUP:
      // Space clicks on key-up; the matching WM_CHAR is swallowed below so it never reaches
      // DefWindowProcA.
      if (wParam == VK_SPACE) Click(h);
      return 0;
    case WM_CHAR:
      if (wParam == ' ') return 0;  // the click comes with the key-up
      break;
    case WM_GETDLGCODE: {
      DWORD t = Type(h);
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      // Owner-drawn buttons count as non-default push buttons; BS_USERBUTTON and the check box
      // kinds fall through to plain DLGC_BUTTON.
      if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case WM_SETFOCUS:
      s->focused = true;
      // The focused flag always changes, but BN_SETFOCUS is sent only with BS_NOTIFY.
      if (StyleOf(h) & BS_NOTIFY) NotifyParentCommand(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      if (StyleOf(h) & BS_NOTIFY) NotifyParentCommand(h, BN_KILLFOCUS);
      return 0;
  }
  // Unhandled messages, including every WM_CHAR except space, go to DefWindowProcA.
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace win::detail
