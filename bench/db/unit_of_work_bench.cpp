// The cost of a unit of work: work connection, prepare, bind, execute, fetch one row, release —
// against the same statement on a connection held open, on SQLite and on PostgreSQL.
//
// The ratio (unit of work / held open) is printed at the end for each database, with the unpooled
// unit of work (a real connect per unit) for reference. PostgreSQL runs when VARO_TEST_PG names a
// server (scripts/setup.d/postgres.sh); SQLite uses a database file in a temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "config/connection_settings.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "values/sql_type.h"

namespace varo {
namespace {

constexpr const char* kDatabase = "varobench";

struct Backend {
  std::string connectionString;
  std::string table;
  std::unique_ptr<TSqlEnvironment> env;
  std::unique_ptr<TSqlConnection> held;  // the start-up connection, also the baseline's
  bool ready = false;
};

std::string TempDirectory() {
  static std::string dir = [] {
    char pattern[] = "/tmp/varo-bench-XXXXXX";
    return std::string(mkdtemp(pattern) ? pattern : "/tmp");
  }();
  return dir;
}

Backend& GetBackend(bool postgres) {
  static Backend backends[2];
  Backend& b = backends[postgres ? 1 : 0];
  if (b.env) return b;
  if (postgres) {
    const char* pg = std::getenv("VARO_TEST_PG");
    if (!pg || !*pg) return b;
    b.connectionString = pg;
  } else {
    ConnectionSettings settings;
    settings.databaseName = kDatabase;
    b.connectionString = DriverConnectionString(settings, TempDirectory());
  }
  b.env = std::make_unique<TSqlEnvironment>();
  b.held = std::make_unique<TSqlConnection>(*b.env);
  if (!SqlSucceeded(b.held->ConnectDriver(b.connectionString, 1))) return b;
  b.table = "bench_customer_" + std::to_string(getpid());
  TSqlStatement setup(*b.held);
  (void)setup.ExecDirect("DROP TABLE IF EXISTS " + b.table);  // the CREATE reports a leftover
  if (!SqlSucceeded(setup.ExecDirect("CREATE TABLE " + b.table +
                                     " (CUSTNO integer PRIMARY KEY, NAME varchar(40), CITY varchar(40))")))
    return b;
  for (int i = 1; i <= 1000; ++i) {
    TSqlStatement insert(*b.held);
    if (!SqlSucceeded(insert.ExecDirect("INSERT INTO " + b.table + " (CUSTNO,NAME,CITY) VALUES (" + std::to_string(i) +
                                        ",'Customer " + std::to_string(i) + "','Town')")))
      return b;
  }
  b.ready = true;
  return b;
}

// One read of a record by its key, as the record engine does it, on the given connection.
bool ReadOne(TSqlConnection& connection, const std::string& table, int key) {
  TSqlStatement s(connection);
  if (!SqlSucceeded(s.Prepare("SELECT TOP 1 CUSTNO,NAME,CITY FROM " + table + " WHERE CUSTNO=?"))) { return false; }
  std::string value = std::to_string(key);
  s.BindParameter(0, sqltype::kInteger, 10, 0, value);
  if (!SqlSucceeded(s.Execute())) return false;
  if (s.Fetch() != varo::odbc::kSuccess) return false;
  char name[64];
  if (s.GetText(1, name, sizeof name) < 0) return false;
  benchmark::DoNotOptimize(name);
  s.CloseCursor();
  return true;
}

void HeldOpen(benchmark::State& state) {
  Backend& b = GetBackend(state.range(0) == 1);
  if (!b.ready) return state.SkipWithError("database not available");
  int key = 0;
  for (auto _ : state) {
    if (!ReadOne(*b.held, b.table, key % 1000 + 1)) return state.SkipWithError("statement failed");
    ++key;
  }
}

void UnitOfWork(benchmark::State& state) {
  Backend& b = GetBackend(state.range(0) == 1);
  if (!b.ready) return state.SkipWithError("database not available");
  const bool pooled = state.range(1) == 1;
  b.env->Pool().SetMaxIdle(pooled ? ConnectionPool::kDefaultMaxIdle : 0);
  int key = 0;
  for (auto _ : state) {
    auto work = OpenWorkConnection(*b.env, 1, kDatabase);
    if (!ReadOne(*work, b.table, key % 1000 + 1)) return state.SkipWithError("statement failed");
    ++key;
  }
  b.env->Pool().SetMaxIdle(ConnectionPool::kDefaultMaxIdle);
}

BENCHMARK(HeldOpen)->ArgName("postgres")->Arg(0)->Arg(1);
BENCHMARK(UnitOfWork)->ArgNames({"postgres", "pooled"})->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0});

// Prints the ratios after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() {
    for (int pg = 0; pg <= 1; ++pg) {
      const std::string suffix = "postgres:" + std::to_string(pg);
      auto held = times_.find("HeldOpen/" + suffix);
      auto pooled = times_.find("UnitOfWork/" + suffix + "/pooled:1");
      auto unpooled = times_.find("UnitOfWork/" + suffix + "/pooled:0");
      if (held == times_.end() || pooled == times_.end()) continue;
      std::printf("%s: unit of work / held open = %.2f (pooled)", pg ? "PostgreSQL" : "SQLite",
                  pooled->second / held->second);
      if (unpooled != times_.end()) { std::printf(", %.2f (a connect per unit)", unpooled->second / held->second); }
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace varo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  varo::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  for (bool pg : {false, true}) {
    varo::Backend& b = varo::GetBackend(pg);
    if (b.ready) {
      varo::TSqlStatement drop(*b.held);
      (void)drop.ExecDirect("DROP TABLE IF EXISTS " + b.table);  // clean-up only
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(varo::TempDirectory(), ignored);
  benchmark::Shutdown();
  return 0;
}
