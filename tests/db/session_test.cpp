// The ODBC session on a real database: binding, nulls, readers, diagnostics, the statement log, the
// dialect rewrites, database commands, transactions, and work connections with their pool.
// Built twice: against SQLite and against PostgreSQL (see db_backend.h).
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "config/ui_hooks.h"
#include "db/spy_log.h"
#include "db_backend.h"
#include "values/sql_type.h"

namespace varo::testing {
namespace {

using namespace sqltype;

// Only PostgreSQL gives true; every other backend takes the SQLite branch of the expectations and
// table definitions below.
bool IsPg() { return ThisBackend() == Backend::PostgreSQL; }

// The suites carry the backend's name (SqliteSession, PostgresSession, ...), so that the tests of
// the two executables stay apart in CTest.
#define VARO_CAT2(a, b) a##b
// The extra step through VARO_CAT2 makes VARO_TEST_SUITE_PREFIX expand before pasting; pasting it
// directly would glue the macro's own name onto Session.
#define VARO_CAT(a, b) VARO_CAT2(a, b)
// TEST_F takes its suite name from the fixture type, so the alias that follows gives DbTest the
// backend's suite name.
#define SESSION_SUITE VARO_CAT(VARO_TEST_SUITE_PREFIX, Session)
// Aliased to SpyLogTest once that fixture is declared.
#define SPY_SUITE VARO_CAT(VARO_TEST_SUITE_PREFIX, SpyLog)
using SESSION_SUITE = DbTest;

// ---- binding ----------------------------------------------------------------------------------

struct BindCase {
  // Column of the bind table that the case writes; every other column of the row stays null.
  const char* column;
  // One of the sqltype constants, handed unchanged to BindParameter.
  int type;
  // Column size passed to BindParameter; for kDate it decides how much of the text is kept.
  uint32_t size;
  // Decimal digits, used only by the numeric cases here.
  int digits;
  // The caller's text, before any cleaning that the binding does.
  const char* value;
  const char* sqliteStored;  // what reading the column back as text gives
  // What PostgreSQL gives back; "<null>" is what Scalar yields for a null column in both
  // expectations.
  const char* pgStored;
};

// Each case inserts its own row with a new id and only its column set, then reads that column back
// as text.
TEST_F(SESSION_SUITE, BindingFollowsTheTypeRules) {
  // Only the last column differs: PostgreSQL gets boolean, SQLite bit, which SQLite accepts as a
  // declared type name like any other.
  const std::string t =
      CreateTable("bind", IsPg() ? "(id integer, v varchar(10), c char(5), n numeric(10,2), i integer, "
                                   "s smallint, f double precision, r real, d date, tm time, ts timestamp, "
                                   "b boolean)"
                                 : "(id integer, v varchar(10), c char(5), n numeric(10,2), i integer, "
                                   "s smallint, f double precision, r real, d date, tm time, ts timestamp, "
                                   "b bit)");
  // The backends differ where the column keeps its declared form: char(5) pads "ab" to five
  // characters on PostgreSQL only, and numeric(10,2) keeps two decimals there, so "$12.50%" reads
  // back as 12.50 against SQLite's 12.5.
  const BindCase cases[] = {
      {"v", kVarChar, 10, 0, "xy", "xy", "xy"},
      {"v", kVarChar, 10, 0, "", "", ""},  // an empty text is a text, not a null
      {"c", kChar, 5, 0, "ab", "ab", "ab   "},
      {"n", kNumeric, 10, 2, "$12.50%", "12.5", "12.50"},  // "$" and "%" removed
      {"n", kDecimal, 10, 2, "#7", "7", "7.00"},
      {"n", kNumeric, 10, 2, "", "<null>", "<null>"},  // empty NUMERIC is a null
      {"i", kInteger, 10, 0, "42abc", "42", "42"},     // leading digits
      {"i", kInteger, 10, 0, "abc", "0", "0"},
      {"i", kInteger, 10, 0, "-17", "-17", "-17"},
      {"s", kSmallInt, 5, 0, "7", "7", "7"},
      {"s", kTinyInt, 3, 0, "3", "3", "3"},
      {"f", kDouble, 15, 0, "2.5", "2.5", "2.5"},
      {"r", kReal, 7, 0, "0.25", "0.25", "0.25"},
      {"f", kFloat, 15, 0, "1e3", "1000.0", "1000"},
      {"d", kDate, 10, 0, "2024-03-05 10:11:12", "2024-03-05", "2024-03-05"},  // cut to 10
      {"tm", kTime, 8, 0, "10:11:12", "10:11:12", "10:11:12"},
      {"ts", kTimestamp, 19, 0, "2024-03-05 10:11:12", "2024-03-05 10:11:12", "2024-03-05 10:11:12"},
      {"b", kBit, 1, 0, "1", "1", "1"},
  };
  // Rows are numbered from 1, so each WHERE id= finds exactly the row of its own case.
  int id = 0;
  for (const BindCase& c : cases) {
    ++id;
    // Failures name the column, the text and the type, since all cases share one loop.
    SCOPED_TRACE(std::string(c.column) + " <- '" + c.value + "' as type " + std::to_string(c.type));
    // A fresh statement per case, so no parameter from an earlier case is still bound.
    TSqlStatement insert(*conn_);
    ASSERT_TRUE(SqlSucceeded(insert.Prepare("INSERT INTO " + t + " (id," + c.column + ") VALUES (?,?)")))
        << insert.Message();
    // The id travels as text like every other value; both strings stay alive until Execute has
    // run.
    std::string idText = std::to_string(id), value = c.value;
    ASSERT_TRUE(SqlSucceeded(insert.BindParameter(0, kInteger, 10, 0, idText))) << insert.Message();
    ASSERT_TRUE(SqlSucceeded(insert.BindParameter(1, c.type, c.size, c.digits, value))) << insert.Message();
    ASSERT_TRUE(SqlSucceeded(insert.Execute())) << insert.Message();
    std::string stored = Scalar("SELECT " + std::string(c.column) + " FROM " + t + " WHERE id=" + idText);
    std::string expected = IsPg() ? c.pgStored : c.sqliteStored;
    // Floating columns are compared as numbers because their text forms differ, e.g. "1e3" reads
    // back as "1000.0" on SQLite and "1000" on PostgreSQL.
    if (c.type == kFloat || c.type == kReal || c.type == kDouble) {
      EXPECT_DOUBLE_EQ(std::stod(stored), std::stod(expected));
    } else {
      EXPECT_EQ(stored, expected);
    }
  }
}

// Binds the last position first and checks what the statement holds for the positions before it.
TEST_F(SESSION_SUITE, ParametersAreCreatedOnDemandAndDateIsCutInTheCallersText) {
  const std::string t = CreateTable("ondemand", "(a integer, b varchar(10), d date)");
  TSqlStatement insert(*conn_);
  ASSERT_TRUE(SqlSucceeded(insert.Prepare("INSERT INTO " + t + " (a,b,d) VALUES (?,?,?)")));
  // A writable array, because a kDate binding with size 10 cuts the caller's own text to its first
  // 10 characters.
  char date[] = "2023-12-31 23:59:59";
  ASSERT_TRUE(SqlSucceeded(insert.BindParameter(2, kDate, 10, 0, date))) << insert.Message();
  EXPECT_STREQ(date, "2023-12-31");
  // Binding position 2 alone creates nodes for positions 0 and 1 as well, left unbound.
  ASSERT_EQ(insert.Params().size(), 3u);
  EXPECT_FALSE(insert.Params()[0].bound);
  EXPECT_FALSE(insert.Params()[1].bound);
  EXPECT_TRUE(insert.Params()[2].bound);
  // The length comes from the declared size 10, not from the 19 characters the text had.
  EXPECT_EQ(insert.Params()[2].bufferLength, 14);  // DATE: 10 + 4

  // Literal views here; the cutting only matters for date texts.
  ASSERT_TRUE(SqlSucceeded(insert.BindParameter(0, kInteger, 10, 0, std::string_view("5"))));
  ASSERT_TRUE(SqlSucceeded(insert.BindParameter(1, kVarChar, 10, 0, std::string_view("five"))));
  ASSERT_TRUE(SqlSucceeded(insert.Execute())) << insert.Message();
  // Nodes persist: binding position 1 again reuses it.
  ASSERT_TRUE(SqlSucceeded(insert.BindParameter(0, kInteger, 10, 0, std::string_view("6"))));
  // Rebinding reuses the nodes: the list stays at 3, as checked after Execute.
  ASSERT_TRUE(SqlSucceeded(insert.BindParameter(1, kVarChar, 10, 0, std::string_view("six"))));
  ASSERT_TRUE(SqlSucceeded(insert.Execute())) << insert.Message();
  EXPECT_EQ(insert.Params().size(), 3u);
  // Position 2 was never bound again, so the second row still carries the date from the first
  // binding.
  EXPECT_EQ(Scalar("SELECT b FROM " + t + " WHERE a=6 AND d='2023-12-31'"), "six");

  // A statement that was never prepared still refuses a long binary type, with the ODBC state for
  // an invalid SQL data type.
  TSqlStatement other(*conn_);
  std::string blob = "x";
  EXPECT_EQ(other.BindParameter(0, SQL_LONGVARBINARY, 10, 0, blob), SQL_ERROR);
  EXPECT_STREQ(other.SqlState(), "HY004");
}

// ---- readers ----------------------------------------------------------------------------------

TEST_F(SESSION_SUITE, ReadersByIndexAndByName) {
  // Upper-case names, which PostgreSQL folds to lower case; hence the case-blind comparisons of
  // the column names.
  const std::string t =
      CreateTable("readers", "(ID integer, NAME varchar(20), AMOUNT double precision, NOTE varchar(20))");
  Exec("INSERT INTO " + t + " (ID,NAME,AMOUNT,NOTE) VALUES (1,'first',2.5,NULL)");
  Exec("INSERT INTO " + t + " (ID,NAME,AMOUNT,NOTE) VALUES (2,'second',-1,'n')");

  TSqlStatement s(*conn_);
  ASSERT_TRUE(SqlSucceeded(s.ExecDirect("SELECT ID,NAME,AMOUNT,NOTE FROM " + t + " ORDER BY ID")));
  ASSERT_EQ(s.Columns().size(), 4u);
  EXPECT_STRCASEEQ(s.Columns()[0].name, "id");
  EXPECT_STRCASEEQ(s.Columns()[3].name, "note");
  EXPECT_EQ(s.ColumnIndex("Name"), 1);  // letter case ignored
  // An unknown name gives the column count, 4 here, one past the last valid index.
  EXPECT_EQ(s.ColumnIndex("missing"), 4);

  // Each column is read once, left to right, as ODBC drivers require.
  ASSERT_EQ(s.Fetch(), SQL_SUCCESS);
  // Prefilled so that each read has to overwrite it, also on null and on error.
  char buffer[64] = "junk";
  EXPECT_EQ(s.GetShort(0), 1);
  // The result is the text's length, 5, without the terminator.
  EXPECT_EQ(s.GetText(1, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "first");
  // Name lookups go through the same case-blind search as ColumnIndex.
  EXPECT_DOUBLE_EQ(s.GetDouble("AMOUNT"), 2.5);
  std::strcpy(buffer, "junk");
  EXPECT_EQ(s.GetText("note", buffer, sizeof buffer), SQL_NULL_DATA);  // null: -1, empty buffer
  EXPECT_STREQ(buffer, "");
  // A column the result does not have: the driver's invalid-column diagnostic and -4.
  std::strcpy(buffer, "junk");
  // The lookup gives 4, past the last column, and the driver then refuses that column.
  EXPECT_EQ(s.GetText("nosuchcolumn", buffer, sizeof buffer), SQL_NO_TOTAL);
  // SqlSucceeded on the statement reports its last result, here the failed read.
  EXPECT_FALSE(SqlSucceeded(s));
  EXPECT_STRNE(s.Message(), "");
  EXPECT_STREQ(buffer, "");

  // ORDER BY ID makes this the second row.
  ASSERT_EQ(s.Fetch(), SQL_SUCCESS);
  EXPECT_EQ(s.GetLong("id"), 2);
  std::string name = "old";
  // The std::string form replaces the old contents and returns the new length, 6.
  EXPECT_EQ(s.GetText("NAME", name), 6);
  EXPECT_EQ(name, "second");
  // The double column read as an integer: -1 stays -1.
  EXPECT_EQ(s.GetLong(2), -1);
  EXPECT_EQ(s.Fetch(), SQL_NO_DATA);
  // Closing the cursor still succeeds after the rows ran out.
  EXPECT_TRUE(SqlSucceeded(s.CloseCursor()));
}

// A row of nulls in three types shows how each reader turns a null into a plain value.
TEST_F(SESSION_SUITE, NullsReadAsEmptyAndZero) {
  const std::string t = CreateTable("nulls", "(a integer, b varchar(5), c double precision)");
  Exec("INSERT INTO " + t + " (a,b,c) VALUES (NULL,NULL,NULL)");
  TSqlStatement s(*conn_);
  ASSERT_TRUE(SqlSucceeded(s.ExecDirect("SELECT a,b,c FROM " + t)));
  ASSERT_EQ(s.Fetch(), SQL_SUCCESS);
  // A null integer reads as 0.
  EXPECT_EQ(s.GetLong(0), 0);
  std::string b = "x";
  // A null text reports SQL_NULL_DATA and leaves the string empty, not its old "x".
  EXPECT_EQ(s.GetText("b", b), SQL_NULL_DATA);
  EXPECT_EQ(b, "");
  // A null double reads as 0.0.
  EXPECT_EQ(s.GetDouble(2), 0.0);
}

// ---- diagnostics ------------------------------------------------------------------------------

TEST_F(SESSION_SUITE, BadStatementLeavesTheDriversDiagnostic) {
  TSqlStatement s(*conn_);
  // The table exists nowhere, so the driver rejects the statement itself.
  int32_t rc = s.ExecDirect("SELECT * FROM no_such_table_anywhere");
  EXPECT_EQ(rc, SQL_ERROR);
  EXPECT_FALSE(SqlSucceeded(s));
  // An ODBC SQLSTATE always has five characters.
  EXPECT_EQ(std::strlen(s.SqlState()), 5u);
  // The driver's own message reaches Message, so it names the missing table.
  EXPECT_NE(std::string(s.Message()).find("no_such_table_anywhere"), std::string::npos) << s.Message();
  // A failed execution leaves no column descriptions behind.
  EXPECT_TRUE(s.Columns().empty());

  // The same statement prepared fails at the latest when executed.
  TSqlStatement p(*conn_);
  // Whether Prepare already fails depends on the backend, so a failure at either step counts.
  bool failed = !SqlSucceeded(p.Prepare("SELECT TOP 1 x FROM no_such_table_anywhere"));
  if (!failed) failed = !SqlSucceeded(p.Execute());
  EXPECT_TRUE(failed);
  EXPECT_STRNE(p.Message(), "");

  // A statement after a good call carries no stale message.
  TSqlStatement good(*conn_);
  // A new statement starts with no message, and success adds none.
  EXPECT_TRUE(SqlSucceeded(good.ExecDirect("SELECT 1")));
  EXPECT_STREQ(good.Message(), "");
}

// A failed connect on a second connection object must not change the connection string the
// environment remembers.
TEST_F(SESSION_SUITE, FailedConnectKeepsWhatWasRemembered) {
  // The string the fixture connected with; work connections reuse it.
  const std::string remembered = env_->ConnectionString();
  ASSERT_FALSE(remembered.empty());
  TSqlConnection bad(*env_);
  // PostgreSQL on port 1 has no server; for SQLite, NoCreat stops the driver from creating a file
  // in a folder that does not exist.
  std::string wrong = IsPg() ? "Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=1;Database=x;Uid=x;Pwd=secret1"
                             : "Driver=SQLite3;Database=/nonexistent-dir/x.db;NoCreat=1";
  EXPECT_FALSE(SqlSucceeded(bad.ConnectDriver(wrong, 1)));
  EXPECT_TRUE(bad.Connected());  // marked connected whatever the result
  EXPECT_STRNE(bad.Message(), "");
  // The password in the wrong string must not come back in the diagnostic.
  EXPECT_EQ(std::string(bad.Message()).find("secret1"), std::string::npos);
  // The remembered string is still the fixture's, so the work connection below succeeds.
  EXPECT_EQ(env_->ConnectionString(), remembered);
  auto work = OpenWorkConnection(*env_, 1, "varotest");
  EXPECT_TRUE(SqlSucceeded(*work)) << work->Message();
}

// ---- statement log ----------------------------------------------------------------------------

// Runs the test body in a directory of its own so that SQLSPY.LOG lands there.
class SpyLogTest : public DbTest {
 protected:
  // Each spy test runs in its own temporary folder, with message boxes caught rather than shown.
  void SetUp() override {
    DbTest::SetUp();
    // A skipped backend has no database; the folder change is not needed.
    if (IsSkipped()) return;
    // mkdtemp overwrites the X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/varo-spy-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    spyDir_ = pattern;
    previous_ = std::filesystem::current_path();
    // The log is opened by a relative name, so changing the working directory decides where it is
    // written.
    std::filesystem::current_path(spyDir_);
    // Each box is recorded as caption|text|flags and answered OK, so nothing waits for a user.
    Hooks().messageBox = [this](std::string_view text, std::string_view caption, unsigned flags) {
      boxes_.push_back(std::string(caption) + "|" + std::string(text) + "|" + std::to_string(flags));
      return mb::kIdOk;
    };
  }
  void TearDown() override {
    // The spy flag and the UI hooks are process-wide; they are reset here so later tests neither
    // log nor record boxes.
    SqlSpyOn = false;
    ResetUiHooks();
    if (!spyDir_.empty()) {
      // Leaves the folder before deleting it; failures of the removal are ignored.
      std::filesystem::current_path(previous_);
      std::error_code ignored;
      std::filesystem::remove_all(spyDir_, ignored);
    }
    DbTest::TearDown();
  }
  // Reads the log from the current folder; with no log file the list is simply empty.
  static std::vector<std::string> LogLines() {
    std::ifstream in(kSqlSpyLogName);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // Drops a trailing carriage return, so the comparison holds for either line ending.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  // Empty when SetUp returned early, which tells TearDown there is nothing to undo.
  std::string spyDir_;
  // The working directory to go back to in TearDown.
  std::filesystem::path previous_;
  // Boxes recorded by the hook, in order of appearance.
  std::vector<std::string> boxes_;
};
using SPY_SUITE = SpyLogTest;

// The log gets one line per Prepare and per transaction step, and nothing for ExecDirect.
TEST_F(SPY_SUITE, OneLinePerPreparedStatementNoneForDirectExecution) {
  const std::string t = CreateTable("spy", "(id integer, name varchar(10))");
  SqlSpyOn = true;
  auto work = OpenWorkConnection(*env_, 1, "varotest");  // its database selection is not logged
  {
    TSqlStatement s(*work);
    // Logged when prepared, before any parameter is bound.
    ASSERT_TRUE(SqlSucceeded(s.Prepare("INSERT INTO " + t + " (id,name) VALUES (?,?)")));
    s.BindParameter(0, kInteger, 10, 0, std::string_view("1"));
    s.BindParameter(1, kVarChar, 10, 0, std::string_view("a"));
    ASSERT_TRUE(SqlSucceeded(s.Execute())) << s.Message();
  }
  {
    TSqlStatement s(*work);
    // Run directly: no log line expected.
    ASSERT_TRUE(SqlSucceeded(s.ExecDirect("SELECT COUNT(*) FROM " + t)));
  }
  {
    TSqlStatement s(*work);
    // Only prepared, never executed, and still logged.
    ASSERT_TRUE(SqlSucceeded(s.Prepare("SELECT TOP 1 id FROM " + t + " WHERE id=? FOR UPDATE OF id")));
  }
  ASSERT_TRUE(SqlSucceeded(work->StartTransaction()));
  ASSERT_TRUE(SqlSucceeded(work->Commit()));
  ASSERT_TRUE(SqlSucceeded(work->StartTransaction()));
  ASSERT_TRUE(SqlSucceeded(work->Rollback()));
  // Switched off before the last Prepare, which must therefore be missing from the log.
  SqlSpyOn = false;
  {
    TSqlStatement s(*work);
    ASSERT_TRUE(SqlSucceeded(s.Prepare("SELECT id FROM " + t)));  // log off: not written
  }
  const std::vector<std::string> expected = {"Preparing: INSERT INTO " + t + " (id,name) VALUES (?,?)",
                                             // The log keeps the text the system built, not the dialect's.
                                             "Preparing: SELECT TOP 1 id FROM " + t + " WHERE id=? FOR UPDATE OF id",
                                             "Start transaction", "Commit", "Start transaction", "Rollback"};
  // Six lines: two prepares, then two transactions of two steps each.
  EXPECT_EQ(LogLines(), expected);
  // A writable log never shows a box.
  EXPECT_TRUE(boxes_.empty());
}

// Each failed attempt to write the log shows one box, and the work itself goes on.
TEST_F(SPY_SUITE, UnwritableLogShowsTheBoxAndTheStatementStillRuns) {
  // A directory in the file's place cannot be opened for appending, even by root.
  std::filesystem::create_directory(kSqlSpyLogName);
  // Logging is switched on only once the log's place is blocked.
  SqlSpyOn = true;
  TSqlStatement s(*conn_);
  EXPECT_TRUE(SqlSucceeded(s.Prepare("SELECT 1")));
  EXPECT_TRUE(SqlSucceeded(s.Execute()));
  ASSERT_EQ(s.Fetch(), SQL_SUCCESS);
  EXPECT_EQ(s.GetLong(0), 1);
  EXPECT_TRUE(SqlSucceeded(conn_->StartTransaction()));
  EXPECT_TRUE(SqlSucceeded(conn_->Commit()));
  // Three boxes: one each for Prepare, StartTransaction and Commit; Execute writes no log line, as
  // the previous test shows.
  const std::string box = "DEZEVO Spy|Could not SQLSPY.LOG file|" + std::to_string(mb::kIconStop);
  EXPECT_EQ(boxes_, std::vector<std::string>(3, box));
}

// ---- dialect ----------------------------------------------------------------------------------

TEST_F(SESSION_SUITE, RecordEngineStatementsRunInSqlServerForm) {
  // Statements in SQL Server form (TOP, FOR UPDATE OF, locked sequence reads) have to run on both
  // backends through the dialect rewrites.
  const std::string t = CreateTable("orders", "(CUSTNO integer, ORDERNO integer, AMOUNT numeric(10,2))");
  // A sequence-number table: one row per table name holding its next id.
  const std::string seq = CreateTable("seqnum", "(TABLENAME varchar(30), NEXTID integer)");
  Exec("INSERT INTO " + t + " (CUSTNO,ORDERNO,AMOUNT) VALUES (1,1,10.5)");
  Exec("INSERT INTO " + t + " (CUSTNO,ORDERNO,AMOUNT) VALUES (1,2,4.5)");
  Exec("INSERT INTO " + t + " (CUSTNO,ORDERNO,AMOUNT) VALUES (2,1,1)");
  Exec("INSERT INTO " + seq + " (TABLENAME,NEXTID) VALUES ('ORDERS',7)");

  // The rewrites are exercised on a work connection, inside a transaction.
  auto work = OpenWorkConnection(*env_, 1, "varotest");
  ASSERT_TRUE(SqlSucceeded(work->StartTransaction())) << work->Message();
  {
    // The first related record in a given order, locked for the transaction.
    TSqlStatement s(*work);
    // Customer 1 has orders 1 and 2; DESC puts 2 first, and the second Fetch finding no row shows
    // TOP 1 kept just one.
    ASSERT_TRUE(SqlSucceeded(s.Prepare("SELECT TOP 1 CUSTNO,ORDERNO,AMOUNT FROM " + t +
                                       " WHERE CUSTNO=? ORDER BY ORDERNO DESC FOR UPDATE OF AMOUNT")))
        << s.Message();
    s.BindParameter(0, kInteger, 10, 0, std::string_view("1"));
    ASSERT_TRUE(SqlSucceeded(s.Execute())) << s.Message();
    ASSERT_EQ(s.Fetch(), SQL_SUCCESS);
    EXPECT_EQ(s.GetLong("ORDERNO"), 2);
    EXPECT_EQ(s.Fetch(), SQL_NO_DATA);
    s.CloseCursor();
  }
  {
    // Reads by key with the lock clause on several columns.
    TSqlStatement s(*work);
    // The lock clause names two columns here.
    ASSERT_TRUE(SqlSucceeded(
        s.Prepare("SELECT CUSTNO,ORDERNO FROM " + t + " WHERE CUSTNO=? AND ORDERNO=? FOR UPDATE OF CUSTNO,ORDERNO")));
    s.BindParameter(0, kInteger, 10, 0, std::string_view("2"));
    s.BindParameter(1, kInteger, 10, 0, std::string_view("1"));
    ASSERT_TRUE(SqlSucceeded(s.Execute())) << s.Message();
    EXPECT_EQ(s.Fetch(), SQL_SUCCESS);
    s.CloseCursor();
  }
  {
    // An aggregate cannot be locked; the clause goes.
    TSqlStatement s(*work);
    // Customer 1's amounts 10.5 + 4.5 give 15.
    ASSERT_TRUE(
        SqlSucceeded(s.ExecDirect("SELECT TOP 1 SUM(AMOUNT) FROM " + t + " WHERE CUSTNO=1 FOR UPDATE OF AMOUNT")))
        << s.Message();
    ASSERT_EQ(s.Fetch(), SQL_SUCCESS);
    EXPECT_DOUBLE_EQ(s.GetDouble(0), 15.0);
    s.CloseCursor();
  }
  {
    TSqlStatement s(*work);
    // The sequence row read with a lock, as a unit of work does before handing out an id.
    ASSERT_TRUE(
        SqlSucceeded(s.ExecDirect("SELECT NEXTID FROM " + seq + " WHERE TABLENAME='ORDERS' FOR UPDATE OF NEXTID")))
        << s.Message();
    ASSERT_EQ(s.Fetch(), SQL_SUCCESS);
    EXPECT_EQ(s.GetLong("NEXTID"), 7);
    s.CloseCursor();
  }
  // Ends the transaction and releases the locks.
  EXPECT_TRUE(SqlSucceeded(work->Commit())) << work->Message();
}

// ---- database commands ------------------------------------------------------------------------

TEST_F(SESSION_SUITE, UseMasterAndCreateDatabase) {
  // The database commands use master and create database are answered without a real server-side
  // database.
  std::unique_ptr<TSqlConnection> fresh;
  std::string schema;
  std::string database = "varotest";
  // On PostgreSQL a fresh schema stands in for a missing database.
  if (IsPg()) {
    // An empty schema first in the search path plays the part of an empty database.
    schema = "varo_empty_" + std::to_string(getpid());
    Exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    Exec("CREATE SCHEMA " + schema);
    // The current database's name, which USE has to accept once the schema holds a table.
    database = Scalar("SELECT current_database()");
    fresh = std::make_unique<TSqlConnection>(*env_);
    // ConnSettings runs the SET at connect, so the empty schema is searched first.
    ASSERT_TRUE(SqlSucceeded(fresh->ConnectDriver(connectionString_ + ";ConnSettings=SET search_path TO " + schema, 1)))
        << fresh->Message();
  } else {
    fresh = std::make_unique<TSqlConnection>(*env_);
    // On SQLite the fresh connection opens the test file itself.
    ASSERT_TRUE(SqlSucceeded(fresh->ConnectDriver(connectionString_, 1)));
  }
  TSqlStatement s(*fresh);
  // use master succeeds on either backend.
  EXPECT_TRUE(SqlSucceeded(s.ExecDirect("use master")));
  // 3D000 is the standard state for an invalid catalog name, and the message names the database.
  EXPECT_EQ(s.ExecDirect("USE " + database), SQL_ERROR);  // no schema yet
  EXPECT_STREQ(s.SqlState(), "3D000");
  EXPECT_NE(std::string(s.Message()).find(database), std::string::npos);
  // Succeeds while the database is still missing.
  EXPECT_TRUE(SqlSucceeded(s.ExecDirect("create database " + database))) << s.Message();
  // Closed so the same statement can run the next command.
  s.CloseCursor();
  if (IsPg()) {
    // PostgreSQL had nothing to create: the database becomes usable with its first table.
    TSqlStatement c(*fresh);
    // The first table makes the empty schema count as a database.
    EXPECT_TRUE(SqlSucceeded(c.ExecDirect("CREATE TABLE first_table (a integer)"))) << c.Message();
  }
  // Now that it exists, USE succeeds.
  EXPECT_TRUE(SqlSucceeded(s.ExecDirect("use " + database))) << s.Message();
  // A second create gives 42P04, the standard state for a duplicate database.
  EXPECT_EQ(s.ExecDirect("create database " + database), SQL_ERROR);
  EXPECT_STREQ(s.SqlState(), "42P04");
  // Prepared, the command is answered at execution.
  TSqlStatement p(*fresh);
  // Prepare alone accepts the command; it is answered only at Execute.
  EXPECT_TRUE(SqlSucceeded(p.Prepare("USE " + database)));
  EXPECT_TRUE(SqlSucceeded(p.Execute())) << p.Message();
  if (IsPg()) Exec("DROP SCHEMA " + schema + " CASCADE");
}

// ---- transactions -----------------------------------------------------------------------------

TEST_F(SESSION_SUITE, TransactionsCommitAndRollBack) {
  // Transactions on a work connection, and the return to auto-commit after one ends.
  const std::string t = CreateTable("tx", "(a integer)");
  // Work connection from the pool, kept separate from the fixture's connection.
  auto work = OpenWorkConnection(*env_, 1, "varotest");
  ASSERT_TRUE(SqlSucceeded(work->StartTransaction()));
  {
    TSqlStatement s(*work);
    ASSERT_TRUE(SqlSucceeded(s.ExecDirect("INSERT INTO " + t + " (a) VALUES (1)")));
  }
  // Scalar reads through the fixture's connection, so it sees committed rows only: the rolled-back
  // insert leaves 0.
  ASSERT_TRUE(SqlSucceeded(work->Rollback()));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), "0");

  ASSERT_TRUE(SqlSucceeded(work->StartTransaction()));
  {
    TSqlStatement s(*work);
    ASSERT_TRUE(SqlSucceeded(s.ExecDirect("INSERT INTO " + t + " (a) VALUES (2)")));
  }
  ASSERT_TRUE(SqlSucceeded(work->Commit()));
  // The committed row 2 is the only one.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), "1");
  // After the commit each statement commits by itself again.
  {
    TSqlStatement s(*work);
    // No transaction is open any more, so this insert commits at once and the count becomes 2.
    ASSERT_TRUE(SqlSucceeded(s.ExecDirect("INSERT INTO " + t + " (a) VALUES (3)")));
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), "2");
}

// ---- work connections -------------------------------------------------------------------------

TEST_F(SESSION_SUITE, WorkConnectionsComeFromThePool) {
  // Work connections come from the environment's pool and go back to it when released.
  const std::string t = CreateTable("work", "(a integer)");
  ConnectionPool& pool = env_->Pool();
  // Each test starts with no idle connection.
  EXPECT_EQ(pool.IdleCount(), 0u);
  {
    auto first = OpenWorkConnection(*env_, 1, "varotest");
    ASSERT_TRUE(SqlSucceeded(*first)) << first->Message();
    EXPECT_FALSE(first->Reused());
    // The dialect follows the backend of the connection string.
    EXPECT_EQ(first->GetDialect(), IsPg() ? Dialect::PostgreSQL : Dialect::SQLite);
    // A second operation running at the same time gets a connection of its own.
    auto second = OpenWorkConnection(*env_, 1, "varotest");
    // The first connection is still held, so the second is a new one as well.
    EXPECT_FALSE(second->Reused());
    TSqlStatement s(*first);
    ASSERT_TRUE(SqlSucceeded(s.ExecDirect("INSERT INTO " + t + " (a) VALUES (1)")));
  }
  // Both connections went back at the end of the block: 2 idle.
  EXPECT_EQ(pool.IdleCount(), 2u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), "1");  // committed by itself
  {
    auto again = OpenWorkConnection(*env_, 1, "varotest");
    // Reuse takes one of the two idle connections, leaving 1.
    EXPECT_TRUE(again->Reused());
    EXPECT_TRUE(again->Connected());
    EXPECT_EQ(pool.IdleCount(), 1u);
    TSqlStatement s(*again);
    ASSERT_TRUE(SqlSucceeded(s.ExecDirect("SELECT COUNT(*) FROM " + t))) << s.Message();
    ASSERT_EQ(s.Fetch(), SQL_SUCCESS);
    EXPECT_EQ(s.GetLong(0), 1);
  }
  // Without reconnect nothing is connected, and nothing comes from the pool.
  auto bare = OpenWorkConnection(*env_, 0, "");
  // Reconnect 0 neither connects nor takes from the pool.
  EXPECT_FALSE(bare->Connected());
  EXPECT_FALSE(bare->Reused());
  // A fresh environment has nothing remembered: no connect at all.
  TSqlEnvironment empty;
  // A fresh environment remembers no connection string, so there is nothing to connect with.
  auto none = OpenWorkConnection(empty, 1, "varotest");
  EXPECT_FALSE(none->Connected());
  TSqlStatement s(*none);
  // A statement on a connection that never connected fails.
  EXPECT_FALSE(SqlSucceeded(s.ExecDirect("SELECT 1")));
}

