// Message boxes: a template written at run time (icon, text, buttons) run as a modal dialog.
#include "win/message_box.h"

#include <map>
#include <sstream>
#include <vector>

#include <algorithm>

#include "win/control_defs.h"
#include "win/message_queue.h"
#include "win/dialog.h"
#include "win/dialog_template.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
namespace {

// Control ids of the two static items. Neither is among the button ids ButtonSet returns, so a
// command carrying them never ends the box.
constexpr int kTextId = 0xFFFF, kIconId = 20;

// State of one open box: the snapshot reported through detail::MessageBoxInfo, the button ids in
// left-to-right order, and the id that starts as the default button.
struct BoxInfo {
  MessageBoxSnapshot snapshot;
  std::vector<int> buttons;
  int defaultId = IDOK;
};

// Holds boxes keyed by dialog handle, added on WM_INITDIALOG and erased on WM_DESTROY, so a handle
// appears here only while its dialog exists.
std::map<HWND, BoxInfo>& Boxes() {
  static std::map<HWND, BoxInfo> boxes;
  return boxes;
}

INT_PTR CALLBACK_MessageBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      BoxInfo* info = reinterpret_cast<BoxInfo*>(lParam);
      // The map gets a copy, which lets MessageBoxInfo find the box by its handle; info itself
      // stays on MessageBoxA's stack until DialogBoxIndirectParamA returns.
      Boxes()[h] = *info;
      SendMessageA(h, DM_SETDEFID, static_cast<WPARAM>(info->defaultId), 0);
      if (HWND def = GetDlgItem(h, info->defaultId)) SetFocus(def);
      // FALSE because the focus was already put on the default button.
      return FALSE;
    }
    case WM_COMMAND: {
      auto it = Boxes().find(h);
      // Anything that is not a button click is left unhandled (FALSE); a click on an id outside
      // the list still returns TRUE but leaves the box open.
      if (it == Boxes().end() || HIWORD(wParam) != BN_CLICKED) return FALSE;
      int id = LOWORD(wParam);
      const auto& b = it->second.buttons;
      bool has = std::find(b.begin(), b.end(), id) != b.end();
      // Esc and the close box arrive as IDCANCEL. An OK-only box answers IDOK. A box with more
      // buttons and no Cancel ignores them: for MB_YESNO the list is {IDYES, IDNO}, IDCANCEL is
      // not found and the size is 2, so nothing ends.
      if (!has && id == IDCANCEL && b.size() == 1 && b[0] == IDOK) id = IDOK, has = true;
      if (has) EndDialog(h, id);
      return TRUE;
    }
    case WM_DESTROY: Boxes().erase(h); return FALSE;
  }
  return FALSE;
}

// The low four bits of type select the set; any value not listed, MB_OK included, gets a single OK
// button.
std::vector<std::pair<int, const char*>> ButtonSet(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
  }
  return {{IDOK, "OK"}};
}

}  // namespace

int MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type) {
  std::string body = text ? text : "";
  BoxInfo info;
  info.snapshot.present = true;
  info.snapshot.text = body;
  info.snapshot.caption = caption ? caption : "Error";
  info.snapshot.type = type;
  auto buttons = ButtonSet(type);
  for (auto& b : buttons) info.buttons.push_back(b.first);
  // The default-button bits become a zero-based index: MB_DEFBUTTON2 (0x100) >> 8 is 1, the second
  // button. An index past the end, such as MB_DEFBUTTON3 with MB_YESNO (2 against size 2), falls
  // back to the first button.
  size_t def = (type & MB_DEFMASK) >> 8;
  info.defaultId = buttons[def < buttons.size() ? def : 0].first;

  // Size the text in dialog units: about 4 units per character, 8 per line.
  std::istringstream lines(body);
  std::string line;
  int longest = 0, count = 0;
  while (std::getline(lines, line)) longest = std::max<int>(longest, static_cast<int>(line.size())), ++count;
  // An empty body yields no lines from getline, but one line of height is still reserved.
  count = std::max(count, 1);
  bool icon = (type & MB_ICONMASK) != 0;
  int textX = icon ? 36 : 8;
  // A 30-character longest line gives 30 * 4 + 4 = 124; a 5-character one gives 24, raised to 60;
  // very long lines stop at 320.
  int textW = std::clamp(longest * 4 + 4, 60, 320);
  // Buttons are 50 wide with 4 between them: three buttons need 3 * 54 - 4 = 158.
  int buttonsW = static_cast<int>(buttons.size()) * 54 - 4;
  int width = std::max(textX + textW + 8, buttonsW + 16);
  int textH = count * 8 + 2;
  // Text or icon height, whichever is taller, plus margins and the 14-high button row: two lines
  // with an icon give max(18, 20) + 36 = 56.
  int height = std::max(textH, icon ? 20 : 0) + 14 + 14 + 8;
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE, 0, 0, width,
                         height, info.snapshot.caption);
  if (icon) t.AddItem(atom::kStatic, "#icon", kIconId, 8, 7, 20, 20, SS_ICON);
  t.AddItem(atom::kStatic, body, kTextId, textX, 7, textW, textH, SS_LEFT | SS_NOPREFIX | WS_GROUP);
  int x = (width - buttonsW) / 2;
  // The button row sits 7 units above the bottom edge and is centred horizontally.
  int y = height - 14 - 7;
  for (size_t i = 0; i < buttons.size(); ++i) {
    DWORD style =
        WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (buttons[i].first == info.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    t.AddItem(atom::kButton, buttons[i].second, buttons[i].first, x + static_cast<int>(i) * 54, y, 50, 14, style);
  }
  MessageBeep(type & MB_ICONMASK);

  // Without an owner a task-modal box blocks every window of the program.
  std::vector<HWND> disabled;
  // Only an ownerless box with a task- or system-modal bit disables windows. The loop walks a copy
  // of the top-level list and records only the windows it disabled, so only those are re-enabled
  // afterwards.
  if (!hwnd && (type & (MB_TASKMODAL | MB_SYSTEMMODAL))) {
    for (HWND top : std::vector<HWND>(detail::T().topLevels))
      if (IsWindowEnabled(top) && !EnableWindow(top, FALSE)) disabled.push_back(top);
  }
  // info stays valid because this call blocks until the dialog has ended.
  INT_PTR r = DialogBoxIndirectParamA(0, t.Data(), hwnd, CALLBACK_MessageBoxProc, reinterpret_cast<LPARAM>(&info));
  // Windows destroyed while the box was open are skipped.
  for (HWND top : disabled)
    if (IsWindow(top)) EnableWindow(top, TRUE);
  // A negative dialog result is reported as 0.
  return static_cast<int>(r < 0 ? 0 : r);
}

namespace detail {
// True with a copy of the snapshot while the handle is an open message box; false for any other
// handle, leaving *out untouched.
bool MessageBoxInfo(HWND hwnd, MessageBoxSnapshot* out) {
  auto it = Boxes().find(hwnd);
  if (it == Boxes().end()) return false;
  *out = it->second.snapshot;
  return true;
}
}  // namespace detail

}  // namespace win
