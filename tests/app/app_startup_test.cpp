// Start-up paths, connection, creation of the database and script runs, in-process on the
// headless display.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/app_resources.h"
#include "app/credentials.h"
#include "app/script_runner.h"
#include "app_fixture.h"
#include "support/backend_suite.h"
#include "support/ui_capture.h"
#include "sys/profile.h"
#include "win/win.h"

namespace varo::apptest {
namespace {

using namespace win;
using win::HWND;

#define STARTUP_SUITE VARO_BACKEND_SUITE(AppStartup)
class STARTUP_SUITE : public AppTest {};

TEST_F(STARTUP_SUITE, FirstRunCreatesTheDatabaseSecondRunStartsStraightAway) {
  WriteApplication(false);
  // IDYES answers the create-database question.
  driver.AnswerMessageBox(IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  ASSERT_FALSE(Boxes().empty());
  // The first box is the create question. The database name depends on the backend: varo_test on
  // Postgres, apptest otherwise.
  EXPECT_EQ(Boxes()[0], "No database found|You are connected to the database server (local), but the " +
                            std::string(OnPostgres() ? "varo_test" : "apptest") +
                            " database does not exist!\n\nWould you like to create the database " +
                            (OnPostgres() ? "varo_test" : "apptest") + " from the source script files?");
  // The source scripts were run: the quote in O'Brien survives and UserIds holds five rows.
  EXPECT_EQ(Scalar("SELECT Name FROM Customers WHERE CustomerNo = 2"), "O'Brien");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM UserIds"), "5");
  // Both script logs record a success.
  EXPECT_NE(app.Read("varo.log").find("Success"), std::string::npos);
  EXPECT_NE(app.Read("utables.log").find("Success"), std::string::npos);
  EXPECT_EQ(GetWindowTextString(App().mainWindow), "App Test");
  HWND bar = GetMenu(App().mainWindow);
  EXPECT_EQ(GetMenuItemCount(bar), 4);  // no menu.ini: File, Edit, View, Help
  End();

  // Second start: the database exists, so no box is added.
  const size_t boxes = Boxes().size();
  ASSERT_EQ(Start(&code), StartResult::Running);
  EXPECT_EQ(Boxes().size(), boxes);  // nothing asked
}

TEST_F(STARTUP_SUITE, DecliningTheCreationEndsInOrder) {
  WriteApplication(false);
  driver.AnswerMessageBox(IDNO);
  int code = -1;
  // Declining the creation ends with exit code 0, and because no script ran, no log file is
  // written.
  EXPECT_EQ(Start(&code), StartResult::Ended);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(std::filesystem::exists(app.File("varo.log")));
}

// A new SQLite database is the user's alone (with logins it holds the passwords).
TEST_F(STARTUP_SUITE, NewSqliteDatabaseIsOwnerOnly) {
  if (OnPostgres()) GTEST_SKIP() << "the server's access control applies";
  WriteApplication(false);
  driver.AnswerMessageBox(IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  struct stat st {};
  ASSERT_EQ(::stat(app.File("apptest.db").c_str(), &st), 0);
  // Only the owner read and write bits are set on the new database file (0600).
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(STARTUP_SUITE, ModelFileFailures) {
  // Missing file.
  options.dmdFile = app.File("nothing.dmd");
  driver.AnswerMessageBox(IDOK);
  int code = -1;
  EXPECT_EQ(Start(&code), StartResult::Ended);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Boxes().back(), "VARO|Unable to load DMD file");
  End();

  // A file cut short: the loader's fatal error.
  WriteApplication(false);
  options.dmdFile = app.File("varo.dmd");
  // The model file is cut to half its bytes, which makes the loader fail with a fatal error
  // instead of the ordinary load-failure box.
  std::string bytes = app.Read("varo.dmd");
  app.Write("varo.dmd", bytes.substr(0, bytes.size() / 2));
  test::UiCapture ui;  // turns the process exit into an exception
  driver.AnswerMessageBox(IDOK);
  // UiCapture turns the loader's process exit into FatalExit, so the test survives it and can
  // still read the box.
  EXPECT_THROW(Start(&code), test::FatalExit);
  EXPECT_EQ(Boxes().back(), "ERROR|Invalid DMD file format!");
}

TEST_F(STARTUP_SUITE, RefusedDatabaseNameExecutesNothing) {
  if (OnPostgres()) GTEST_SKIP() << "the name check is the same on every driver";
  WriteApplication(false);
  // The database name contains a semicolon. It is refused before anything runs: exactly one box
  // appears, and it begins with "Invalid database name|".
  app.Write("apptest.ini", "[Network]\nDriver=SQLite3\nDatabase=x;drop\n");
  driver.AnswerMessageBox(IDOK);
  int code = -1;
  EXPECT_EQ(Start(&code), StartResult::Ended);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("Invalid database name|", 0), 0u);
}

TEST_F(STARTUP_SUITE, DataSourceFailureRetriesWithTheDriverStringOfTheDialog) {
  if (OnPostgres()) GTEST_SKIP() << "the dialog builds the SQLite driver string here";
  // The DSN names no data source, so connecting fails and the connection dialog opens, prefilled
  // with the old user name.
  WriteApplication(false, "DSN=NoSuchDataSource\nTrusted Connection=N\nUsername=olduser\n");
  std::string dialogTitle, userShown;
  driver.WhenModal([&](win::HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    dialogTitle = GetWindowTextString(dlg);
    userShown = d.Text(GetDlgItem(dlg, resid::kConnUser));
    // An empty server field is reported as (local) in the success box.
    d.SetText(GetDlgItem(dlg, resid::kConnServer), "");  // empty means (local)
    d.SetText(GetDlgItem(dlg, resid::kConnUser), "alice");
    d.SetText(GetDlgItem(dlg, resid::kConnPassword), "secret");
    d.Click(GetDlgItem(dlg, IDOK));
  });
  driver.AnswerMessageBox(IDYES);  // save the settings
  driver.AnswerMessageBox(IDYES);  // create the database
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  EXPECT_EQ(dialogTitle, "Database Connection Error");
  EXPECT_EQ(userShown, "olduser");
  ASSERT_GE(Boxes().size(), 2u);
  // The password is masked in the success box.
  EXPECT_EQ(Boxes()[0],
            "Connection Successful|You are now connected to Database Server (local) using the Username "
            "alice and Password ******.\n\nWould like these settings saved for next time you use the "
            "program?");
  const std::string ini = app.Read("apptest.ini");
  EXPECT_NE(ini.find("Username=alice"), std::string::npos);
  EXPECT_NE(ini.find("Trusted Connection=N"), std::string::npos);
  EXPECT_EQ(ini.find("secret"), std::string::npos);  // never in the shared configuration file
  // The password is kept apart from the ini file and is read back through ReadCredentials from the
  // configuration path.
  const SavedCredentials saved = ReadCredentials(App().configPath, nullptr);
  EXPECT_TRUE(saved.found);
  EXPECT_EQ(saved.password, "secret");
}

TEST_F(STARTUP_SUITE, CancelledConnectionDialogAndNoToSavingLeaveTheFileAlone) {
  if (OnPostgres()) GTEST_SKIP() << "connection failures are driver-independent";
  WriteApplication(false, "DSN=NoSuchDataSource\n");
  // Cancelling the connection dialog ends the start.
  driver.WhenModal([](win::HeadlessDriver& d) { d.Click(GetDlgItem(d.TopModalDialog(), IDCANCEL)); });
  int code = -1;
  EXPECT_EQ(Start(&code), StartResult::Ended);
  End();

  const std::string before = app.Read("apptest.ini");
  // OK with the dialog's defaults, and no user filled in, connects through a trusted connection.
  // Declining to save leaves the ini byte for byte as before.
  driver.WhenModal([](win::HeadlessDriver& d) { d.Click(GetDlgItem(d.TopModalDialog(), IDOK)); });
  driver.AnswerMessageBox(IDNO);   // do not save
  driver.AnswerMessageBox(IDYES);  // create
  ASSERT_EQ(Start(&code), StartResult::Running);
  EXPECT_NE(Boxes()[0].find(" using a Trusted Connection.\n"), std::string::npos);
  EXPECT_EQ(app.Read("apptest.ini"), before);
}

TEST_F(STARTUP_SUITE, ScriptsJoinLinesRunTheLastStatementAndGoOnAfterErrors) {
  WriteApplication(false);
  driver.AnswerMessageBox(IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  // The script holds a statement split over two lines, a CR LF ending, a lone comment line, an
  // insert that fails and a last insert with no semicolon.
  app.Write("more.sql",
            "CREATE TABLE Extra (A INTEGER,\n"
            " B VARCHAR(10));\r\n"
            "  -- a comment line on its own\n"
            "INSERT INTO NoSuchTable VALUES (1);\n"
            "INSERT INTO Extra VALUES (1, 'one');\n"
            "INSERT INTO Extra VALUES (2, 'two')");
  const ScriptRunResult r = RunScriptFile(App().mainWindow, app.File("more.sql"), app.File("more.log"));
  EXPECT_TRUE(r.opened);
  // Four statements run: the split CREATE is joined, the comment is not counted and the final
  // unterminated INSERT still runs. The one failure does not stop the rest, so Extra ends up with
  // 2 rows.
  EXPECT_EQ(r.statements, 4);
  EXPECT_EQ(r.failures, 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Extra"), "2");
  const std::string log = app.Read("more.log");
  // Lines end in CR LF, as text-mode files do.
  EXPECT_NE(log.find("CREATE TABLE Extra (A INTEGER, B VARCHAR(10));\r\nSuccess\r\n"), std::string::npos);
  EXPECT_NE(log.find("INSERT INTO NoSuchTable VALUES (1);\r\nError Returned: "), std::string::npos);
  // A missing script reports opened false, even with a null window and an empty log path.
  EXPECT_FALSE(RunScriptFile(0, app.File("missing.sql"), "").opened);
}

TEST_F(STARTUP_SUITE, AlterationScriptRunsOnceAndIsDeleted) {
  WriteApplication(false);
  driver.AnswerMessageBox(IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  End();
  // The alteration script is written between two starts, so the second start runs it.
  app.Write("alter_tables.sql", "ALTER TABLE Customers ADD Phone VARCHAR(20);\n");
  ASSERT_EQ(Start(&code), StartResult::Running);
  EXPECT_FALSE(std::filesystem::exists(app.File("alter_tables.sql")));
  // The script is deleted after it runs. COUNT(Phone) can only succeed if the column exists, and 0
  // shows that every existing row has no value in it.
  EXPECT_EQ(Scalar("SELECT COUNT(Phone) FROM Customers"), "0");
}

}  // namespace
}  // namespace varo::apptest
