// The application object of a batch run, without a window, on a SQLite database in a temporary
// folder: what it holds once built, what a failed start leaves, and that its end gives the
// process back as it found it (a second build in the same process starts from scratch).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/app_state.h"
#include "app/application.h"
#include "app/batch.h"
#include "app_fixture.h"
#include "config/connection_settings.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "expr/functions.h"
#include "forms/dialogs/app_services.h"
#include "forms/windows/record_form.h"
#include "model/model.h"

namespace varo::apptest {
namespace {

class ApplicationTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    const char* password = std::getenv("VARO_PASSWORD");
    hadPassword_ = password != nullptr;
    savedPassword_ = password ? password : "";
    WriteApplication(true);
    CreateDatabase();
  }
  void TearDown() override {
    if (hadPassword_)
      ::setenv("VARO_PASSWORD", savedPassword_.c_str(), 1);
    else
      ::unsetenv("VARO_PASSWORD");
    AppTest::TearDown();
  }

  // The database the batch run needs (a batch run never creates one): the customers and the
  // login tables with one user, ADMIN, whose password is ADMIN.
  void CreateDatabase() {
    TSqlEnvironment env;
    TSqlConnection c(env);
    ASSERT_TRUE(SqlSucceeded(c.ConnectDriver("Driver=SQLite3;Database=" + app.File("apptest.db"), 1))) << c.Message();
    TSqlStatement st(c);
    for (const char* sql : {
             "CREATE TABLE Customers (CustomerNo INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40), City VARCHAR(40))",
             "INSERT INTO Customers VALUES (1, 'Smith', 'Leeds')",
             "INSERT INTO Customers VALUES (2, 'O''Brien', 'Cork')",
             "CREATE TABLE UserIds (User_Id VARCHAR(30) NOT NULL PRIMARY KEY, NPassword VARCHAR(30), "
             "Staff_Name VARCHAR(60), Start_up_File VARCHAR(200), User_Status VARCHAR(20), "
             "INI_File VARCHAR(200), on_exit_run VARCHAR(200))",
             "INSERT INTO UserIds VALUES ('ADMIN', 'ADMIN', 'Administrator', '', 'Allowed', '', '')",
             "INSERT INTO UserIds VALUES ('BLOCKED', 'X', 'Blocked', '', 'Denied', '', '')",
             "CREATE TABLE URIGHTS (USER_ID VARCHAR(30), TABLE_NAME VARCHAR(64), USTORE VARCHAR(3), UDELETE "
             "VARCHAR(3))",
             "CREATE TABLE User_Preferences (USER_ID VARCHAR(30), Pref_Name VARCHAR(40), Pref_Setting VARCHAR(40))",
         }) {
      ASSERT_TRUE(SqlSucceeded(st.ExecDirect(sql))) << sql << ": " << st.Message();
      st.CloseCursor();
    }
  }

  std::unique_ptr<Application> Build(const std::string& user, std::ostream& err) {
    ApplicationOptions o;
    o.dmdFile = options.dmdFile;
    o.user = user;
    return BuildBatchApplication("test", o, err);
  }

  // Whether the process holds nothing of an application: no current object, no model, nobody
  // logged in, no environment, every hook table back to its defaults, the settings' defaults.
  static void ExpectNothingLeft() {
    EXPECT_EQ(Application::Current(), nullptr);
    EXPECT_TRUE(GlobalModel().entities.empty());
    EXPECT_EQ(CurrentLogin().userId, "");
    EXPECT_EQ(App().user.userId, "");
    EXPECT_FALSE(App().loggedIn);
    EXPECT_EQ(App().connection, nullptr);
    EXPECT_EQ(TheEnvironment, nullptr);
    EXPECT_FALSE(GlobalSettings().odbcLogin);
    EXPECT_EQ(GlobalConnectionSettings().databaseName, ConnectionSettings{}.databaseName);
    EXPECT_FALSE(Services().runCommand);
    EXPECT_FALSE(Services().currentUser);
    EXPECT_FALSE(RecordFormOpenerHook());
  }

  static std::string Count(TSqlConnection& c, const std::string& table) {
    TSqlStatement st(c);
    if (!SqlSucceeded(st.ExecDirect("SELECT COUNT(*) FROM " + table)) || !SqlSucceeded(st.Fetch())) {
      return std::string("<error ") + st.Message() + ">";
    }
    char buffer[64] = {};
    if (st.GetText(0, buffer, sizeof buffer) < 0) return std::string("<read: ") + st.Message() + ">";
    st.CloseCursor();
    return buffer;
  }

 private:
  bool hadPassword_ = false;
  std::string savedPassword_;
};

