// The shared database fixture.
#include "db_backend.h"

#include <sql.h>
#include <sqlext.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "config/connection_settings.h"

namespace varo::testing {

// VARO_TEST_BACKEND is fixed when the executable is built; any value other than "postgres" selects
// SQLite.
Backend ThisBackend() { return std::string(VARO_TEST_BACKEND) == "postgres" ? Backend::PostgreSQL : Backend::SQLite; }

const char* BackendName() { return ThisBackend() == Backend::PostgreSQL ? "PostgreSQL" : "SQLite"; }

void DbTest::SetUp() {
  if (ThisBackend() == Backend::PostgreSQL) {
    const char* pg = std::getenv("VARO_TEST_PG");
    // A missing or empty VARO_TEST_PG skips the test rather than failing it, so machines without a
    // cluster still pass.
    if (!pg || !*pg) GTEST_SKIP() << "VARO_TEST_PG is not set: no PostgreSQL cluster to test on";
    connectionString_ = pg;
  } else {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable array; each test
    // gets its own directory and database file.
    char pattern[] = "/tmp/varo-db-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    ConnectionSettings settings;
    settings.databaseName = "varotest";
    // On SQLite the database file "varotest.db" is placed inside directory_.
    connectionString_ = DriverConnectionString(settings, directory_);
  }
  env_ = std::make_unique<TSqlEnvironment>();
  ASSERT_TRUE(SqlSucceeded(*env_)) << env_->Message();
  conn_ = std::make_unique<TSqlConnection>(*env_);
  ASSERT_TRUE(SqlSucceeded(conn_->ConnectDriver(connectionString_, 1))) << conn_->Message();
}

void DbTest::TearDown() {
  // Tables are dropped only while the connection still reports success; a failed drop is ignored
  // because this is clean-up.
  if (conn_ && SqlSucceeded(*conn_)) {
    for (const std::string& table : tables_) {
      TSqlStatement drop(*conn_);
      (void)drop.ExecDirect("DROP TABLE IF EXISTS " + table);  // clean-up only
    }
  }
  // The connection is released before the environment it was created from, and the directory is
  // removed afterwards with the error_code overload so that a failure cannot throw out of
  // TearDown.
  conn_.reset();
  env_.reset();
  if (!directory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

// The process id keeps parallel PostgreSQL runs apart: "items" in process 4711 becomes
// "items_4711".
std::string DbTest::Table(const std::string& base) const { return base + "_" + std::to_string(getpid()); }

std::string DbTest::CreateTable(const std::string& base, const std::string& columns) {
  std::string name = Table(base);
  {
    TSqlStatement drop(*conn_);
    (void)drop.ExecDirect("DROP TABLE IF EXISTS " + name);  // the CREATE below reports a leftover
  }
  Exec("CREATE TABLE " + name + " " + columns);
  tables_.push_back(name);
  return name;
}

void DbTest::Exec(const std::string& sql) {
  TSqlStatement statement(*conn_);
  EXPECT_TRUE(SqlSucceeded(statement.ExecDirect(sql))) << sql << ": " << statement.Message();
}

std::string DbTest::Scalar(const std::string& sql) {
  TSqlStatement statement(*conn_);
  // Failures come back as marker text rather than failing the test, so callers can compare them
  // with EXPECT_EQ like any value.
  if (!SqlSucceeded(statement.ExecDirect(sql))) { return std::string("<error: ") + statement.Message() + ">"; }
  if (statement.Fetch() == SQL_NO_DATA) return "<no row>";
  // Only the first column of the first row is read; any further rows are not fetched before the
  // cursor is closed.
  char buffer[512];
  int32_t indicator = statement.GetText(0, buffer, sizeof buffer);
  statement.CloseCursor();
  return indicator == SQL_NULL_DATA ? "<null>" : buffer;
}

}  // namespace varo::testing
