// The database a test executable runs against, and the small fixture every database test shares.
//
// The same test sources build two executables: one against SQLite (a fresh database file in a
// temporary directory per test) and one against PostgreSQL (the cluster named by VARO_TEST_PG, which
// scripts/setup.d/postgres.sh starts; without it those tests skip). Tests on PostgreSQL may run in
// parallel, so every table name carries the process id.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"

namespace varo::testing {

enum class Backend { SQLite, PostgreSQL };

// The backend this executable was built for (VARO_TEST_BACKEND).
Backend ThisBackend();
const char* BackendName();

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A table name of this test and process ("items" -> "items_4711").
  std::string Table(const std::string& base) const;
  // Creates a table from "(columns...)" under Table(base), dropping an old one first; remembered
  // for dropping at the end.
  std::string CreateTable(const std::string& base, const std::string& columns);
  // Executes a text directly on the start-up connection and expects success.
  void Exec(const std::string& sql);
  // The first column of the first row of a query, or "<null>" / "<no row>" / "<error: ...>".
  std::string Scalar(const std::string& sql);

  // The connection string the test connects with (the application's own form on SQLite).
  std::string connectionString_;
  std::string directory_;  // SQLite: the temporary directory holding the database file
  std::unique_ptr<TSqlEnvironment> env_;
  std::unique_ptr<TSqlConnection> conn_;  // the long-lived "start-up" connection
  std::vector<std::string> tables_;
};

}  // namespace varo::testing