TEST_F(ApplicationTest, HoldsTheModelTheUserAndTheConnectionAndItsEndGivesTheProcessBack) {
  ::setenv("VARO_PASSWORD", "admin", 1);
  const std::string cwd = std::filesystem::current_path().string();
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::ostringstream err;
    std::unique_ptr<Application> a = Build("admin", err);
    ASSERT_TRUE(a->Running()) << err.str();
    EXPECT_EQ(Application::Current(), a.get());
    EXPECT_EQ(&App(), &a->State());

    // The model with its options, and the configuration beside it.
    EXPECT_EQ(a->Model().name, "apptest");
    EXPECT_NE(FindEntity(a->Model(), "Customers"), nullptr);
    EXPECT_TRUE(a->Config().odbcLogin);
    EXPECT_EQ(a->State().appDirectory, std::filesystem::canonical(app.path()).string());
    EXPECT_EQ(a->State().configPath, a->State().appDirectory + "/apptest.INI");
    EXPECT_EQ(a->ConnectionConfig().databaseName, "apptest");
    EXPECT_EQ(std::filesystem::current_path().string(), cwd) << "a batch run keeps the current directory";
    EXPECT_TRUE(a->State().batch);

    // The user, for the rights and for GETLOGINID.
    EXPECT_TRUE(a->LoggedIn());
    EXPECT_EQ(a->User().userId, "ADMIN");
    EXPECT_EQ(a->User().staffName, "Administrator");
    EXPECT_EQ(CurrentLogin().userId, "ADMIN");
    ASSERT_TRUE(Services().currentUser);
    EXPECT_EQ(Services().currentUser(), "ADMIN");

    // The connection to the application's database.
    ASSERT_NE(a->Connection(), nullptr);
    EXPECT_EQ(Count(*a->Connection(), "Customers"), "2");

    // Boxes go to the run's standard error while it lasts...
    ShowMessageBox("first line\nsecond", "CAPTION", mb::kOk);
    EXPECT_NE(err.str().find("CAPTION: first line second\n"), std::string::npos) << err.str();
    EXPECT_TRUE(RecordFormOpenerHook());

    a.reset();
    ExpectNothingLeft();
    // ...and no longer once it has ended.
    const std::string before = err.str();
    ShowMessageBox("after the end", "CAPTION", mb::kOk);
    EXPECT_EQ(err.str(), before);
  }
}

// A start that ends early (each at a different step) leaves nothing behind either, and says why on
// the run's standard error.
TEST_F(ApplicationTest, AStartThatEndsEarlyLeavesNothingBehind) {
  struct Case {
    const char* name;
    const char* user;
    const char* password;  // nullptr: VARO_PASSWORD unset (and no terminal in a test run)
    const char* dmdFile;   // nullptr: the application's model
    int code;
    const char* error;
  };
  const Case cases[] = {
      {"no model", "admin", "admin", "missing.dmd", 1, "VARO: Unable to load DMD file"},
      {"no --user", "", "admin", nullptr, 2, "this model asks for logins: give --user NAME"},
      {"wrong password", "admin", "nope", nullptr, 1, "Login Unsuccessful: Invalid Username or Password!"},
      {"denied user", "blocked", "x", nullptr, 1, "Login Unsuccessful: the user's status is Denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.password) ::setenv("VARO_PASSWORD", c.password, 1);
    std::ostringstream err;
    ApplicationOptions o;
    o.dmdFile = c.dmdFile ? app.File(c.dmdFile) : options.dmdFile;
    o.user = c.user;
    std::unique_ptr<Application> a = BuildBatchApplication("test", o, err);
    EXPECT_FALSE(a->Running());
    EXPECT_EQ(a->ExitCode(), c.code);
    EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
    a.reset();
    ExpectNothingLeft();
  }
}

// One application at a time: a second one is refused and leaves the first as it was.
TEST_F(ApplicationTest, ASecondApplicationIsRefusedWhileOneRuns) {
  ::setenv("VARO_PASSWORD", "ADMIN", 1);
  std::ostringstream err;
  std::unique_ptr<Application> first = Build("ADMIN", err);
  ASSERT_TRUE(first->Running()) << err.str();
  std::unique_ptr<Application> second = Build("ADMIN", err);
  EXPECT_FALSE(second->Running());
  EXPECT_EQ(second->ExitCode(), 1);
  EXPECT_NE(err.str().find("VARO: An application is already running in this process."), std::string::npos) << err.str();
  second.reset();
  EXPECT_EQ(Application::Current(), first.get());
  EXPECT_EQ(first->User().userId, "ADMIN");
  EXPECT_NE(FindEntity(GlobalModel(), "Customers"), nullptr);
  ASSERT_NE(first->Connection(), nullptr);
  EXPECT_EQ(Count(*first->Connection(), "Customers"), "2");
  first.reset();
  ExpectNothingLeft();
}

}  // namespace
}  // namespace varo::apptest
