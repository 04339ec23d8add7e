// Statements kept compiled with a pooled SQLite link: a text run again on a link is compiled there
// once and found again by the next unit of work, with new parameters and after the table changed;
// a kept statement never holds the database (another program can still write and commit, however
// the statements' runs and closes interleaved); and the link still closes with statements kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "db/statement_cache.h"
#include "db_backend.h"
#include "values/sql_type.h"

namespace varo::testing {
namespace {

// Runs `text` on `s` with `id` bound and leaves its cursor open; the first column of its first
// row, or "<...>".
std::string ReadOne(TSqlStatement& s, const std::string& text, int id) {
  if (!SqlSucceeded(s.Prepare(text, TSqlStatement::Rows::AtMostOne)))
    return std::string("<prepare: ") + s.Message() + ">";
  s.BindParameter(0, sqltype::kInteger, 10, 0, std::string_view(std::to_string(id)));
  if (!SqlSucceeded(s.Execute())) return std::string("<execute: ") + s.Message() + ">";
  std::string value = "<no row>";
  if (SqlSucceeded(s.Fetch()) && !SqlSucceeded(s.ReadText(0, value)))
    value = std::string("<read: ") + s.Message() + ">";
  return value;
}

class SqliteKeptStatements : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (ThisBackend() != Backend::SQLite) GTEST_SKIP() << "SQLite's own";
  }
  size_t Kept() {
    auto connection = OpenWorkConnection(*env_, 1, "");
    return connection->Statements() ? connection->Statements()->PreparedCount() : 0;
  }
  // Another program's write: its own connection takes the write lock, inserts and commits.
  std::string OtherWriterCommits(const std::string& table, int id) {
    TSqlConnection other(*env_);
    if (!SqlSucceeded(other.ConnectDriver(env_->ConnectionString(), 1))) return other.Message();
    TSqlStatement s(other);
    if (!SqlSucceeded(s.ExecDirect("BEGIN IMMEDIATE"))) return std::string("begin: ") + s.Message();
    if (!SqlSucceeded(s.ExecDirect("INSERT INTO " + table + " (id, name) VALUES (" + std::to_string(id) + ", 'x')")))
      return std::string("insert: ") + s.Message();
    if (!SqlSucceeded(s.ExecDirect("COMMIT"))) {
      std::string problem = std::string("commit: ") + s.Message();
      (void)s.ExecDirect("ROLLBACK");  // the failed commit is the answer
      return problem;
    }
    return "committed";
  }
  // A unit of work's write on a pooled link: a transaction with a read and an insert.
  std::string WriteInATransaction(const std::string& table, int id) {
    auto connection = OpenWorkConnection(*env_, 1, "");
    if (!SqlSucceeded(connection->StartTransaction())) return std::string("start: ") + connection->Message();
    TSqlStatement read(*connection), insert(*connection);
    const std::string seen = ReadOne(read, "SELECT COUNT(*) FROM " + table + " WHERE id<>?", id);
    if (!SqlSucceeded(insert.Prepare("INSERT INTO " + table + " (id, name) VALUES (?, 'w')"))) return insert.Message();
    insert.BindParameter(0, sqltype::kInteger, 10, 0, std::string_view(std::to_string(id)));
    if (!SqlSucceeded(insert.Execute())) return std::string("insert after reading ") + seen + ": " + insert.Message();
    if (!SqlSucceeded(connection->Commit())) return std::string("commit: ") + connection->Message();
    return "committed";
  }
};

// A unit of work's read on a pooled link, its cursor closed.
std::string ReadOne(TSqlEnvironment& env, const std::string& text, int id) {
  auto connection = OpenWorkConnection(env, 1, "");
  TSqlStatement s(*connection);
  std::string value = ReadOne(s, text, id);
  s.CloseCursor();
  return value;
}

TEST_F(SqliteKeptStatements, ARepeatedTextIsCompiledOnceAndFollowsTheTable) {
  const std::string t = CreateTable("kept", "(id integer primary key, name varchar(10))");
  Exec("INSERT INTO " + t + " VALUES (1, 'one')");
  Exec("INSERT INTO " + t + " VALUES (2, 'two')");
  const std::string text = "SELECT name FROM " + t + " WHERE id=?";
  EXPECT_EQ(ReadOne(*env_, text, 1), "one");
  EXPECT_EQ(Kept(), 1u);
  EXPECT_EQ(ReadOne(*env_, text, 2), "two") << "the kept statement with new parameters";
  EXPECT_EQ(ReadOne(*env_, text, 3), "<no row>");
  EXPECT_EQ(Kept(), 1u);

  // The table changes under the kept statement (on another connection): it reads the new table.
  Exec("ALTER TABLE " + t + " ADD COLUMN extra varchar(5)");
  EXPECT_EQ(ReadOne(*env_, text, 2), "two");
  Exec("DROP TABLE " + t);
  Exec("CREATE TABLE " + t + " (name varchar(10), id integer primary key)");
  Exec("INSERT INTO " + t + " VALUES ('deux', 2)");
  EXPECT_EQ(ReadOne(*env_, text, 2), "deux");

  // A query of many rows is never kept.
  const std::string many = "SELECT name FROM " + t + " WHERE id>=? ORDER BY id";
  {
    auto connection = OpenWorkConnection(*env_, 1, "");
    TSqlStatement s(*connection);
    ASSERT_TRUE(SqlSucceeded(s.Prepare(many)));
  }
  EXPECT_EQ(Kept(), 1u);
}

