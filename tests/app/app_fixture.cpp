// The application tests' fixture.
#include "app_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/app_state.h"
#include "config/connection_settings.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "support/model_yaml.h"

namespace varo::apptest {
namespace {

// The model has a single entity, Customers, whose CustomerNo is its key. `options` must stay the
// last key: WriteApplication appends the ODBC_LOGIN entry with the same two-space indent, so it
// only joins the options list while nothing follows it.
const char* kModel = R"(name: apptest
title: App Test
entities:
  - name: Customers
    title: Customer
    listTitle: All Customers
    viewClause: ORDER BY Name
    attributes:
      - {name: CustomerNo, label: Number, sqlType: INTEGER, displayLength: 8, key: true, mandatory: true}
      - {name: Name, label: Name, sqlType: VARCHAR(40), displayLength: 30}
      - {name: City, label: City, sqlType: VARCHAR(40), displayLength: 30}
options:
  - {name: DATE_FORMAT, value: DD/MM/YYYY}
)";

// There are exactly two customers, so a test that empties and reloads the table expects a count of
// "2". 'O''Brien' doubles the quote so that the value keeps its apostrophe.
const char* kVaroSql =
    "-- the customers\n"
    "CREATE TABLE Customers (CustomerNo INTEGER NOT NULL PRIMARY KEY,\n"
    "  Name VARCHAR(40), City VARCHAR(40));\n"
    "INSERT INTO Customers VALUES (1, 'Smith', 'Leeds');\n"
    "INSERT INTO Customers VALUES (2, 'O''Brien', 'Cork')\n";

// The user table holds one row for each spelling of User_Status ('Allowed', 'allowed', 'Denied',
// 'Inactive', 'Pending'), so that the login tests can pick a user for each case. Only CLERK names
// an INI file, and URIGHTS gives ADMIN and CLERK different rights on Customers.
const char* kUtablesSql =
    "CREATE TABLE UserIds (User_Id VARCHAR(30) NOT NULL PRIMARY KEY, NPassword VARCHAR(30),\n"
    "  Staff_Name VARCHAR(60), Start_up_File VARCHAR(200), User_Status VARCHAR(20),\n"
    "  INI_File VARCHAR(200), on_exit_run VARCHAR(200));\n"
    "CREATE TABLE URIGHTS (USER_ID VARCHAR(30), TABLE_NAME VARCHAR(64), USTORE VARCHAR(3),\n"
    "  UDELETE VARCHAR(3));\n"
    "CREATE TABLE User_Preferences (USER_ID VARCHAR(30), Pref_Name VARCHAR(40),\n"
    "  Pref_Setting VARCHAR(40));\n"
    "INSERT INTO UserIds VALUES ('ADMIN', 'ADMIN', 'Administrator', '', 'Allowed', '', '');\n"
    "INSERT INTO UserIds VALUES ('CLERK', 'SECRET', 'Clerk', '', 'allowed', 'clerk.ini', '');\n"
    "INSERT INTO UserIds VALUES ('BLOCKED', 'X', 'Blocked', '', 'Denied', '', '');\n"
    "INSERT INTO UserIds VALUES ('IDLE', 'X', 'Idle', '', 'Inactive', '', '');\n"
    "INSERT INTO UserIds VALUES ('ODD', 'X', 'Odd', '', 'Pending', '', '');\n"
    "INSERT INTO URIGHTS VALUES ('ADMIN', 'Customers', 'Yes', 'yes');\n"
    "INSERT INTO URIGHTS VALUES ('CLERK', 'Customers', 'YES', 'No');\n";

}  // namespace

// VARO_TEST_BACKEND is a string fixed at compile time, and it is compared as a std::string rather
// than as a pointer.
bool OnPostgres() { return std::string(VARO_TEST_BACKEND) == "postgres"; }

