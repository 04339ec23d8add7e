// The "DATABASECONNECTION" dialog: server, user name, password and the trusted-connection box.
#include <string>

#include "app/app_resources.h"
#include "app/connect.h"
#include "config/connection_settings.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/dialog_creation.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;
using win::HWND;

// A modal dialog that edits the caller's ConnectionSettings through a reference; the settings
// change only when the user presses OK, and Cancel leaves them exactly as they were.
class TConnectionDlg : public TBaseDlg {
 public:
  // Installing Proc as the dialog procedure lets clicks on the trusted-connection box be handled
  // before every other message goes to the base procedure.
  explicit TConnectionDlg(ConnectionSettings& s) : settings_(s) { dlgProc_ = &TConnectionDlg::Proc; }

  INT_PTR OnInitDialog(HWND hwnd, UINT, WPARAM, LPARAM) override {
    for (int id : {resid::kConnServer, resid::kConnUser, resid::kConnPassword}) {
      // Each edit box takes at most 31 characters; OnOK cuts the text it reads to the same length.
      SendDlgItemMessageA(hwnd, id, EM_LIMITTEXT, 31, 0);
    }
    // The server box always starts as "(local)" whatever server the settings hold, and it is fully
    // selected so that typing replaces it.
    SetDlgItemTextA(hwnd, resid::kConnServer, "(local)");
    SendDlgItemMessageA(hwnd, resid::kConnServer, EM_SETSEL, 0, -1);
    // The user name comes from the settings, but the password box is left empty.
    SetDlgItemTextA(hwnd, resid::kConnUser, settings_.userName.c_str());
    CheckDlgButton(hwnd, resid::kConnTrusted, settings_.trustedConnection ? BST_CHECKED : BST_UNCHECKED);
    // Run once here so the user and password boxes start out matching the initial state of the
    // trusted box.
    EnableCredentials(hwnd);
    SetFocus(GetDlgItem(hwnd, resid::kConnServer));
    return 0;
  }
  INT_PTR OnCtlColorStatic(HWND, UINT, WPARAM w, LPARAM l) override {
    return SharedColourStatic(static_cast<HDC>(w), static_cast<HWND>(l));
  }
  INT_PTR OnOK(HWND hwnd, UINT, WPARAM, LPARAM) override {
    auto read = [hwnd](int id) {
      std::string t = GetWindowTextString(GetDlgItem(hwnd, id));
      return t.substr(0, 31);
    };
    settings_.serverName = read(resid::kConnServer);
    // An emptied server box falls back to the same "(local)" the box started with.
    if (settings_.serverName.empty()) settings_.serverName = "(local)";
    settings_.userName = read(resid::kConnUser);
    // The password is stored even when the trusted box is checked and the credential boxes are
    // disabled.
    settings_.password = read(resid::kConnPassword);
    settings_.trustedConnection = IsDlgButtonChecked(hwnd, resid::kConnTrusted) == BST_CHECKED;
    EndDialog(hwnd, 1);
    return 1;
  }
  INT_PTR OnCancel(HWND hwnd, UINT, WPARAM, LPARAM) override {
    EndDialog(hwnd, 0);
    return 1;
  }
  static void EnableCredentials(HWND hwnd) {
    // Credentials are disabled (FALSE) while the trusted box is checked.
    const BOOL on = IsDlgButtonChecked(hwnd, resid::kConnTrusted) == BST_CHECKED ? FALSE : TRUE;
    EnableWindow(GetDlgItem(hwnd, resid::kConnUser), on);
    EnableWindow(GetDlgItem(hwnd, resid::kConnPassword), on);
  }
  static INT_PTR Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == resid::kConnTrusted && HIWORD(wParam) == BN_CLICKED) {
      EnableCredentials(hwnd);
      return 1;
    }
    return BaseDlgProc(hwnd, msg, wParam, lParam);
  }

 private:
  ConnectionSettings& settings_;
};

}  // namespace

int ConnectionDialog(HWND owner, ConnectionSettings& settings) {
  RegisterAppResources();
  TConnectionDlg dlg(settings);
  // Only a result of exactly 1 counts as Connect; any other result of DialogBoxFromResource
  // becomes 0.
  return DialogBoxFromResource(&dlg, "DATABASECONNECTION", owner, 0, 0) == 1 ? 1 : 0;
}

}  // namespace varo
