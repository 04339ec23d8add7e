// Dialog creation from templates, modal loops, the default dialog procedure and the item helpers.
//
//   1. named resources   2. creation   3. modal dialogs   4. DefDlgProc   5. item helpers
//   6. tab and group order   7. dialog units
#include "win/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "win/control_defs.h"
#include "win/dialog_template.h"
#include "win/drawing.h"
#include "win/message_queue.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
namespace {

// ---- 1. Named resources ----------------------------------------------------------------------
std::map<std::string, std::vector<std::uint8_t>>& Resources() {
  // Function-local static map from ResourceKey to a copy of the template bytes.
  static std::map<std::string, std::vector<std::uint8_t>> r;
  return r;
}

std::string ResourceKey(const char* name) {
  // Integer ids become "#<number>" and names are lowercased, so name lookup ignores case and id 5
  // shares its key with the name "#5".
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  return detail::Lower(name);
}

// Every message from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC counts as a colour message.
bool IsCtlColor(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }

bool Eligible(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

}  // namespace

BOOL RegisterDialogResource(const char* name, const void* data, std::size_t size) {
  if (!name || !data) return FALSE;
  auto* p = static_cast<const std::uint8_t*>(data);
  // The bytes are copied, so the caller's buffer need not outlive the call; registering a key
  // again replaces its earlier data.
  Resources()[ResourceKey(name)] = std::vector<std::uint8_t>(p, p + size);
  return TRUE;
}

const void* FindDialogResource(const char* name) {
  if (!name) return nullptr;
  auto it = Resources().find(ResourceKey(name));
  // The pointer refers to the stored copy and stays valid until that key is registered again.
  return it == Resources().end() ? nullptr : it->second.data();
}

int MulDiv(int number, int numerator, int denominator) {
  // A zero denominator returns -1.
  if (denominator == 0) return -1;
  // The product is formed in 64 bits, so it cannot overflow before the division.
  long long v = static_cast<long long>(number) * numerator;
  long long half = std::llabs(denominator) / 2;
  // Rounds half away from zero on the magnitude and then applies the sign: MulDiv(5, 1, 2) = 3 and
  // MulDiv(-5, 1, 2) = -3.
  long long r = (v >= 0) == (denominator > 0) ? (std::llabs(v) + half) / std::llabs(denominator)
                                              : -((std::llabs(v) + half) / std::llabs(denominator));
  return static_cast<int>(r);
}

// ---- 2. Creation -----------------------------------------------------------------------------

namespace {

HWND CreateFromTemplate(HINSTANCE instance, const void* data, HWND parent, DLGPROC proc, LPARAM initParam, bool modal) {
  detail::EnsureInitialised();
  DialogTemplate t;
  std::string error;
  // No length is known here, so SIZE_MAX is passed; a template that does not parse makes no
  // window.
  if (!ParseDialogTemplate(data, SIZE_MAX, &t, &error)) return 0;
  auto state = std::make_unique<detail::DialogState>();
  state->proc = proc;
  state->modal = modal;
  // Without DS_SETFONT the dialog uses "MS Sans Serif" at 8 points.
  state->fontFace = (t.style & DS_SETFONT) ? t.face : "MS Sans Serif";
  state->pointSize = (t.style & DS_SETFONT) ? t.pointSize : 8;
  detail_drawing::BaseUnits(state->fontFace.c_str(), state->pointSize, &state->baseX, &state->baseY);
  int bx = state->baseX, by = state->baseY;
  // Points become pixels at 96 per inch, rounded: 8 points gives (768 + 36) / 72 = 11, passed as a
  // negative height.
  state->font = CreateFontA(-((state->pointSize * 96 + 36) / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                            state->fontFace.c_str());
  HFONT font = state->font;

  bool child = (t.style & DS_CONTROL) || (t.style & WS_CHILD);
  // WS_VISIBLE is removed so the dialog stays hidden while items are created and WM_INITDIALOG
  // runs; the show at the end restores it.
  DWORD style = t.style & ~WS_VISIBLE;
  if (child) style = (style | WS_CHILD) & ~WS_POPUP;
  // X dialog units are quarters of the base width and Y units eighths of the base height; e.g. cx
  // 100 with baseX 6 gives MulDiv(100, 6, 4) = 150 pixels.
  RECT r{0, 0, MulDiv(t.cx, bx, 4), MulDiv(t.cy, by, 8)};
  RECT frame = r;
  // The client size is grown to the full frame size, with room for a menu if the template names
  // one.
  AdjustWindowRectEx(&frame, style, !t.menu.empty(), t.exStyle);
  int x = MulDiv(t.x, bx, 4), y = MulDiv(t.y, by, 8);
  if (!child) {
    if (t.style & DS_CENTER) {
      x = (detail::ScreenWidth() - frame.Width()) / 2;
      y = (detail::ScreenHeight() - frame.Height()) / 2;
    } else if (parent && !(t.style & DS_ABSALIGN)) {
      POINT o{x, y};
      ClientToScreen(GetTopLevel(parent), &o);
      x = o.x, y = o.y;
    }
  }
  // A child dialog's parent is the given window itself; a top-level dialog is owned by that
  // window's top-level window.
  HWND owner = child ? parent : (parent ? GetTopLevel(parent) : 0);
  DWORD exStyle = t.exStyle | (child ? WS_EX_CONTROLPARENT : 0);
  // The dialog record is handed to window creation through this global and cleared afterwards,
  // whether or not creation succeeded.
  detail::g_pendingDialog = std::move(state);
  HWND dlg = CreateWindowExA(exStyle, t.className.empty() ? WC_DIALOG : t.className.c_str(), t.title.c_str(), style, x,
                             y, frame.Width(), frame.Height(), owner, 0, instance, nullptr);
  detail::g_pendingDialog.reset();
  if (!dlg) return 0;
  detail::Window* w = detail::Find(dlg);
  if (!w->dialog) {  // a class whose creation made no dialog record (should not happen)
    DestroyWindow(dlg);
    return 0;
  }
  SendMessageA(dlg, WM_SETFONT, font, FALSE);
  for (const DialogItemTemplate& item : t.items) {
    // A nonzero text ordinal gives the item the text "#<ordinal>".
    std::string text = item.textOrdinal ? "#" + std::to_string(item.textOrdinal) : item.text;
    HWND c =
        CreateWindowExA(item.exStyle, item.className.c_str(), text.c_str(), item.style | WS_CHILD,
                        MulDiv(item.x, bx, 4), MulDiv(item.y, by, 8), MulDiv(item.cx, bx, 4), MulDiv(item.cy, by, 8),
                        dlg, static_cast<HMENU>(static_cast<std::uint32_t>(item.id)), instance,
                        item.creationData.empty() ? nullptr : const_cast<std::uint8_t*>(item.creationData.data()));
    // Creating an item may destroy the dialog, which then returns 0.
    if (!IsWindow(dlg)) return 0;
    if (!c) {
      // With DS_NOFAILCREATE a failed item is skipped; otherwise the whole dialog is destroyed.
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return 0;
    }
    SendMessageA(c, WM_SETFONT, font, FALSE);
    // The first default push button in template order supplies the default id unless one is
    // already set.
    if (detail::Window* cw = detail::Find(c); cw && detail::KindOf(*cw) == ControlKind::kButton &&
                                              (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
                                              !detail::Find(dlg)->dialog->defId)
      detail::Find(dlg)->dialog->defId = item.id;
  }
  // The first tab stop is passed as wParam of WM_INITDIALOG.
  HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
  LRESULT focusIt = SendMessageA(dlg, WM_INITDIALOG, first, initParam);
  w = detail::Find(dlg);
  // WM_INITDIALOG may destroy the dialog.
  if (!w) return 0;
  // A nonzero WM_INITDIALOG result asks for focus on that first control.
  if (focusIt && first && IsWindow(first)) {
    w->dialog->lastFocus = first;
    // Focus moves only while the dialog is active, or for a child dialog whose top-level window
    // holds the focus.
    if (GetActiveWindow() == dlg || (child && detail::IsDescendant(GetTopLevel(dlg), GetFocus()))) SetFocus(first);
  } else if (detail::IsDescendant(dlg, GetFocus())) {
    // Otherwise a focus that the procedure set inside the dialog is remembered.
    w->dialog->lastFocus = GetFocus();
  }
  // A dialog that EndDialog ended during WM_INITDIALOG is never shown.
  if ((t.style & WS_VISIBLE) && !w->dialog->ended) ShowWindow(dlg, child ? SW_SHOWNA : SW_SHOW);
  return IsWindow(dlg) ? dlg : 0;
}

}  // namespace

HWND CreateDialogIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam) {
  return CreateFromTemplate(instance, dialogTemplate, parent, proc, initParam, false);
}

HWND CreateDialogParamA(HINSTANCE instance, const char* name, HWND parent, DLGPROC proc, LPARAM initParam) {
  const void* t = FindDialogResource(name);
  return t ? CreateDialogIndirectParamA(instance, t, parent, proc, initParam) : 0;
}

// ---- 3. Modal dialogs ------------------------------------------------------------------------

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam) {
  HWND owner = parent ? GetTopLevel(parent) : 0;
  HWND dlg = CreateFromTemplate(instance, dialogTemplate, parent, proc, initParam, true);
  if (!dlg) return -1;
  bool disabledOwner = false;
  // The owner is disabled only if it was enabled, and only then re-enabled afterwards.
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabledOwner = true;
  }
  auto ended = [dlg] {
    detail::Window* w = detail::Find(dlg);
    // The loop ends once the dialog is gone, has no dialog record, or was ended.
    return !w || !w->dialog || w->dialog->ended;
  };
  if (!ended()) ShowWindow(dlg, SW_SHOW);
  RunModalLoop(ended, MSGF_DIALOGBOX, dlg);
  INT_PTR result = 0;
  // A dialog destroyed without EndDialog returns 0.
  if (detail::Window* w = detail::Find(dlg); w && w->dialog) result = w->dialog->ended ? w->dialog->result : 0;
  if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  // The owner is activated again only when no window is active.
  if (owner && IsWindow(owner) && !GetActiveWindow()) SetActiveWindow(owner);
  return result;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, const char* name, HWND parent, DLGPROC proc, LPARAM initParam) {
  const void* t = FindDialogResource(name);
  // An unregistered name returns -1, the same as a creation failure.
  return t ? DialogBoxIndirectParamA(instance, t, parent, proc, initParam) : -1;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  detail::Window* w = detail::Find(dialog);
  if (!w || !w->dialog) return FALSE;
  w->dialog->ended = true;
  w->dialog->result = result;
  // The window disappears at once; a modal one is destroyed when its loop returns.
  if (w->dialog->modal) {
    HWND owner = w->owner;
    if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  }
  // Only hides the window; DialogBoxIndirectParamA destroys a modal one once its loop returns.
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// ---- 4. DefDlgProc ---------------------------------------------------------------------------

namespace {

void SaveFocus(HWND dlg) {
  detail::Window* w = detail::Find(dlg);
  HWND f = GetFocus();
  // Stores the focus only when it is a descendant of the dialog other than the dialog itself.
  if (w && w->dialog && f && f != dlg && detail::IsDescendant(dlg, f)) w->dialog->lastFocus = f;
}

void RestoreFocus(HWND dlg) {
  detail::Window* w = detail::Find(dlg);
  if (!w || !w->dialog) return;
  HWND f = w->dialog->lastFocus;
  // When the saved control is gone, hidden, disabled or no longer inside the dialog, the first tab
  // stop is used instead.
  if (!f || !IsWindow(f) || !Eligible(f) || !detail::IsDescendant(dlg, f)) f = GetNextDlgTabItem(dlg, 0, FALSE);
  if (f) {
    SetFocus(f);
    // A control that reports DLGC_HASSETSEL gets all its text selected.
    if (SendMessageA(f, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(f, EM_SETSEL, 0, -1);
  }
}

void SetDefaultButton(HWND dlg, int id) {
  detail::Window* w = detail::Find(dlg);
  if (!w || !w->dialog) return;
  int old = w->dialog->defId;
  w->dialog->defId = id;
  // The old default loses its default style only if it is a default push button, and the new one
  // gains it only if it is a plain push button; defId changes either way.
  if (HWND b = GetDlgItem(dlg, old); b && (GetWindowLongA(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
    SendMessageA(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  if (HWND b = GetDlgItem(dlg, id); b && (GetWindowLongA(b, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON)
    SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

}  // namespace

LRESULT DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  detail::Window* w = detail::Find(hwnd);
  if (!w || !w->dialog) return DefWindowProcA(hwnd, msg, wParam, lParam);
  // Reset before every call so a value left from an earlier message is never returned.
  w->dialog->msgResult = 0;
  DLGPROC proc = w->dialog->proc;
  INT_PTR r = proc ? proc(hwnd, msg, wParam, lParam) : 0;
  w = detail::Find(hwnd);
  if (!w || !w->dialog) return r;
  // A nonzero result from the dialog procedure means handled: colour messages and WM_INITDIALOG
  // return that result, and every other message returns msgResult.
  if (r) {
    if (IsCtlColor(msg) || msg == WM_INITDIALOG) return r;
    return w->dialog->msgResult;
  }
  switch (msg) {
    case WM_INITDIALOG: return 0;
    case WM_CLOSE:
      // Closing becomes a posted IDCANCEL click; lParam is 0 when the dialog has no such button.
      PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
      return 0;
    case WM_ACTIVATE:
      // Deactivation saves the focused control and activation restores it, except while minimized.
      if (LOWORD(wParam) == WA_INACTIVE)
        SaveFocus(hwnd);
      else if (!w->minimized)
        RestoreFocus(hwnd);
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) SaveFocus(hwnd);
      return 0;
    case WM_SETFOCUS: RestoreFocus(hwnd); return 0;
    case WM_NEXTDLGCTL: {
      // With nonzero lParam, wParam is the target handle; otherwise nonzero wParam moves to the
      // previous tab stop.
      HWND target = lParam ? static_cast<HWND>(wParam) : GetNextDlgTabItem(hwnd, GetFocus(), wParam ? TRUE : FALSE);
      if (target) {
        SetFocus(target);
        if (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(target, EM_SETSEL, 0, -1);
      }
      return 0;
    }
    case DM_GETDEFID:
      // The low word holds the id and the high word DC_HASDEFID; 0 when no default is set.
      return w->dialog->defId ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(w->dialog->defId), DC_HASDEFID)) : 0;
    case DM_SETDEFID: SetDefaultButton(hwnd, static_cast<int>(wParam)); return TRUE;
    case WM_NCDESTROY:
      // The dialog font is freed at final destruction.
      if (w->dialog->font) DeleteObject(w->dialog->font);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// ---- 5. Item helpers -------------------------------------------------------------------------

HWND GetDlgItem(HWND dialog, int id) {
  detail::Window* w = detail::Find(dialog);
  if (!w) return 0;
  // Only direct children are searched, and the first with the id is returned.
  for (HWND c : w->children)
    if (detail::Window* cw = detail::Find(c); cw && cw->id == id) return c;
  return 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    // A missing item still empties the buffer.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char buf[32];
  if (isSigned)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else
    std::snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemTextA(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char buf[64];
  // *translated stays FALSE on every failing return below.
  if (translated) *translated = FALSE;
  if (!GetDlgItem(dialog, id)) return 0;
  GetDlgItemTextA(dialog, id, buf, sizeof buf);
  const char* p = buf;
  while (*p == ' ') ++p;
  bool neg = false;
  if (isSigned && *p == '-') neg = true, ++p;
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + static_cast<unsigned>(*p++ - '0');
    // The limit is checked on each digit; signed parsing allows 2147483648 so that "-2147483648"
    // can pass.
    if (v > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
  }
  while (*p == ' ') ++p;
  // Trailing spaces are allowed; any other remaining character fails.
  if (*p) return 0;
  // A positive signed value above 0x7FFFFFFF fails.
  if (isSigned && !neg && v > 0x7FFFFFFFull) return 0;
  if (translated) *translated = TRUE;
  // A negative value is returned in two's complement: "-5" gives 0xFFFFFFFB.
  return neg ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  // A missing item gives 0, the unchecked state.
  return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  // Each existing id in the inclusive range is set and missing ids are skipped; TRUE is returned
  // in every case.
  for (int id = firstId; id <= lastId; ++id)
    if (HWND c = GetDlgItem(dialog, id)) SendMessageA(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

// ---- 6. Tab and group order ------------------------------------------------------------------

namespace {

// The controls of a dialog in tab order, descending into child dialogs (pages).
void CollectControls(HWND parent, std::vector<HWND>* out) {
  detail::Window* w = detail::Find(parent);
  if (!w) return;
  for (HWND c : w->children) {
    detail::Window* cw = detail::Find(c);
    if (!cw) continue;
    // A WS_EX_CONTROLPARENT child is not listed itself; its controls are added only while it is
    // visible and enabled.
    if (cw->exStyle & WS_EX_CONTROLPARENT) {
      if (IsWindowVisible(c) && IsWindowEnabled(c)) CollectControls(c, out);
    } else {
      out->push_back(c);
    }
  }
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all;
  CollectControls(dialog, &all);
  if (all.empty()) return 0;
  auto stop = [](HWND h) { return (GetWindowLongA(h, GWL_STYLE) & WS_TABSTOP) && Eligible(h); };
  int n = static_cast<int>(all.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (all[i] == control) start = i;
  // An unknown control starts the search at an end, so the first step lands on the first control
  // going forward or the last going backward.
  if (start < 0) start = previous ? 0 : n - 1;
  // Visits every other control once with wrap-around, and at k = n the starting control itself.
  for (int k = 1; k <= n; ++k) {
    int i = previous ? (start - k + n) % n : (start + k) % n;
    if (stop(all[i])) return all[i];
  }
  // Reached when no listed control qualifies; a control outside the list is returned if it is
  // itself a tab stop.
  return (control && stop(control)) ? control : 0;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all;
  CollectControls(dialog, &all);
  int n = static_cast<int>(all.size());
  int pos = -1;
  for (int i = 0; i < n; ++i)
    if (all[i] == control) pos = i;
  // A control outside the list returns 0.
  if (pos < 0) return 0;
  auto group = [&](int i) { return (GetWindowLongA(all[i], GWL_STYLE) & WS_GROUP) != 0; };
  int begin = pos;
  while (begin > 0 && !group(begin)) --begin;
  int end = pos + 1;
  while (end < n && !group(end)) ++end;
  int len = end - begin;
  for (int k = 1; k < len; ++k) {
    // Steps round within the group; e.g. begin 2, len 3, pos 3 going forward gives 2 + (1 + 1) % 3
    // = 4.
    int i = begin + (previous ? (pos - begin - k + len) % len : (pos - begin + k) % len);
    if (Eligible(all[i])) return all[i];
  }
  // With no other visible, enabled member, the control itself is returned.
  return control;
}

// ---- 7. Dialog units -------------------------------------------------------------------------

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  detail::Window* w = detail::Find(dialog);
  if (!w || !w->dialog || !rect) return FALSE;
  int bx = w->dialog->baseX, by = w->dialog->baseY;
  rect->left = MulDiv(rect->left, bx, 4);
  rect->right = MulDiv(rect->right, bx, 4);
  rect->top = MulDiv(rect->top, by, 8);
  rect->bottom = MulDiv(rect->bottom, by, 8);
  return TRUE;
}

// Fixed at 8 by 16 whatever the font, unlike the per-dialog base units that MapDialogRect uses.
LONG GetDialogBaseUnits() { return static_cast<LONG>(MAKELONG(8, 16)); }

}  // namespace win
