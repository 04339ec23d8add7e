// What a login leaves behind: the user the expression functions GETLOGINID and GETLOGINNAME read,
// and the exit script, which runs at the end also when the session ended by LOGOUT or time-out
// and the new login was cancelled.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_resources.h"
#include "app/app_state.h"
#include "app/command_runner.h"
#include "app/login.h"
#include "app_fixture.h"
#include "expr/functions.h"
#include "model/model.h"
#include "records/record.h"
#include "support/backend_suite.h"
#include "values/sql_type.h"
#include "win/win.h"

namespace varo::apptest {
namespace {

using namespace win;
using win::HWND;

void TypeLogin(win::HeadlessDriver& d, const std::string& user, const std::string& password) {
  HWND dlg = d.TopModalDialog();
  d.SetText(GetDlgItem(dlg, resid::kLoginUser), user);
  d.SetText(GetDlgItem(dlg, resid::kLoginPassword), password);
  d.Click(GetDlgItem(dlg, IDOK));
}

void CancelLogin(win::HeadlessDriver& d) { d.Click(GetDlgItem(d.TopModalDialog(), IDCANCEL)); }

#define LOGIN_STATE_SUITE VARO_BACKEND_SUITE(AppLoginState)
class LOGIN_STATE_SUITE : public AppTest {
 protected:
  // Creates the database, then starts again (running `alterations` first) with the login given.
  StartResult StartWithLogin(const std::function<void(win::HeadlessDriver&)>& login,
                             const std::string& alterations = "") {
    WriteApplication(true);
    driver.AnswerMessageBox(IDYES);
    driver.WhenModal(CancelLogin);
    int code = -1;
    EXPECT_EQ(Start(&code), StartResult::Ended);
    End();
    if (!alterations.empty()) app.Write("alter_tables.sql", alterations);
    driver.WhenModal(login);
    return Start(&code);
  }
  std::string Eval(const std::string& text) {
    TDBRecord r(*FindEntity(GlobalModel(), "Customers"));
    return r.EvaluateText(text, sqltype::kVarChar, 8192, 0) ? std::string(ScratchResult()) : "<failed>";
  }
};

TEST_F(LOGIN_STATE_SUITE, GetLoginFunctionsReadTheLoggedInUser) {
  ASSERT_EQ(StartWithLogin([](win::HeadlessDriver& d) { TypeLogin(d, "clerk", "secret"); }), StartResult::Running);
  EXPECT_EQ(Eval("GETLOGINID()"), "CLERK");
  EXPECT_EQ(Eval("GETLOGINNAME()"), "Clerk");
  // Another user after a LOGOUT.
  driver.WhenModal([](win::HeadlessDriver& d) { TypeLogin(d, "admin", "admin"); });
  Logout(App().mainWindow, false);
  EXPECT_EQ(Eval("GETLOGINID()"), "ADMIN");
  EXPECT_EQ(Eval("GETLOGINNAME()"), "Administrator");
  End();
  EXPECT_EQ(CurrentLogin().userId, "");
}

TEST_F(LOGIN_STATE_SUITE, ExitScriptRunsAfterALogoutWhoseNewLoginIsCancelled) {
  std::vector<std::string> ran;
  Launchers().startProgram = [&](const std::string& line, int) {
    ran.push_back(line);
    return true;
  };
  ASSERT_EQ(StartWithLogin([](win::HeadlessDriver& d) { TypeLogin(d, "admin", "admin"); },
                           "UPDATE UserIds SET on_exit_run = 'RUN farewell --user admin' WHERE User_Id = 'ADMIN';\n"),
            StartResult::Running);
  driver.WhenModal(CancelLogin);
  Logout(App().mainWindow, true);
  EXPECT_FALSE(IsWindow(App().mainWindow));
  EXPECT_TRUE(ran.empty());
  End();
  EXPECT_EQ(ran, std::vector<std::string>{"farewell --user admin"});
  ResetLaunchers();
}

}  // namespace
}  // namespace varo::apptest