// Reads left open while other statements ran, closed in every order, and inserts that failed: once
// the unit of work is over, another connection writes and commits, and the next unit of work on the
// same link sees that write and writes itself (a query left open would keep the link's view of the
// database from before it, so that its next write is refused as "database is locked").
TEST_F(SqliteKeptStatements, AKeptStatementNeverHoldsTheDatabase) {
  const std::string t = CreateTable("locks", "(id integer primary key, name varchar(10))");
  Exec("INSERT INTO " + t + " VALUES (1, 'one')");
  Exec("INSERT INTO " + t + " VALUES (2, 'two')");
  const std::string byId = "SELECT name FROM " + t + " WHERE id=?";
  const std::string count = "SELECT COUNT(*) FROM " + t + " WHERE id<>?";
  const std::string insert = "INSERT INTO " + t + " (id, name) VALUES (?, 'n')";
  int next = 100;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      auto connection = OpenWorkConnection(*env_, 1, "");
      TSqlStatement a(*connection), b(*connection), c(*connection);
      EXPECT_EQ(ReadOne(a, byId, 1), "one");
      EXPECT_EQ(ReadOne(b, count, 1), std::to_string(1 + next - 100));  // while a's row is open
      ASSERT_TRUE(SqlSucceeded(c.Prepare(insert)));
      c.BindParameter(0, sqltype::kInteger, 10, 0, std::string_view("1"));
      EXPECT_FALSE(SqlSucceeded(c.Execute())) << "a duplicate key";
      if (round == 1) a.CloseCursor();  // closed after others ran
      if (round == 2) {
        b.CloseCursor();
        a.CloseCursor();
      }
    }
    EXPECT_EQ(OtherWriterCommits(t, next++), "committed");
    EXPECT_EQ(ReadOne(*env_, count, 0), std::to_string(2 + next - 100)) << "the other program's row";
    EXPECT_EQ(WriteInATransaction(t, 1000 + round), "committed");
    ++next;
    EXPECT_GE(Kept(), 2u);
  }
  {
    // Statements taken from the cache, left open the same way.
    auto connection = OpenWorkConnection(*env_, 1, "");
    TSqlStatement a(*connection), b(*connection);
    EXPECT_EQ(ReadOne(a, byId, 2), "two");
    EXPECT_EQ(ReadOne(b, count, 2), std::to_string(1 + next - 100));
  }
  EXPECT_EQ(WriteInATransaction(t, 2000), "committed");
  ++next;
  EXPECT_EQ(OtherWriterCommits(t, next++), "committed");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), std::to_string(2 + next - 100));
}

// The driver refuses to close a database that still has compiled statements: a link closed with
// statements kept, or dropped from the pool with them, lets its files go (the open files of this
// process in the database's folder are back to what a link that kept nothing leaves).
size_t OpenFilesUnder(const std::string& folder) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.rfind(folder, 0) == 0) ++n;
  }
  return n;
}

TEST_F(SqliteKeptStatements, ALinkWithKeptStatementsStillCloses) {
  const std::string t = CreateTable("close", "(id integer primary key, name varchar(10))");
  Exec("INSERT INTO " + t + " VALUES (1, 'one')");
  const std::string text = "SELECT name FROM " + t + " WHERE id=?";
  {
    // SQLite keeps the descriptor of a file closed while another connection of the process holds
    // it, for its next open: a link that kept nothing, closed first, sets the level.
    auto plain = OpenWorkConnection(*env_, 1, "");
    ASSERT_TRUE(SqlSucceeded(plain->Disconnect()));
  }
  const size_t before = OpenFilesUnder(directory_);
  {
    auto connection = OpenWorkConnection(*env_, 1, "");
    {
      TSqlStatement s(*connection);
      EXPECT_EQ(ReadOne(s, text, 1), "one");
      s.CloseCursor();
    }
    ASSERT_EQ(connection->Statements()->PreparedCount(), 1u);
    EXPECT_GT(OpenFilesUnder(directory_), before);
    EXPECT_TRUE(SqlSucceeded(connection->Disconnect())) << connection->Message();
  }
  EXPECT_EQ(OpenFilesUnder(directory_), before) << "closed by Disconnect";

  // A pooled link with a statement kept, closed as the pool is emptied.
  EXPECT_EQ(ReadOne(*env_, text, 1), "one");
  EXPECT_EQ(Kept(), 1u);
  EXPECT_GT(OpenFilesUnder(directory_), before);
  env_->Pool().Clear();
  EXPECT_EQ(OpenFilesUnder(directory_), before) << "closed by the pool";
}

}  // namespace
}  // namespace varo::testing
