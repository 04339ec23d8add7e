// Statements kept prepared with a pooled PostgreSQL link: a text run again on a link is prepared
// there once and found again by the next unit of work; a kept statement whose table changed type
// is prepared afresh instead of failing; statements kept inside a transaction outlive a failed one
// and the rollback; queries of many rows are never kept. Built with the session tests (SQLite keeps
// nothing and skips).
#include "db/statement_cache.h"

#include <gtest/gtest.h>

#include "db_backend.h"
#include "values/sql_type.h"

namespace varo::testing {
namespace {

#define VARO_CAT2(a, b) a##b
#define VARO_CAT(a, b) VARO_CAT2(a, b)
#define CACHE_SUITE VARO_CAT(VARO_TEST_SUITE_PREFIX, StatementCache)
using CACHE_SUITE = DbTest;

// Runs `text` on a work connection with `id` bound; the first column of the row, or "<...>".
std::string ReadOne(TSqlEnvironment& env, const std::string& text, int id,
                    TSqlStatement::Rows rows = TSqlStatement::Rows::AtMostOne) {
  auto connection = OpenWorkConnection(env, 1, "");
  TSqlStatement s(*connection);
  if (!SqlSucceeded(s.Prepare(text, rows))) return std::string("<prepare: ") + s.Message() + ">";
  s.BindParameter(0, sqltype::kInteger, 10, 0, std::string_view(std::to_string(id)));
  if (!SqlSucceeded(s.Execute())) return std::string("<execute: ") + s.Message() + ">";
  std::string value = "<no row>";
  if (SqlSucceeded(s.Fetch()) && !SqlSucceeded(s.ReadText(0, value)))
    value = std::string("<read: ") + s.Message() + ">";
  s.CloseCursor();
  return value;
}

size_t KeptOnTheLink(TSqlEnvironment& env) {
  auto connection = OpenWorkConnection(env, 1, "");
  return connection->Statements() ? connection->Statements()->PreparedCount() : 0;
}

TEST_F(CACHE_SUITE, ARepeatedTextStaysPreparedOnItsLink) {
  if (ThisBackend() != Backend::PostgreSQL) GTEST_SKIP() << "only PostgreSQL links keep statements";
  const std::string t = CreateTable("kept", "(id integer primary key, name varchar(10))");
  Exec("INSERT INTO " + t + " VALUES (1, 'one')");
  Exec("INSERT INTO " + t + " VALUES (2, 'two')");
  const std::string text = "SELECT name FROM " + t + " WHERE id=?";

  EXPECT_EQ(ReadOne(*env_, text, 1), "one");
  EXPECT_EQ(KeptOnTheLink(*env_), 0u) << "a text seen once runs directly";
  EXPECT_EQ(ReadOne(*env_, text, 2), "two");
  EXPECT_EQ(KeptOnTheLink(*env_), 1u) << "seen again: prepared and kept";
  EXPECT_EQ(ReadOne(*env_, text, 1), "one") << "the kept statement with new parameters";
  EXPECT_EQ(KeptOnTheLink(*env_), 1u);

  // The column changes type: the server refuses the kept plan, the statement is prepared again.
  Exec("ALTER TABLE " + t + " ALTER COLUMN name TYPE text");
  EXPECT_EQ(ReadOne(*env_, text, 2), "two");
  EXPECT_EQ(ReadOne(*env_, text, 2), "two");

  // A query of many rows is never kept (a list reads it through its cursor).
  const std::string many = "SELECT name FROM " + t + " WHERE id>=? ORDER BY id";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadOne(*env_, many, 1, TSqlStatement::Rows::Any), "one");
  EXPECT_EQ(KeptOnTheLink(*env_), 1u);
}

// Runs the INSERT of `id` into `table` as a prepared statement on `connection`.
int32_t InsertId(TSqlConnection& connection, const std::string& table, int id) {
  TSqlStatement s(connection);
  if (!SqlSucceeded(s.Prepare("INSERT INTO " + table + " (id) VALUES (?)"))) return s.ReturnCode();
  s.BindParameter(0, sqltype::kInteger, 10, 0, std::string_view(std::to_string(id)));
  return s.Execute();
}

TEST_F(CACHE_SUITE, StatementsKeptInATransactionOutliveAFailureAndTheRollback) {
  if (ThisBackend() != Backend::PostgreSQL) GTEST_SKIP() << "only PostgreSQL links keep statements";
  const std::string t = CreateTable("tx", "(id integer primary key)");
  {
    auto connection = OpenWorkConnection(*env_, 1, "");
    ASSERT_TRUE(SqlSucceeded(connection->StartTransaction()));
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(SqlSucceeded(InsertId(*connection, t, i)));
    EXPECT_FALSE(SqlSucceeded(InsertId(*connection, t, 2))) << "a duplicate key";
    ASSERT_TRUE(SqlSucceeded(InsertId(*connection, t, 4))) << "the failed statement was undone alone";
    ASSERT_TRUE(SqlSucceeded(connection->Rollback()));
  }
  EXPECT_EQ(KeptOnTheLink(*env_), 1u) << "the insert, kept inside the transaction";
  {
    auto connection = OpenWorkConnection(*env_, 1, "");
    EXPECT_TRUE(SqlSucceeded(InsertId(*connection, t, 7))) << "the kept statement after the rollback";
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), "1");
}

// The import's connection: its own savepoint per line undoes a failed one; the driver adds none
// per statement (a failure leaves the transaction aborted until the caller's rollback to its
// savepoint), even when the connection string asks for statement-level rollback itself.
TEST_F(CACHE_SUITE, ASavepointingConnectionLeavesTheUndoingToItsCaller) {
  if (ThisBackend() != Backend::PostgreSQL) GTEST_SKIP() << "the switch is psqlODBC's";
  const std::string t = CreateTable("sp", "(id integer primary key)");
  ASSERT_FALSE(env_->ConnectionString().empty());
  TSqlEnvironment env;
  env.RememberConnectionString(env_->ConnectionString() + ";Protocol=7.4-2", env_->Options());
  auto connection = OpenSavepointingConnection(env, "");
  ASSERT_TRUE(SqlSucceeded(*connection)) << connection->Message();
  auto exec = [&](const std::string& text) {
    TSqlStatement s(*connection);
    return s.ExecDirect(text);
  };
  // No savepoint of the driver's: a failure leaves the transaction aborted.
  ASSERT_TRUE(SqlSucceeded(connection->StartTransaction()));
  ASSERT_TRUE(SqlSucceeded(InsertId(*connection, t, 1)));
  EXPECT_FALSE(SqlSucceeded(InsertId(*connection, t, 1)));
  EXPECT_FALSE(SqlSucceeded(exec("SELECT 1"))) << "the driver undid the failed statement itself";
  ASSERT_TRUE(SqlSucceeded(connection->Rollback()));
  // The caller's savepoint per unit undoes a failed one; the others commit.
  ASSERT_TRUE(SqlSucceeded(connection->StartTransaction()));
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(SqlSucceeded(exec("SAVEPOINT line")));
    const bool stored = SqlSucceeded(InsertId(*connection, t, i == 2 ? 1 : i));
    EXPECT_EQ(stored, i != 2);
    if (!stored) { ASSERT_TRUE(SqlSucceeded(exec("ROLLBACK TO SAVEPOINT line"))); }
    ASSERT_TRUE(SqlSucceeded(exec("RELEASE SAVEPOINT line")));
  }
  ASSERT_TRUE(SqlSucceeded(connection->Commit())) << connection->Message();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), "2");
}

}  // namespace
}  // namespace varo::testing