// The working directory and XDG_CONFIG_HOME are saved before anything changes, so that TearDown
// can restore them. On PostgreSQL the test is skipped when VARO_TEST_PG is unset or empty;
// otherwise it gets a schema named after the process id (for example varo_app_4242), so that
// parallel runs never share tables.
void AppTest::SetUp() {
  cwd_ = std::filesystem::current_path().string();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  hadXdg_ = xdg != nullptr;
  // hadXdg_ is kept apart from savedXdg_ because a variable that was unset must be unset again,
  // not set to an empty string.
  savedXdg_ = xdg ? xdg : "";
  ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  options.dmdFile = app.File("varo.dmd");
  if (OnPostgres()) {
    const char* pg = std::getenv("VARO_TEST_PG");
    if (!pg || !*pg) GTEST_SKIP() << "VARO_TEST_PG is not set: no PostgreSQL cluster to test on";
    schema = "varo_app_" + std::to_string(::getpid());
    TSqlEnvironment env;
    TSqlConnection c(env);
    ASSERT_TRUE(SqlSucceeded(c.ConnectDriver(pg, 1))) << c.Message();
    TSqlStatement st(c);
    (void)st.ExecDirect("DROP SCHEMA IF EXISTS " + schema + " CASCADE");  // CREATE SCHEMA reports a leftover
    ASSERT_TRUE(SqlSucceeded(st.ExecDirect("CREATE SCHEMA " + schema))) << st.Message();
    // ConnSettings runs SET search_path on each connection, so the application's unqualified table
    // names resolve inside this test's schema.
    options.connect = std::string(pg) + ";ConnSettings={SET search_path TO " + schema + "}";
  }
}

// End runs first, because ending the application can change the working directory; only then are
// the directory and the environment restored. `schema` stays empty on SQLite and when SetUp
// skipped, so no DROP is attempted in those cases.
void AppTest::TearDown() {
  End();
  driver.RunUntilIdle();
  std::filesystem::current_path(cwd_);
  if (hadXdg_)
    ::setenv("XDG_CONFIG_HOME", savedXdg_.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  if (!schema.empty()) {
    TSqlEnvironment env;
    TSqlConnection c(env);
    // This point is reached only when `schema` was set, which happens only after VARO_TEST_PG was
    // found non-empty.
    if (SqlSucceeded(c.ConnectDriver(std::getenv("VARO_TEST_PG"), 1))) {
      TSqlStatement st(c);
      (void)st.ExecDirect("DROP SCHEMA IF EXISTS " + schema + " CASCADE");  // clean-up only
    }
  }
}

// An ASSERT here leaves only this function, so callers continue after a failed model build.
void AppTest::WriteApplication(bool logins, const std::string& iniExtra) {
  std::string yaml = kModel;
  if (logins) yaml += "  - {name: ODBC_LOGIN, value: \"Y\"}\n";
  ASSERT_FALSE(test::BuildModelFile(app, yaml, "varo.dmd").empty());
  std::string ini = "[Network]\n";
  // On SQLite, Database names a file in the application folder; on PostgreSQL it names the test
  // database, and the schema then comes from options.connect.
  ini += OnPostgres() ? "Driver=PostgreSQL Unicode\nDatabase=varo_test\n" : "Driver=SQLite3\nDatabase=apptest\n";
  app.Write("apptest.ini", ini + iniExtra);
  app.Write("varo.sql", kVaroSql);
  app.Write("utables.sql", kUtablesSql);
}

StartResult AppTest::Start(int* code) {
  // `started` is set before start-up runs, so End still calls EndApplication when start-up returns
  // Ended or fails part-way.
  started = true;
  return StartApplication(options, code);
}

void AppTest::End() {
  // End can be called twice, once by a test and again by TearDown, and the flag makes the second
  // call do nothing.
  if (!started) return;
  started = false;
  EndApplication();
  std::filesystem::current_path(cwd_);
}

// Each failure comes back as text in angle brackets instead of aborting, so an EXPECT_EQ on the
// result shows the driver's message. A fresh work connection to the configured database is opened
// on every call.
std::string AppTest::Scalar(const std::string& sql) {
  if (!TheEnvironment) return "<no environment>";
  auto c = OpenWorkConnection(*TheEnvironment, 1, GlobalConnectionSettings().databaseName);
  if (!SqlSucceeded(*c)) return std::string("<error ") + c->Message() + ">";
  TSqlStatement st(*c);
  if (!SqlSucceeded(st.ExecDirect(sql))) return std::string("<error ") + st.Message() + ">";
  if (!SqlSucceeded(st.Fetch())) return "<no row>";
  char buffer[512];
  // A negative result from GetText counts as a failure only when the statement also reports no
  // success.
  if (st.GetText(0, buffer, sizeof buffer) < 0 && !SqlSucceeded(st)) return std::string("<read: ") + st.Message() + ">";
  st.CloseCursor();
  return buffer;
}

// Each answered box becomes "caption|text", for example "Cannot run command|TEST", and they are
// listed in the order they were answered.
std::vector<std::string> AppTest::Boxes() const {
  std::vector<std::string> out;
  for (const auto& b : driver.Answered()) out.push_back(b.caption + "|" + b.text);
  return out;
}

}  // namespace varo::apptest