// A connection given back with an open transaction is rolled back and reset to auto-commit before
// reuse.
TEST_F(SESSION_SUITE, PooledConnectionLeftInsideATransactionIsRolledBack) {
  const std::string t = CreateTable("leftopen", "(a integer)");
  {
    auto work = OpenWorkConnection(*env_, 1, "varotest");
    ASSERT_TRUE(SqlSucceeded(work->StartTransaction()));
    TSqlStatement s(*work);
    ASSERT_TRUE(SqlSucceeded(s.ExecDirect("INSERT INTO " + t + " (a) VALUES (1)")));
    // Given back without commit or rollback.
  }
  // It is still pooled, not dropped.
  ASSERT_EQ(env_->Pool().IdleCount(), 1u);
  // The insert of the unfinished transaction is gone.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), "0");
  {
    auto reused = OpenWorkConnection(*env_, 1, "varotest");
    // Reused is the same pooled connection, not a new one.
    ASSERT_TRUE(reused->Reused());
    TSqlStatement s(*reused);
    ASSERT_TRUE(SqlSucceeded(s.ExecDirect("INSERT INTO " + t + " (a) VALUES (2)"))) << s.Message();
    // Auto-commit is back: another connection sees the row at once, and no lock is held.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), "1");
    // Runs on the fixture's connection; it could not finish if the reused connection still held a
    // lock.
    Exec("INSERT INTO " + t + " (a) VALUES (3)");
  }
  // Rows 2 and 3 add up to 5; row 1 is gone.
  EXPECT_EQ(Scalar("SELECT SUM(a) FROM " + t), "5");
}

