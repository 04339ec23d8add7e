// Statements kept prepared with a pooled PostgreSQL link: a text run again on a link is prepared
// there once and found again by the next unit of work; a kept statement whose table changed type
// is prepared afresh instead of failing; queries of many rows and statements inside a transaction
// are never kept. Built with the session tests (SQLite keeps nothing and skips).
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
  if (SqlSucceeded(s.Fetch())) s.ReadText(0, value);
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

TEST_F(CACHE_SUITE, NothingIsKeptInsideATransaction) {
  if (ThisBackend() != Backend::PostgreSQL) GTEST_SKIP() << "only PostgreSQL links keep statements";
  const std::string t = CreateTable("tx", "(id integer primary key)");
  {
    auto connection = OpenWorkConnection(*env_, 1, "");
    ASSERT_TRUE(SqlSucceeded(connection->StartTransaction()));
    for (int i = 1; i <= 3; ++i) {
      TSqlStatement s(*connection);
      ASSERT_TRUE(SqlSucceeded(s.Prepare("INSERT INTO " + t + " (id) VALUES (?)")));
      s.BindParameter(0, sqltype::kInteger, 10, 0, std::string_view(std::to_string(i)));
      ASSERT_TRUE(SqlSucceeded(s.Execute())) << s.Message();
    }
    ASSERT_TRUE(SqlSucceeded(connection->Rollback()));
  }
  EXPECT_EQ(KeptOnTheLink(*env_), 0u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), "0");
}

}  // namespace
}  // namespace varo::testing
