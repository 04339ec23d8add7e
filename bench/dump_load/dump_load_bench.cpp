// Dump and load of the example application's order lines (VARO_BENCH_DUMP_ROWS rows, default
// 100,000) on SQLite (argument 0) and PostgreSQL (argument 1, when VARO_TEST_PG names a server):
//  - DumpTable to a dump file and LoadTable of that file into the emptied table;
//  - as baselines, the database's own tools on the same rows, run as programs: the sqlite3 shell's
//    ".dump" and ".import" (of a tab-separated file), and PostgreSQL's COPY TO and COPY FROM
//    (through psql's \copy).
// Each reports rows per second; the ratios compare real times in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "config/connection_settings.h"
#include "config/settings.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "expr/model_expressions.h"
#include "model/model.h"
#include "model/model_writer.h"
#include "model/model_source.h"
#include "ratio.h"
#include "records/record_list.h"
#include "sys/process.h"
#include "tools/dump_load/dump_table.h"

namespace varo {
namespace {

// Appended to every table and entity name, for example OrderLines_4711 for process 4711, so runs
// that share a PostgreSQL database use separate tables.
const std::string kSuffix = "_" + std::to_string(getpid());
// Builds a suffixed table name. T("OrderLines") names the same table as the model entity that
// LoadExampleModel renames.
std::string T(const char* base) { return std::string(base) + kSuffix; }

// State for one database, built once by Get and kept for the whole process: the environment, the
// held connection that sets up, empties and counts the tables, the scratch paths and, for
// PostgreSQL, the raw connection string that Psql splits into keys.
struct Backend {
  std::unique_ptr<TSqlEnvironment> env;
  std::unique_ptr<TSqlConnection> held;
  std::string directory, databaseFile, pg;
  std::string dumpFile, tabFile;  // ours, and the tab-separated file of the native loaders
  // The number of generated rows, which every dump and load is checked against.
  long rows = 0;
  // Set only after both tables exist and the tab file is written; until then Get returns null.
  bool ready = false;
};

// Runs one statement on its own. On failure it prints the statement and the driver's message to
// stderr and returns false, and the caller decides whether to stop.
bool Exec(TSqlConnection& c, const std::string& sql) {
  TSqlStatement s(c);
  if (SqlSucceeded(s.ExecDirect(sql))) return true;
  std::fprintf(stderr, "%s: %s\n", sql.c_str(), s.Message());
  return false;
}

// Loads the example application's model into the global model. The YAML source is parsed, written
// as a model file into the scratch folder and loaded from there. The early return on a non-empty
// model makes the second database reuse the first one's model, so no entity gets the suffix twice.
bool LoadExampleModel(const std::string& folder) {
  DataModel& model = GlobalModel();
  if (!model.entities.empty()) return true;
  std::ifstream in(std::string(VARO_SOURCE_DIR) + "/examples/orders/model.yaml");
  std::stringstream text;
  text << in.rdbuf();
  DataModel source;
  std::string magic, error;
  const std::string path = folder + "/orders.dmd";
  if (!ParseModelSource(text.str(), source, magic, error) || !WriteModelFile(source, magic, path, error)) {
    std::fprintf(stderr, "example model: %s\n", error.c_str());
    return false;
  }
  if (!LoadModel(model, path.c_str())) return false;
  // Renames each entity with kSuffix so that the model's entity names match the suffixed tables
  // that T() names.
  for (Entity& e : model.entities) e.name += kSuffix;
  return true;
}

// Splits an ODBC-style connection string at ';' and each part at its first '='. Keys are
// lowercased and values kept as written. Parts without '=' are skipped, and a repeated key keeps
// its last value. "Server=h;PORT=5432" gives server=h and port=5432.
std::map<std::string, std::string> PgKeys(const std::string& pg) {
  std::map<std::string, std::string> keys;
  std::stringstream parts(pg);
  for (std::string part; std::getline(parts, part, ';');) {
    const size_t eq = part.find('=');
    if (eq == std::string::npos) continue;
    std::string key = part.substr(0, eq);
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    keys[key] = part.substr(eq + 1);
  }
  return keys;
}

// Runs psql once with a single command and waits for it to exit. Success needs the program to
// start and to exit with 0. A key missing from the connection string is passed as an empty
// argument, because operator[] inserts an empty value.
bool Psql(const Backend& b, const std::string& command) {
  auto keys = PgKeys(b.pg);
  // The password reaches psql through the environment, overwriting any earlier value, and is not
  // placed among the arguments.
  setenv("PGPASSWORD", keys["pwd"].c_str(), 1);
  const sys::ProcessResult r = sys::StartProcess(
      "psql",
      {"-q", "-h", keys["server"], "-p", keys["port"], "-U", keys["uid"], "-d", keys["database"], "-c", command},
      sys::WaitMode::UntilExit);
  return r.started && r.exitCode == 0;
}

// Runs the sqlite3 shell on the database file, with each dot-command or SQL statement as its own
// argument, which the shell executes in order. Success needs the program to start and to exit with
// 0.
bool Sqlite3(const Backend& b, const std::vector<std::string>& commands) {
  std::vector<std::string> args = {b.databaseFile};
  args.insert(args.end(), commands.begin(), commands.end());
  const sys::ProcessResult r = sys::StartProcess("sqlite3", args, sys::WaitMode::UntilExit);
  return r.started && r.exitCode == 0;
}

// The columns shared by OrderLines and OrderLinesNative, so both loads target the same shape. The
// two-column primary key rejects a repeated (OrderNo, LineNo).
const char* kColumns =
    "(OrderNo INTEGER, LineNo SMALLINT, ProductCode VARCHAR(12), Quantity INTEGER,"
    " UnitPrice NUMERIC(10,2), Amount NUMERIC(12,2), PRIMARY KEY (OrderNo, LineNo))";

// Recreates both tables and fills OrderLines with b.rows generated rows. It then writes the same
// rows to the tab-separated file that BM_NativeLoad loads into OrderLinesNative, which stays empty
// here.
bool Fill(Backend& b, bool postgres) {
  TSqlConnection& c = *b.held;
  for (const char* t : {"OrderLines", "OrderLinesNative"}) {
    TSqlStatement drop(c);
    (void)drop.ExecDirect("DROP TABLE IF EXISTS " + T(t));  // the CREATE reports a leftover
    if (!Exec(c, "CREATE TABLE " + T(t) + " " + kColumns)) return false;
  }
  // The series runs from 0 to rows - 1 inclusive, so exactly b.rows rows are made: 100,000 rows
  // give i = 0..99999.
  const std::string n = std::to_string(b.rows - 1);
  const std::string select =
      " SELECT i / 100 + 1, i % 100 + 1, 'P' || (i % 50 + 1), i % 7 + 1, (i % 90 + 10) + 0.5, (i % 7 + 1) * ((i % 90 + "
      "10) + 0.5)";
  // On PostgreSQL, generate_series supplies i, and psql's \copy TO writes the tab file in COPY's
  // text format.
  if (postgres) {
    if (!Exec(c, "INSERT INTO " + T("OrderLines") + select + " FROM generate_series(0, " + n + ") AS g(i)"))
      return false;
    return Psql(b, "\\copy " + T("OrderLines") + " TO '" + b.tabFile + "'");
  }
  // On SQLite, a recursive CTE counts i up from 0 and stops once i reaches n.
  if (!Exec(c, "INSERT INTO " + T("OrderLines") +
                   " WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i < " + n + ")" + select +
                   " FROM g"))
    return false;
  // The shell's tab mode writes every row of OrderLines, tab-separated, into the tab file.
  return Sqlite3(b, {".mode tabs", ".output " + b.tabFile, "SELECT * FROM " + T("OrderLines") + ";"});
}

// Sets up a database on the first call and caches the outcome. env is created before any failure
// return, so a failed setup is not retried: later calls return null because ready stays false.
Backend* Get(bool postgres) {
  static Backend backends[2];
  Backend& b = backends[postgres ? 1 : 0];
  if (b.env) return b.ready ? &b : nullptr;
  char pattern[] = "/tmp/varo-dump-bench-XXXXXX";
  b.directory = mkdtemp(pattern) ? pattern : "/tmp";
  b.dumpFile = b.directory + "/orderlines.dmp";
  b.tabFile = b.directory + "/orderlines.tab";
  const char* rows = std::getenv("VARO_BENCH_DUMP_ROWS");
  // VARO_BENCH_DUMP_ROWS, when set and non-empty, overrides the default of 100,000 rows.
  b.rows = rows && *rows ? std::atol(rows) : 100000;
  b.env = std::make_unique<TSqlEnvironment>();
  std::string connection;
  if (postgres) {
    const char* pg = std::getenv("VARO_TEST_PG");
    if (!pg || !*pg) return nullptr;
    connection = b.pg = pg;
  } else {
    ConnectionSettings settings;
    settings.databaseName = "bench";
    connection = DriverConnectionString(settings, b.directory);
    b.databaseFile = SqliteDatabasePath(b.directory, "bench");
  }
  // Settings are reset before the record cache is sized from them and before the model is loaded.
  ResetSettings();
  record_cache::Allocate(GlobalSettings().recListCacheSize);
  if (!LoadExampleModel(b.directory)) return nullptr;
  b.held = std::make_unique<TSqlConnection>(*b.env);
  if (!SqlSucceeded(b.held->ConnectDriver(connection, 1))) {
    std::fprintf(stderr, "connect: %s\n", b.held->Message());
    return nullptr;
  }
  if (!Fill(b, postgres)) return nullptr;
  b.ready = true;
  return &b;
}

// Returns the table's row count through the held connection, or -1 when the query or the fetch
// fails, so a failure can never equal b.rows.
long Count(Backend& b, const char* table) {
  TSqlStatement count(*b.held);
  if (!SqlSucceeded(count.ExecDirect("SELECT COUNT(*) FROM " + T(table)))) return -1;
  return count.Fetch() == varo::odbc::kSuccess ? count.GetLong(0) : -1;
}

// Records the row count as a rate, which the framework divides by the run's measured time, giving
// rows per second.
void Report(benchmark::State& state, long rows) {
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

// Times DumpTable of OrderLines into the dump file, which each iteration overwrites. The row count
// of the last dump must equal the generated rows.
void BM_Dump(benchmark::State& state) {
  Backend* b = Get(state.range(0) == 1);
  if (!b) return state.SkipWithError("no database");
  // Points the global TheEnvironment at this database's environment. With two databases in one
  // process, each benchmark must set it again.
  TheEnvironment = b->env.get();
  long n = 0;
  for (auto _ : state) n = DumpTable(T("OrderLines"), b->dumpFile);
  if (n != b->rows) return state.SkipWithError("rows missing from the dump");
  Report(state, b->rows);
}

// Writes the dump once, before the timed loop, then times loading it into the emptied table. Both
// LoadTable's returned count and a COUNT(*) afterwards must equal the generated rows.
void BM_Load(benchmark::State& state) {
  Backend* b = Get(state.range(0) == 1);
  if (!b) return state.SkipWithError("no database");
  TheEnvironment = b->env.get();
  if (DumpTable(T("OrderLines"), b->dumpFile) != b->rows) return state.SkipWithError("no dump");
  long n = 0;
  for (auto _ : state) {
    // The DELETE is left out of the timing, so only the load is measured.
    state.PauseTiming();
    Exec(*b->held, "DELETE FROM " + T("OrderLines"));
    state.ResumeTiming();
    n = LoadTable(T("OrderLines"), b->dumpFile);
  }
  if (n != b->rows || Count(*b, "OrderLines") != b->rows) return state.SkipWithError("rows missing after the load");
  Report(state, b->rows);
}

// Times the database's own export of OrderLines into native.out: psql's \copy TO on PostgreSQL,
// and the shell's .dump of the table as SQL on SQLite.
void BM_NativeDump(benchmark::State& state) {
  const bool postgres = state.range(0) == 1;
  Backend* b = Get(postgres);
  if (!b) return state.SkipWithError("no database");
  const std::string out = b->directory + "/native.out";
  for (auto _ : state) {
    const bool ok = postgres ? Psql(*b, "\\copy " + T("OrderLines") + " TO '" + out + "'")
                             : Sqlite3(*b, {".output " + out, ".dump " + T("OrderLines")});
    if (!ok) return state.SkipWithError("the database's dump failed");
  }
  Report(state, b->rows);
}

// Times the database's own import of the tab file written by Fill into OrderLinesNative, which is
// emptied untimed before each iteration. The table's count must then equal the generated rows.
void BM_NativeLoad(benchmark::State& state) {
  const bool postgres = state.range(0) == 1;
  Backend* b = Get(postgres);
  if (!b) return state.SkipWithError("no database");
  for (auto _ : state) {
    state.PauseTiming();
    Exec(*b->held, "DELETE FROM " + T("OrderLinesNative"));
    state.ResumeTiming();
    const bool ok = postgres ? Psql(*b, "\\copy " + T("OrderLinesNative") + " FROM '" + b->tabFile + "'")
                             : Sqlite3(*b, {".mode tabs", ".import " + b->tabFile + " " + T("OrderLinesNative")});
    if (!ok) return state.SkipWithError("the database's load failed");
  }
  if (Count(*b, "OrderLinesNative") != b->rows) return state.SkipWithError("rows missing after the native load");
  Report(state, b->rows);
}

// Each benchmark runs once per database, in real time and milliseconds. The registration produces
// names such as BM_Dump/0/iterations:1/real_time, which the ratios below must quote exactly.
BENCHMARK(BM_Dump)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeDump)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeLoad)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each ratio pairs our tool with the native one on the same database, found by the registered run
// names.
VARO_BENCH_RATIO("SQLite: DumpTable vs sqlite3 .dump", "BM_Dump/0/iterations:1/real_time",
                 "BM_NativeDump/0/iterations:1/real_time");
VARO_BENCH_RATIO("SQLite: LoadTable vs sqlite3 .import", "BM_Load/0/iterations:1/real_time",
                 "BM_NativeLoad/0/iterations:1/real_time");
VARO_BENCH_RATIO("PostgreSQL: DumpTable vs COPY TO", "BM_Dump/1/iterations:1/real_time",
                 "BM_NativeDump/1/iterations:1/real_time");
VARO_BENCH_RATIO("PostgreSQL: LoadTable vs COPY FROM", "BM_Load/1/iterations:1/real_time",
                 "BM_NativeLoad/1/iterations:1/real_time");

}  // namespace
}  // namespace varo
