// The expand window.
#include "forms/windows/expand_dlg.h"

#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/dialogs/window_manager.h"
#include "forms/windows/list_window_resources.h"
#include "model/model.h"
#include "win/win.h"

namespace varo {

using namespace win;
using win::HWND, win::WORD, win::DWORD, win::UINT;  // over the ODBC headers' names

namespace {
// Help context set each time the window becomes active.
constexpr int kExpandHelpContext = 152;

std::string WindowText(HWND h) {
  // One extra character makes room for the terminating null that GetWindowTextA writes; a negative
  // length is treated as 0.
  std::string text(static_cast<size_t>(std::max(0, GetWindowTextLengthA(h))) + 1, '\0');
  const int n = GetWindowTextA(h, text.data(), static_cast<int>(text.size()));
  // Trimmed to the count actually copied, so a failed read returns an empty string.
  text.resize(static_cast<size_t>(std::max(0, n)));
  return text;
}
}  // namespace

TExpandDlg::TExpandDlg(HWND valueControl, const Attribute& attribute)
    : valueControl_(valueControl), attribute_(&attribute) {
  kind_ = DialogKind::kExpand;
  // Hooks the window to ExpandDlgProc, which handles Close before the shared procedure sees it.
  dlgProc_ = &TExpandDlg::ExpandDlgProc;
}

INT_PTR TExpandDlg::OnInitDialog(HWND hwnd, UINT, WPARAM, LPARAM) {
  SetWindowTextA(hwnd, attribute_->label.c_str());
  HWND edit = GetDlgItem(hwnd, listwin::kExpandEdit);
  // A display length of 0 or less leaves the edit box's default text limit.
  if (attribute_->displayLength > 0) {
    SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(attribute_->displayLength), 0);
  }
  // A value control that no longer exists gives an empty box.
  text_ = IsWindow(valueControl_) ? WindowText(valueControl_) : std::string();
  SetWindowTextA(edit, text_.c_str());
  return 1;
}

INT_PTR TExpandDlg::OnActivate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TBaseDlg::OnActivate(hwnd, msg, wParam, lParam);
  const WORD state = LOWORD(wParam);
  // Only activation sets the help context; deactivation leaves it as it was.
  if (state == WA_ACTIVE || state == WA_CLICKACTIVE) SetHelpContext(kExpandHelpContext);
  return 1;
}

INT_PTR TExpandDlg::OnControlFocus(HWND, UINT, WPARAM wParam, LPARAM) {
  // Returning 0 with field help off leaves the status line untouched.
  if (!GlobalSettings().fieldHelp) return 0;
  const int id = LOWORD(wParam);
  SetStatusText("%s", id == listwin::kCancel || id == listwin::kClose || id == listwin::kCancelAlt
                          ? "Click here to close this multi-line view box"
                          : "");
  return 1;
}

INT_PTR TExpandDlg::OnOK(HWND hwnd, UINT, WPARAM, LPARAM) {
  OnCloseButton(hwnd);
  return 1;
}

void TExpandDlg::OnCloseButton(HWND hwnd) {
  text_ = WindowText(GetDlgItem(hwnd, listwin::kExpandEdit));
  // Writes back only when the form's value control still exists.
  if (IsWindow(valueControl_)) SetWindowTextA(valueControl_, text_.c_str());
  // Modal runs end with 1, which OpenExpandWindow returns; a modeless window is destroyed instead.
  if (WindowManager().IsModal(hwnd))
    EndDialog(hwnd, 1);
  else
    DestroyWindow(hwnd);
}

INT_PTR TExpandDlg::ExpandDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The window stands on the user's window background, as the form it belongs to.
  if (msg == WM_CTLCOLORDLG && WindowManager().ObjectOf(hwnd)) return static_cast<INT_PTR>(GeneratedWindowBrush());
  if (msg == WM_CTLCOLORSTATIC && WindowManager().ObjectOf(hwnd))
    return BaseColourStatic(static_cast<HDC>(wParam), static_cast<HWND>(lParam), GeneratedWindowBrush());
  // Close is caught here so the write-back in OnCloseButton runs inside a dispatch scope for this
  // object.
  if (msg == WM_COMMAND && LOWORD(wParam) == listwin::kClose && HIWORD(wParam) == BN_CLICKED) {
    if (auto* self = dynamic_cast<TExpandDlg*>(WindowManager().ObjectOf(hwnd))) {
      DispatchScope scope(self);
      self->OnCloseButton(hwnd);
      return 1;
    }
  }
  return BaseDlgProc(hwnd, msg, wParam, lParam);
}

INT_PTR OpenExpandWindow(HWND form, HWND valueControl, const Attribute& attribute) {
  RegisterListWindowResources();
  // The object lives on the stack, which holds only because the modal run returns before the
  // function does.
  TExpandDlg window(valueControl, attribute);
  return DialogBoxFromResource(&window, GlobalSettings().DialogName(NamedDialog::Expand).c_str(), form, -1, 0);
}

}  // namespace varo
