// Start-up on a new database with no varo.sql beside the configuration: the tables come from the
// model itself, after the same "No database found" question and through the same script runner
// (log varo.log); utables.sql, when present, still runs and then brings the application's tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../app/app_fixture.h"
#include "app/app_state.h"
#include "db/environment.h"
#include "modeltool/schema_commands.h"
#include "support/backend_suite.h"
#include "win/win.h"

namespace varo::apptest {
namespace {

#define SCHEMA_STARTUP_SUITE VARO_BACKEND_SUITE(SchemaStartup)
class SCHEMA_STARTUP_SUITE : public AppTest {};

TEST_F(SCHEMA_STARTUP_SUITE, NoScriptsCreatesEveryTableFromTheModel) {
  WriteApplication(false);
  std::filesystem::remove(app.File("varo.sql"));
  std::filesystem::remove(app.File("utables.sql"));
  driver.AnswerMessageBox(win::IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes()[0].rfind("No database found|", 0), 0u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Customers WHERE CustomerNo = 1 AND Name = 'x' AND City = 'y'"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM UserIds"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEQNUM"), "0");
  const std::string log = app.Read("varo.log");
  EXPECT_NE(log.find("CREATE TABLE Customers ("), std::string::npos) << log;
  EXPECT_EQ(log.find("Error Returned"), std::string::npos) << log;
  // What start-up made is what the model asks for: no drift (the mark a new SQLite file gets
  // from "create database" is the program's own, not a table the model lacks).
  ASSERT_NE(TheEnvironment, nullptr);
  std::ostringstream out, err;
  EXPECT_EQ(ModelDiffCommand({options.dmdFile, "--connect", TheEnvironment->ConnectionString()}, out, err), 0)
      << out.str() << err.str();
  End();
  const size_t boxes = Boxes().size();
  ASSERT_EQ(Start(&code), StartResult::Running);
  EXPECT_EQ(Boxes().size(), boxes);  // the database exists now: nothing asked
}

TEST_F(SCHEMA_STARTUP_SUITE, UtablesStillRunsAndBringsTheApplicationTables) {
  WriteApplication(false);
  std::filesystem::remove(app.File("varo.sql"));
  driver.AnswerMessageBox(win::IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM UserIds"), "5");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Customers"), "0");
  EXPECT_EQ(app.Read("varo.log").find("Error Returned"), std::string::npos);
  EXPECT_EQ(app.Read("utables.log").find("Error Returned"), std::string::npos) << app.Read("utables.log");
}

}  // namespace
}  // namespace varo::apptest
