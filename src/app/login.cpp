// The login check, the login dialog and the user rights.
#include "app/login.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "app/app_resources.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "db/connection.h"
#include "db/environment.h"
#include "expr/functions.h"
#include "db/statement.h"
#include "config/connection_settings.h"
#include "forms/dialogs/app_services.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/dialog_creation.h"
#include "sys/text_compare.h"
#include "values/sql_type.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;
using win::HWND;

// Opens a fresh connection on each call, to the configured database. Returns null when no
// environment exists.
std::unique_ptr<TSqlConnection> OpenSessionConnection() {
  if (!TheEnvironment) return nullptr;
  return OpenWorkConnection(*TheEnvironment, 1, GlobalConnectionSettings().databaseName);
}

// The text of column `index` of the current row, or empty when GetText reports failure with a
// negative result.
std::string Column(TSqlStatement& st, int index) {
  std::string out;
  char buffer[8192];
  if (st.GetText(index, buffer, sizeof buffer) >= 0) out = buffer;
  return out;
}

// Modal login dialog. It shows the caller's message at start and counts wrong logins in failures_.
// It ends with 1 once an Allowed user logs in, and with 0 on cancel or the third failure.
class TLoginDlg : public TBaseDlg {
 public:
  explicit TLoginDlg(std::string message) : message_(std::move(message)) {}

  INT_PTR OnInitDialog(HWND hwnd, UINT, WPARAM, LPARAM) override {
    SendDlgItemMessageA(hwnd, resid::kLoginUser, EM_LIMITTEXT, 30, 0);
    SendDlgItemMessageA(hwnd, resid::kLoginPassword, EM_LIMITTEXT, 30, 0);
    failures_ = 0;
    SetDlgItemTextA(hwnd, resid::kMessageLine, message_.c_str());
    SetFocus(GetDlgItem(hwnd, resid::kLoginUser));
    // Focus was placed on the user field by hand, so the default focus is declined.
    return 0;
  }
  INT_PTR OnCtlColorStatic(HWND, UINT, WPARAM w, LPARAM l) override {
    return SharedColourStatic(static_cast<HDC>(w), static_cast<HWND>(l));
  }
  INT_PTR OnOK(HWND hwnd, UINT, WPARAM, LPARAM) override {
    // The text is cut to 29 characters and upper-cased, so "smith" is looked up as "SMITH", and
    // that form becomes user.userId.
    const std::string name = sys::UpperAscii(GetWindowTextString(GetDlgItem(hwnd, resid::kLoginUser)).substr(0, 29));
    const std::string password =
        sys::UpperAscii(GetWindowTextString(GetDlgItem(hwnd, resid::kLoginPassword)).substr(0, 29));
    UserRecord& user = App().user;
    const char* reply = nullptr;
    if (!CheckLogin(user, name, password)) {
      SetDlgItemTextA(hwnd, resid::kMessageLine, "Invalid Username or Password!");
      // Each failure is counted. The first and second keep the dialog open; the third makes
      // failures_ 3, which is over 2, so the box closes with 0.
      if (++failures_ > 2) {
        MessageBoxA(hwnd,
                    "You have exceeded the number of allowed password attempts!\n\nThe application "
                    "will now be closed.",
                    "Login Unsuccessful", MB_OK | MB_ICONSTOP);
        EndDialog(hwnd, 0);
        return 1;
      }
    } else if (sys::EqualsNoCase(user.status, "Allowed")) {
      // The login is recorded before the login script runs, so the script runs as the new user. A
      // script that cannot run is reported, but the dialog still ends with 1.
      SetLoggedIn(true);
      if (!user.loginScript.empty()) {
        SetDlgItemTextA(hwnd, resid::kMessageLine, "Login Successful, running your Login Script...");
        if (!RunMenuCommand(hwnd, user.loginScript)) {
          MessageBoxA(hwnd, user.loginScript.c_str(), "Cannot run command", MB_OK | MB_ICONEXCLAMATION);
        }
      } else {
        SetDlgItemTextA(hwnd, resid::kMessageLine, "Login Successful.");
      }
      EndDialog(hwnd, 1);
      return 1;
    } else if (sys::EqualsNoCase(user.status, "Denied")) {
      reply = "Your login profile currently Denies you access to the system.";
    } else if (sys::EqualsNoCase(user.status, "Inactive")) {
      reply = "Your login profile is currently Inactive.";
    } else {
      reply = "No User Status defined for this user.";
    }
    // After a bad login reply stays null, since the message line already says so. In every
    // non-closing case both fields are cleared and focus returns to the user name.
    if (reply) SetDlgItemTextA(hwnd, resid::kMessageLine, reply);
    SetDlgItemTextA(hwnd, resid::kLoginUser, "");
    SetDlgItemTextA(hwnd, resid::kLoginPassword, "");
    SetFocus(GetDlgItem(hwnd, resid::kLoginUser));
    return 1;
  }
  INT_PTR OnCancel(HWND hwnd, UINT, WPARAM, LPARAM) override {
    EndDialog(hwnd, 0);
    return 1;
  }