// A connection whose server session died is dropped rather than pooled again.
TEST_F(SESSION_SUITE, BrokenConnectionIsNeverHandedOutAgain) {
  // SQLite has no separate session to end.
  if (!IsPg()) GTEST_SKIP() << "needs a server whose session can be ended from outside";
  // The reuse count is compared at the end against this snapshot.
  const ConnectionPool::Stats before = env_->Pool().GetStats();
  {
    auto work = OpenWorkConnection(*env_, 1, "varotest");
    std::string pid;
    {
      TSqlStatement s(*work);
      // The server process id of the work connection's session, used to end it.
      ASSERT_TRUE(SqlSucceeded(s.ExecDirect("SELECT pg_backend_pid()")));
      ASSERT_EQ(s.Fetch(), SQL_SUCCESS);
      pid = std::to_string(s.GetLong(0));
    }
    // Ended from the fixture's connection; the expected "1" is the text form of the returned true.
    EXPECT_EQ(Scalar("SELECT pg_terminate_backend(" + pid + ")"), "1");
    // Leaves the server 100 ms to end the session before it is used again.
    usleep(100 * 1000);
    TSqlStatement s(*work);
    EXPECT_FALSE(SqlSucceeded(s.ExecDirect("SELECT 1")));
    // The failed statement marks the connection broken.
    EXPECT_TRUE(work->Broken()) << s.SqlState() << " " << s.Message();
  }
  // On release the broken connection was not returned to the pool.
  EXPECT_EQ(env_->Pool().IdleCount(), 0u);
  auto next = OpenWorkConnection(*env_, 1, "varotest");
  // No idle connection is left, so the next one is new, and the reuse count stays as before.
  EXPECT_FALSE(next->Reused());
  TSqlStatement s(*next);
  EXPECT_TRUE(SqlSucceeded(s.ExecDirect("SELECT 1"))) << s.Message();
  EXPECT_EQ(env_->Pool().GetStats().reused, before.reused);
}

