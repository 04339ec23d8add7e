// Text-only pieces of database access: the dialect rewriting, database commands, password masking,
// parameter display sizes and the connection strings of the settings.
#include <gtest/gtest.h>

#include "config/connection_settings.h"
#include "db/diagnostics.h"
#include "db/dialect.h"
#include "db/params.h"
#include "model/model.h"
#include "model/model_options.h"
#include "values/sql_type.h"

namespace varo {
namespace {

// One input text with the result expected from each dialect.
struct RewriteCase {
  const char* in;
  const char* sqlite;
  const char* postgres;
};

// TOP n or TOP (n) moves to a LIMIT n at the end, before any ";". FOR UPDATE OF is dropped on
// SQLite and becomes a plain FOR UPDATE after the LIMIT on PostgreSQL; it is dropped on both when
// the outer select has an aggregate or GROUP BY. Quoted texts and subqueries are untouched,
// leading comments are skipped, and TOP with PERCENT or a FOR UPDATE that is not at the end leaves
// the text as it is.
TEST(DialectTest, RewritesTopAndForUpdate) {
  const RewriteCase cases[] = {
      {"SELECT TOP 1 A,B FROM T WHERE K=? ORDER BY A FOR UPDATE OF A", "SELECT A,B FROM T WHERE K=? ORDER BY A LIMIT 1",
       "SELECT A,B FROM T WHERE K=? ORDER BY A LIMIT 1 FOR UPDATE"},
      {"select top 10 * from t", "select * from t LIMIT 10", "select * from t LIMIT 10"},
      {"SELECT TOP (3) A FROM T;", "SELECT A FROM T LIMIT 3;", "SELECT A FROM T LIMIT 3;"},
      {"SELECT DISTINCT TOP 2 A FROM T", "SELECT DISTINCT A FROM T LIMIT 2", "SELECT DISTINCT A FROM T LIMIT 2"},
      {"SELECT CUSTNO,ORDERNO FROM ORDERS WHERE CUSTNO=? AND ORDERNO=? FOR UPDATE OF CUSTNO,ORDERNO",
       "SELECT CUSTNO,ORDERNO FROM ORDERS WHERE CUSTNO=? AND ORDERNO=?",
       "SELECT CUSTNO,ORDERNO FROM ORDERS WHERE CUSTNO=? AND ORDERNO=? FOR UPDATE"},
      // No row lock where PostgreSQL refuses one.
      {"SELECT TOP 1 SUM(A) FROM T WHERE B=1 FOR UPDATE OF A", "SELECT SUM(A) FROM T WHERE B=1 LIMIT 1",
       "SELECT SUM(A) FROM T WHERE B=1 LIMIT 1"},
      {"SELECT COUNT(*) FROM T FOR UPDATE OF A", "SELECT COUNT(*) FROM T", "SELECT COUNT(*) FROM T"},
      {"SELECT A FROM T GROUP BY A FOR UPDATE OF A", "SELECT A FROM T GROUP BY A", "SELECT A FROM T GROUP BY A"},
      // An aggregate inside a condition does not stop the lock.
      {"SELECT A FROM T WHERE A > (SELECT MAX(B) FROM U) FOR UPDATE OF A",
       "SELECT A FROM T WHERE A > (SELECT MAX(B) FROM U)",
       "SELECT A FROM T WHERE A > (SELECT MAX(B) FROM U) FOR UPDATE"},
      // Quoted texts, comments and subqueries are left alone.
      {"SELECT A FROM T WHERE N='SELECT TOP 1 x FOR UPDATE OF y'",
       "SELECT A FROM T WHERE N='SELECT TOP 1 x FOR UPDATE OF y'",
       "SELECT A FROM T WHERE N='SELECT TOP 1 x FOR UPDATE OF y'"},
      {"SELECT A FROM T WHERE N='it''s' FOR UPDATE OF A", "SELECT A FROM T WHERE N='it''s'",
       "SELECT A FROM T WHERE N='it''s' FOR UPDATE"},
      {"SELECT A FROM (SELECT TOP 1 A FROM T) X", "SELECT A FROM (SELECT TOP 1 A FROM T) X",
       "SELECT A FROM (SELECT TOP 1 A FROM T) X"},
      // A text that opens with a comment is still rewritten.
      {"-- one row\n  SELECT TOP 1 A FROM T", "-- one row\n  SELECT A FROM T LIMIT 1",
       "-- one row\n  SELECT A FROM T LIMIT 1"},
      {"/* lock */ SELECT A FROM T FOR UPDATE OF A", "/* lock */ SELECT A FROM T",
       "/* lock */ SELECT A FROM T FOR UPDATE"},
      // Not concerned.
      {"UPDATE T SET A=? WHERE B=?", "UPDATE T SET A=? WHERE B=?", "UPDATE T SET A=? WHERE B=?"},
      {"SELECTED TOP 1 A", "SELECTED TOP 1 A", "SELECTED TOP 1 A"},
      {"SELECT TOP 5 PERCENT A FROM T", "SELECT TOP 5 PERCENT A FROM T", "SELECT TOP 5 PERCENT A FROM T"},
      {"SELECT A FROM T FOR UPDATE OF A WHERE B=1", "SELECT A FROM T FOR UPDATE OF A WHERE B=1",
       "SELECT A FROM T FOR UPDATE OF A WHERE B=1"},
  };
  // Every case also checks that the Unknown dialect returns the input unchanged.
  for (const RewriteCase& c : cases) {
    EXPECT_EQ(RewriteForDialect(Dialect::SQLite, c.in), c.sqlite) << c.in;
    EXPECT_EQ(RewriteForDialect(Dialect::PostgreSQL, c.in), c.postgres) << c.in;
    EXPECT_EQ(RewriteForDialect(Dialect::Unknown, c.in), c.in);
  }
}

TEST(DialectTest, DialectFromDbmsName) {
  EXPECT_EQ(DialectFromDbmsName("SQLite"), Dialect::SQLite);
  EXPECT_EQ(DialectFromDbmsName("PostgreSQL"), Dialect::PostgreSQL);
  // Only the two exact names shown are recognised; any other name, even the empty one, gives
  // Unknown.
  EXPECT_EQ(DialectFromDbmsName("Microsoft SQL Server"), Dialect::Unknown);
  EXPECT_EQ(DialectFromDbmsName(""), Dialect::Unknown);
}

// USE and CREATE DATABASE are recognised only as whole words after any leading comment. Brackets
// and double quotes are stripped from the name and a trailing ";" is ignored, while "master" in
// any case gives UseMaster. A missing name, a second word or a single-quoted name all give None.
TEST(DialectTest, DatabaseCommands) {
  using K = DatabaseCommand::Kind;
  struct Case {
    const char* text;
    K kind;
    const char* name;
  } cases[] = {
      {"USE Shop", K::Use, "Shop"},
      {"  use [My Shop] ;", K::Use, "My Shop"},
      {"use master", K::UseMaster, "master"},
      {"USE MASTER;", K::UseMaster, "MASTER"},
      {"create database Shop", K::CreateDatabase, "Shop"},
      {"CREATE DATABASE \"shop\"", K::CreateDatabase, "shop"},
      {"USE", K::None, ""},
      {"USE a b", K::None, ""},
      {"create table x (a int)", K::None, ""},
      {"SELECT 1", K::None, ""},
      {"USE 'x'", K::None, ""},
      {"-- switch\nUSE Shop", K::Use, "Shop"},
      {"/* new */ create database Shop;", K::CreateDatabase, "Shop"},
      {"USED Shop", K::None, ""},
      {"INSERT INTO USE_LOG VALUES (1)", K::None, ""},
  };
  for (const Case& c : cases) {
    DatabaseCommand command = ParseDatabaseCommand(c.text);
    EXPECT_EQ(command.kind, c.kind) << c.text;
    // The name is checked only for recognised commands, because None carries no name the test
    // relies on.
    if (c.kind != K::None) { EXPECT_EQ(command.name, c.name) << c.text; }
  }
}

// Values of PWD, Pwd and password are masked whatever the key's case. A braced value counts up to
// its closing brace, with "}}" standing for one brace, so "{a;b}}c}" is masked as a whole and
// ";Uid=u" stays visible.
TEST(DiagnosticsTest, PasswordsAreMasked) {
  EXPECT_EQ(MaskConnectionString("DSN=x;UID=sa;PWD=secret"), "DSN=x;UID=sa;PWD=****");
  EXPECT_EQ(MaskConnectionString("Driver={PostgreSQL Unicode};Pwd={a;b}}c};Uid=u;password=p;"),
            "Driver={PostgreSQL Unicode};Pwd=****;Uid=u;password=****;");
  EXPECT_EQ(MaskConnectionString("SERVER=s;Trusted Connection=Y;"), "SERVER=s;Trusted Connection=Y;");
  // Only the listed states count as a lost connection; any other state, and the empty one, gives
  // false.
  EXPECT_TRUE(IsConnectionLostState("08S01"));
  EXPECT_TRUE(IsConnectionLostState("57P01"));
  EXPECT_FALSE(IsConnectionLostState("42P01"));
  EXPECT_FALSE(IsConnectionLostState(""));
}

// Integer types gain one position for the sign (tinyint 3 gives 4, integer 10 gives 11); float and
// double give 22 and real gives 13; a timestamp of 19 with 3 fractional digits gives 23, one for
// the point and three for the digits; an unknown type gives -1.
TEST(ParamsTest, DisplaySizes) {
  using namespace sqltype;
  struct Case {
    int type;
    uint32_t size;
    int digits;
    int expected;
  } cases[] = {
      {kBit, 1, 0, 1},       {kTinyInt, 3, 0, 4},     {kChar, 12, 0, 12},      {kVarChar, 40, 0, 40},
      {kNumeric, 10, 2, 13}, {kDecimal, 10, 0, 12},   {kInteger, 10, 0, 11},   {kSmallInt, 5, 0, 6},
      {kFloat, 15, 0, 22},   {kDouble, 15, 0, 22},    {kReal, 7, 0, 13},       {kDate, 10, 0, 10},
      {kTime, 8, 0, 8},      {kTimestamp, 19, 0, 19}, {kTimestamp, 19, 3, 23}, {-1, 10, 0, -1},
  };
  for (const Case& c : cases) { EXPECT_EQ(ParamDisplaySize(c.type, c.size, c.digits), c.expected) << c.type; }
}

// The defaults build a trusted connection to the SQLite driver, whose file is
// "<directory>/<database>.db". A password containing ";" is wrapped in braces, the PostgreSQL
// driver adds PORT and the fetch keys, and an empty directory leaves just "x.db".
TEST(ConnectionSettingsTest, StringsKeepTheirKeys) {
  ConnectionSettings s;
  s.databaseName = "shop";
  // Default: the embedded SQLite driver, trusted, the file in the application directory.
  EXPECT_EQ(DriverConnectionString(s, "/opt/app"),
            "DRIVER={SQLite3};SERVER=(local);Trusted Connection=Y;DATABASE=/opt/app/shop.db;"
            "StepAPI=1;JournalMode=WAL;Timeout=10000;");
  s.trustedConnection = false;
  s.userName = "ann";
  s.password = "p;w";
  s.driverName = "PostgreSQL Unicode";
  s.port = "5433";
  EXPECT_EQ(DriverConnectionString(s, "/opt/app"),
            "DRIVER={PostgreSQL Unicode};SERVER=localhost;UID=ann;PWD={p;w};DATABASE=shop;"
            "PORT=5433;UseDeclareFetch=1;Fetch=100;");
  // Another driver kind gets only DRIVER, SERVER, UID and PWD, with no driver-specific keys.
  s.driverName = "SQL Server";
  s.serverName = "db1";
  s.password = "pw";
  EXPECT_EQ(DriverConnectionString(s, ""), "DRIVER={SQL Server};SERVER=db1;UID=ann;PWD=pw;");
  s.dataSourceName = "Shop";
  EXPECT_EQ(DsnConnectionString(s), "DSN=Shop;UID=ann;PWD=pw");
  EXPECT_EQ(SqliteDatabasePath("", "x"), "x.db");
}

TEST(ConnectionSettingsTest, NetworkKeysAndModelDefaults) {
  ConnectionSettings s;
  DataModel model;
  model.name = "Shop";
  // When the model has no default user, the user name becomes "sa" and the database name comes
  // from the model name; a later call with defaults set in the model overwrites the user name and
  // the password.
  ApplyModelConnectionDefaults(model, s);
  EXPECT_EQ(s.userName, "sa");
  EXPECT_EQ(s.databaseName, "Shop");
  model.defaultUser = "admin";
  model.defaultPassword = "pw";
  ApplyModelConnectionDefaults(model, s);
  EXPECT_EQ(s.userName, "admin");
  EXPECT_EQ(s.password, "pw");

  // Key names are matched without regard to case, and "no" or "yes" set the flag. Over-long values
  // are cut, the user name to 31 characters and the database name to 63, and an unknown key
  // returns false.
  EXPECT_TRUE(SetNetworkKey(s, "trusted connection", "no"));
  EXPECT_FALSE(s.trustedConnection);
  EXPECT_TRUE(SetNetworkKey(s, "Trusted Connection", "yes"));
  EXPECT_TRUE(s.trustedConnection);
  EXPECT_TRUE(SetNetworkKey(s, "Username", std::string(40, 'u')));
  EXPECT_EQ(s.userName.size(), 31u);
  EXPECT_TRUE(SetNetworkKey(s, "Database", std::string(80, 'd')));
  EXPECT_EQ(s.databaseName.size(), 63u);
  EXPECT_TRUE(SetNetworkKey(s, "Driver", "PostgreSQL Unicode"));
  EXPECT_EQ(KindOfDriver(s.driverName), DriverKind::PostgreSQL);
  EXPECT_FALSE(SetNetworkKey(s, "Colour", "red"));
}

}  // namespace
}  // namespace varo