 private:
  std::string message_;
  int failures_ = 0;
};

}  // namespace

bool CheckLogin(UserRecord& user, const std::string& name, const std::string& password) {
  auto connection = OpenSessionConnection();
  std::string error = "No database connection";
  // Every failure path, including a missing connection, ends in the "Could not validate Login
  // Details" box and false.
  if (connection && SqlSucceeded(*connection)) {
    TSqlStatement st(*connection);
    // Bound, not pasted: the name and password are values whatever characters they hold.
    if (SqlSucceeded(st.Prepare("select Staff_Name,Start_up_File,User_Status,INI_File,on_exit_run "
                                "from UserIds where User_Id=? and NPassword=?")) &&
        SqlSucceeded(st.BindParameter(0, sqltype::kVarChar, 30, 0, std::string_view(name))) &&
        SqlSucceeded(st.BindParameter(1, sqltype::kVarChar, 30, 0, std::string_view(password))) &&
        SqlSucceeded(st.Execute())) {
      // A row counts only when the fetch succeeds and did not report no data. The columns are read
      // by their position in the select list.
      const bool found = SqlSucceeded(st.Fetch()) && st.ReturnCode() != odbc::kNoData;
      if (found) {
        user.userId = name;
        user.staffName = Column(st, 0);
        user.loginScript = Column(st, 1);
        user.status = Column(st, 2);
        user.menuFile = Column(st, 3);
        user.exitScript = Column(st, 4);
      }
      st.CloseCursor();
      return found;
    }
    // Prepare, bind or execute failed, so the statement's message is reported.
    error = st.Message();
  } else if (connection) {
    error = connection->Message();
  }
  ShowMessageBox("SQL Error: " + error, "Could not validate Login Details", mb::kOk | mb::kIconStop);
  return false;
}

// Logging in copies the user's id, name and exit script into the session. Logging out clears the
// login but leaves the exit script as it was.
void SetLoggedIn(bool loggedIn) {
  AppState& a = App();
  a.loggedIn = loggedIn;
  if (loggedIn) {
    CurrentLogin() = LoginState{a.user.userId, a.user.staffName};
    a.exitScript = a.user.exitScript;
  } else {
    CurrentLogin() = LoginState{};
  }
}

std::string PreferencesUser() {
  const AppState& a = App();
  // With database logins the user is the logged-in id, or empty before anyone logs in.
  if (GlobalSettings().odbcLogin) return a.loggedIn ? a.user.userId : std::string();
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && pw->pw_name[0]) return pw->pw_name;
  // When the account lookup gives no name, user id 1000 becomes "uid1000".
  return "uid" + std::to_string(::getuid());
}

int LoginDialog(HWND owner, const std::string& message) {
  RegisterAppResources();
  TLoginDlg dlg(message);
  // Any result other than 1 (cancel, the third failure, or a failed dialog) is returned as 0. A
  // successful login also counts as activity.
  const INT_PTR r = DialogBoxFromResource(&dlg, "LoginDlg", owner, 0, 0);
  if (r == 1) NoteActivity();
  return r == 1 ? 1 : 0;
}

int UserRights(HWND owner, const std::string& table, const std::string& userId, bool warn) {
  if (userId.empty()) return 0;
  // -1 marks "no rights row"; a row found always yields 0 to 3.
  int rights = -1;
  auto connection = OpenSessionConnection();
  if (connection && SqlSucceeded(*connection)) {
    TSqlStatement st(*connection);
    if (SqlSucceeded(st.Prepare("SELECT USTORE,UDELETE FROM URIGHTS WHERE USER_ID =? AND TABLE_NAME =?")) &&
        SqlSucceeded(st.BindParameter(0, sqltype::kVarChar, 30, 0, std::string_view(userId))) &&
        SqlSucceeded(st.BindParameter(1, sqltype::kVarChar, 64, 0, std::string_view(table))) &&
        SqlSucceeded(st.Execute()) && SqlSucceeded(st.Fetch()) && st.ReturnCode() != odbc::kNoData) {
      // USTORE "Yes" gives bit 1 and UDELETE "Yes" gives bit 2, without regard to case. For
      // example, "yes" and "NO" give 1, and "Yes" and "YES" give 3.
      rights = (sys::EqualsNoCase(Column(st, 0), "Yes") ? 1 : 0) | (sys::EqualsNoCase(Column(st, 1), "Yes") ? 2 : 0);
    }
    st.CloseCursor();
  }
  if (rights >= 0) return rights;
  if (warn) {
    // In batch runs, or without a live owner window, the warning goes through ShowMessageBox
    // rather than a box owned by `owner`.
    if (App().batch || !IsWindow(owner)) {
      ShowMessageBox("No User Rights have been allocated for this User.\n\nSave and Delete will be disabled.",
                     "Security Warning", mb::kOk | mb::kIconExclamation);
    } else {
      MessageBoxA(owner, "No User Rights have been allocated for this User.\n\nSave and Delete will be disabled.",
                  "Security Warning", MB_OK | MB_ICONEXCLAMATION);
    }
  }
  return 0;
}

}  // namespace varo