// An idle pooled connection whose session the server ended is found by the check before reuse and
// replaced.
TEST_F(SESSION_SUITE, IdleConnectionEndedByTheServerIsReplaced) {
  if (!IsPg()) GTEST_SKIP() << "needs a server whose session can be ended from outside";
  std::string pid;
  {
    auto work = OpenWorkConnection(*env_, 1, "varotest");
    TSqlStatement s(*work);
    ASSERT_TRUE(SqlSucceeded(s.ExecDirect("SELECT pg_backend_pid()")));
    ASSERT_EQ(s.Fetch(), SQL_SUCCESS);
    pid = std::to_string(s.GetLong(0));
  }
  // The connection is idle now, its session still alive.
  ASSERT_EQ(env_->Pool().IdleCount(), 1u);
  EXPECT_EQ(Scalar("SELECT pg_terminate_backend(" + pid + ")"), "1");
  usleep(100 * 1000);
  // Links idle for a while are checked before reuse; here "a while" is no time at all.
  env_->Pool().SetCheckAfter(std::chrono::milliseconds(0));
  auto next = OpenWorkConnection(*env_, 1, "varotest");
  // The check finds the dead session and counts once; a new connection takes its place.
  EXPECT_FALSE(next->Reused());
  EXPECT_EQ(env_->Pool().GetStats().checked, 1u);
  TSqlStatement s(*next);
  // The replacement connection works.
  EXPECT_TRUE(SqlSucceeded(s.ExecDirect("SELECT 1"))) << s.Message();
}

}  // namespace
}  // namespace varo::testing
