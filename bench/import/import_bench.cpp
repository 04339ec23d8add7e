// The import on the example application's order lines (each line checked against its order and
// product, and its order's total recalculated), on SQLite (argument 0) and PostgreSQL (argument 1,
// when VARO_TEST_PG names a server, see scripts/setup.d/postgres.sh):
//  - the import's processing loop over a generated file (VARO_BENCH_IMPORT_LINES lines; default
//    100,000 on SQLite and 20,000 on PostgreSQL, where every line costs round trips);
//  - the same records stored through TDBRecord::Insert in a plain loop (auto-commit, no batches),
//    the baseline the import must stay close to;
//  - as anchors, the database's own bulk loaders on the same file: the sqlite3 shell's ".import"
//    and PostgreSQL's COPY (through psql's \copy).
// Each reports lines per second.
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
#include "model/model.h"
#include "expr/model_expressions.h"
#include "model/model_writer.h"
#include "model/model_source.h"
#include "ratio.h"
#include "records/record.h"
#include "records/record_list.h"
#include "sys/process.h"
#include "tools/import/import_run.h"
#include "tools/import/line_split.h"

namespace varo {
namespace {

// Suffix for every table and entity name, for example _4711 for process 4711.
const std::string kSuffix = "_" + std::to_string(getpid());

// State for one database, set up once by Get and reused by every benchmark on that database.
struct Backend {
  std::unique_ptr<TSqlEnvironment> env;
  std::unique_ptr<TSqlConnection> held;
  std::string directory;     // scratch folder: the input file, the SQLite database
  std::string databaseFile;  // SQLite
  std::string pg;            // PostgreSQL connection string
  std::string input;         // the generated file
  // The number of lines in the generated file, which is also the row count every benchmark checks
  // against.
  long lines = 0;
  // True only once the tables exist and the input file is written; otherwise Get returns null.
  bool ready = false;
};

// Suffixed table name, matching the entity names that LoadExampleModel renames.
std::string T(const char* base) { return std::string(base) + kSuffix; }

// Runs one statement; on failure it prints the statement and the driver's message to stderr and
// returns false.
bool Exec(TSqlConnection& c, const std::string& sql) {
  TSqlStatement s(c);
  if (SqlSucceeded(s.ExecDirect(sql))) return true;
  std::fprintf(stderr, "%s: %s\n", sql.c_str(), s.Message());
  return false;
}

// The example model, its entities renamed with this process's suffix (tests and benchmarks may
// share a PostgreSQL database).
bool LoadExampleModel(const std::string& folder) {
  DataModel& model = GlobalModel();
  // A model that is already loaded is kept, so the second database reuses it and no entity gets
  // the suffix twice.
  if (!model.entities.empty()) return true;
  std::ifstream in(std::string(VARO_SOURCE_DIR) + "/examples/orders/model.yaml");
  std::stringstream text;
  text << in.rdbuf();
  DataModel source;
  std::string magic, error;
  const std::string path = folder + "/orders.dmd";
  // The YAML source is parsed and written as a model file in the scratch folder, which LoadModel
  // then reads.
  if (!ParseModelSource(text.str(), source, magic, error) || !WriteModelFile(source, magic, path, error)) {
    std::fprintf(stderr, "example model: %s\n", error.c_str());
    return false;
  }
  if (!LoadModel(model, path.c_str())) return false;
  for (Entity& e : model.entities) e.name += kSuffix;
  return true;
}

// VARO_BENCH_IMPORT_LINES, when set and non-empty, overrides the defaults for both databases.
long LinesWanted(bool postgres) {
  if (const char* n = std::getenv("VARO_BENCH_IMPORT_LINES"); n && *n) return std::atol(n);
  return postgres ? 20000 : 100000;
}

// Drops all five tables first and then creates them; the && chain stops at the first failing
// statement. OrderLinesRaw has the columns of OrderLines without Amount, matching the file's five
// fields for the bulk loaders. Customer 1 is the customer every generated order refers to.
bool CreateTables(TSqlConnection& c) {
  for (const char* t : {"OrderLines", "OrderLinesRaw", "Orders", "Products", "Customers"}) {
    TSqlStatement drop(c);
    (void)drop.ExecDirect("DROP TABLE IF EXISTS " + T(t));  // the CREATE reports a leftover
  }
  return Exec(c, "CREATE TABLE " + T("Customers") +
                     " (CustomerNo INTEGER PRIMARY KEY, Name VARCHAR(60), CustomerType CHAR(1), Email VARCHAR(80),"
                     " Phone VARCHAR(30), CreditLimit NUMERIC(12,2), Active SMALLINT, Since DATE, Street VARCHAR(80),"
                     " PostCode VARCHAR(10), City VARCHAR(40), Country VARCHAR(40), Notes VARCHAR(400))") &&
         Exec(c, "CREATE TABLE " + T("Products") +
                     " (ProductCode VARCHAR(12) PRIMARY KEY, Description VARCHAR(80), UnitPrice NUMERIC(10,2),"
                     " VatRate NUMERIC(4,1), InStock INTEGER, Priority SMALLINT, Discontinued SMALLINT)") &&
         Exec(c, "CREATE TABLE " + T("Orders") +
                     " (OrderNo INTEGER PRIMARY KEY, CustomerNo INTEGER, OrderDate DATE, Status CHAR(1),"
                     " DeliveryDate DATE, Total NUMERIC(12,2), Notes VARCHAR(200), LastLineNo INTEGER)") &&
         Exec(c, "CREATE TABLE " + T("OrderLines") +
                     " (OrderNo INTEGER, LineNo SMALLINT, ProductCode VARCHAR(12), Quantity INTEGER,"
                     " UnitPrice NUMERIC(10,2), Amount NUMERIC(12,2), PRIMARY KEY (OrderNo, LineNo))") &&
         Exec(c, "CREATE TABLE " + T("OrderLinesRaw") +
                     " (OrderNo INTEGER, LineNo SMALLINT, ProductCode VARCHAR(12), Quantity INTEGER,"
                     " UnitPrice NUMERIC(10,2), PRIMARY KEY (OrderNo, LineNo))") &&
         Exec(c, "INSERT INTO " + T("Customers") +
                     " (CustomerNo, Name, CustomerType, Active) VALUES (1, 'Bench', 'R', 1)");
}

// 100 lines per order over 50 products; the orders and products exist.
bool Generate(Backend& b) {
  TSqlConnection& c = *b.held;
  // Products and orders are inserted in one transaction, so the order inserts are not committed
  // one at a time.
  if (!Exec(c, "BEGIN")) return false;
  for (int p = 1; p <= 50; ++p) {
    char code[16];
    // %02d gives the codes P01..P50, the same codes the file uses.
    std::snprintf(code, sizeof code, "P%02d", p);
    if (!Exec(c, "INSERT INTO " + T("Products") + " (ProductCode, Description, UnitPrice, VatRate) VALUES ('" + code +
                     "', 'Product " + code + "', " + std::to_string(p) + ".25, 21)"))
      return false;
  }
  // One order for every 100 lines, rounded up: 100,000 lines need 1,000 orders and 100,001 lines
  // need 1,001.
  const long orders = (b.lines + 99) / 100;
  for (long o = 1; o <= orders; ++o) {
    if (!Exec(c, "INSERT INTO " + T("Orders") + " (OrderNo, CustomerNo, OrderDate, Status) VALUES (" +
                     std::to_string(o) + ", 1, '2025-01-15', 'N')"))
      return false;
  }
  if (!Exec(c, "COMMIT")) return false;
  std::ofstream out(b.input);
  // The header labels are exactly the labels that OrderLinesTemplate maps.
  out << "Order No,Line,Product,Quantity,Unit Price\n";
  for (long i = 0; i < b.lines; ++i) {
    char line[96];
    // Line i = 1234 becomes 13,35,P35,3,"74.50": order i/100+1, line i%100+1, product i%50+1,
    // quantity i%7+1 and a quoted price of i%90+10 with .50 appended.
    std::snprintf(line, sizeof line, "%ld,%ld,P%02ld,%ld,\"%ld.50\"\n", i / 100 + 1, i % 100 + 1, i % 50 + 1, i % 7 + 1,
                  i % 90 + 10);
    out << line;
  }
  // False when any write to the file failed.
  return static_cast<bool>(out);
}

// Creates the database's state on the first call and caches the result. env is set before any
// failure return, so a failed setup is not attempted again and later calls return null.
Backend* Get(bool postgres) {
  static Backend backends[2];
  Backend& b = backends[postgres ? 1 : 0];
  if (b.env) return b.ready ? &b : nullptr;
  char pattern[] = "/tmp/varo-import-bench-XXXXXX";
  // If mkdtemp fails, /tmp itself is used as the scratch folder.
  b.directory = mkdtemp(pattern) ? pattern : "/tmp";
  b.input = b.directory + "/orderlines.csv";
  b.lines = LinesWanted(postgres);
  std::string connection;
  if (postgres) {
    const char* pg = std::getenv("VARO_TEST_PG");
    b.env = std::make_unique<TSqlEnvironment>();
    if (!pg || !*pg) return nullptr;
    connection = b.pg = pg;
  } else {
    ConnectionSettings settings;
    settings.databaseName = "bench";
    connection = DriverConnectionString(settings, b.directory);
    b.databaseFile = SqliteDatabasePath(b.directory, "bench");
    b.env = std::make_unique<TSqlEnvironment>();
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
  // The held connection creates the tables and writes the data before any benchmark runs.
  if (!CreateTables(*b.held) || !Generate(b)) return nullptr;
  b.ready = true;
  return &b;
}

void Empty(Backend& b, const char* table) {
  TSqlStatement s(*b.held);
  (void)s.ExecDirect("DELETE FROM " + T(table));  // varo::odbc::kNoData when it is empty already; the counts check
}

void Report(benchmark::State& state, long lines) {
  // A rate of the benchmark's own time: real time here (UseRealTime), as the ratios are.
  state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

// Maps each header label in the file to the field of the same label in the "Order Line" output.
// The five labels must match the header that Generate writes.
ImportTemplate OrderLinesTemplate(const Backend& b) {
  ImportTemplate t;
  t.name = "Order lines";
  t.inputFilename = b.input;
  t.outputTable = "Order Line";
  for (const char* label : {"Order No", "Line", "Product", "Quantity", "Unit Price"})
    t.mappings.push_back({label, label});
  return t;
}

// Times RunImport over the file with the batch size given by the second argument (250 or 50).
// OrderLines is emptied untimed before each run, and every line must end up inserted.
void BM_WizardImport(benchmark::State& state) {
  Backend* b = Get(state.range(0) == 1);
  if (!b) return state.SkipWithError("no database");
  TheEnvironment = b->env.get();
  const ImportTemplate t = OrderLinesTemplate(*b);
  // The batch size is set for this run and reset to 0 afterwards, so later benchmarks do not
  // inherit it.
  SetImportBatchLines(state.range(1));
  ImportTotals totals;
  // The first line the import listed after its two opening lines (the first failure, if any).
  std::string firstListed;
  ImportObserver observer;
  int listed = 0;
  // Keeps only the third listed line; the counter is reset untimed before every iteration.
  observer.addLine = [&](const std::string& text) {
    if (++listed == 3) firstListed = text;
  };
  for (auto _ : state) {
    state.PauseTiming();
    Empty(*b, "OrderLines");
    listed = 0;
    state.ResumeTiming();
    totals = RunImport(t, "", observer);
  }
  SetImportBatchLines(0);
  // Only the totals of the last iteration are checked. The first listed line after the opening
  // ones explains any shortfall.
  if (totals.inserted != b->lines) return state.SkipWithError(("not every line was stored: " + firstListed).c_str());
  Report(state, b->lines);
}

// Times the same rows stored one TDBRecord::Insert at a time. The file is read and split before
// the timed loop, so only the inserts are measured.
void BM_RecordLoop(benchmark::State& state) {
  Backend* b = Get(state.range(0) == 1);
  if (!b) return state.SkipWithError("no database");
  TheEnvironment = b->env.get();
  std::vector<std::vector<std::string>> rows;
  LineReader reader;
  std::string line;
  if (!reader.Open(b->input)) return state.SkipWithError("no input");
  // Skips the header line.
  reader.Next(line);
  while (reader.Next(line)) rows.push_back(SplitLine(line, ',', true));
  Entity* e = FindImportEntity("Order Line");
  for (auto _ : state) {
    state.PauseTiming();
    Empty(*b, "OrderLines");
    state.ResumeTiming();
    // A single record is reused for every row, with Clear called before each row's values are set.
    TDBRecord record(*e);
    for (const auto& r : rows) {
      record.Clear();
      record.SetNewValue("OrderNo", r[0]);
      record.SetNewValue("LineNo", r[1]);
      record.SetNewValue("ProductCode", r[2]);
      record.SetNewValue("Quantity", r[3]);
      record.SetNewValue("UnitPrice", r[4]);
      // The first failed insert stops the benchmark with the record layer's error text.
      if (!record.Insert(true)) return state.SkipWithError(RecordErrorText().text().c_str());
    }
  }
  Report(state, b->lines);
}

// The database's own loader, run as a program (no shell).
void BM_BulkLoader(benchmark::State& state) {
  // Runs psql's \copy or the sqlite3 shell as a program on each iteration, loading the file into
  // OrderLinesRaw so the import's own table is left alone.
  const bool postgres = state.range(0) == 1;
  Backend* b = Get(postgres);
  if (!b) return state.SkipWithError("no database");
  std::vector<std::string> args;
  std::string program;
  if (postgres) {
    // Server, port, database, user and password from the ODBC connection string.
    std::map<std::string, std::string> keys;
    std::stringstream parts(b->pg);
    for (std::string part; std::getline(parts, part, ';');) {
      const size_t eq = part.find('=');
      if (eq == std::string::npos) continue;
      std::string key = part.substr(0, eq);
      for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      keys[key] = part.substr(eq + 1);
    }
    // The password reaches psql through the environment, overwriting any earlier value.
    setenv("PGPASSWORD", keys["pwd"].c_str(), 1);
    program = "psql";
    args = {"-q",
            "-h",
            keys["server"],
            "-p",
            keys["port"],
            "-U",
            keys["uid"],
            "-d",
            keys["database"],
            "-c",
            "\\copy " + T("OrderLinesRaw") + " FROM '" + b->input + "' WITH (FORMAT csv, HEADER true)"};
  } else {
    program = "sqlite3";
    // CSV mode with --skip 1 drops the header line, as HEADER true does for COPY.
    args = {b->databaseFile, ".mode csv", ".import --skip 1 " + b->input + " " + T("OrderLinesRaw")};
  }
  for (auto _ : state) {
    state.PauseTiming();
    Empty(*b, "OrderLinesRaw");
    state.ResumeTiming();
    const sys::ProcessResult r = sys::StartProcess(program, args, sys::WaitMode::UntilExit);
    if (!r.started || r.exitCode != 0) return state.SkipWithError("the bulk loader failed");
  }
  // Only the SQLite load is counted afterwards, through the held connection, against the generated
  // line count.
  if (!postgres) {
    TSqlStatement count(*b->held);
    if (!SqlSucceeded(count.ExecDirect("SELECT COUNT(*) FROM " + T("OrderLinesRaw"))))
      return state.SkipWithError(count.Message());
    if (count.Fetch() != varo::odbc::kSuccess || count.GetLong(0) != b->lines) state.SkipWithError("rows missing");
  }
  Report(state, b->lines);
}

// Both databases with batches of 250 and of 50 lines, each run once in real time. This produces
// names such as BM_WizardImport/0/250/iterations:1/real_time, which the ratios quote.
BENCHMARK(BM_WizardImport)
    ->Args({0, 250})
    ->Args({1, 250})
    ->Args({0, 50})
    ->Args({1, 50})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordLoop)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkLoader)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each ratio names two registered runs of this process, and the names must match the registered
// ones exactly.
VARO_BENCH_RATIO("SQLite: import vs TDBRecord loop", "BM_WizardImport/0/250/iterations:1/real_time",
                 "BM_RecordLoop/0/iterations:1/real_time");
VARO_BENCH_RATIO("PostgreSQL: import vs TDBRecord loop", "BM_WizardImport/1/250/iterations:1/real_time",
                 "BM_RecordLoop/1/iterations:1/real_time");
VARO_BENCH_RATIO("SQLite: import vs sqlite3 .import", "BM_WizardImport/0/250/iterations:1/real_time",
                 "BM_BulkLoader/0/iterations:1/real_time");
// Comparing batches of 50 and of 250 lines on the same database shows what the batch size costs.
VARO_BENCH_RATIO("SQLite: import in batches of 50 vs 250 lines", "BM_WizardImport/0/50/iterations:1/real_time",
                 "BM_WizardImport/0/250/iterations:1/real_time");
VARO_BENCH_RATIO("PostgreSQL: import in batches of 50 vs 250 lines", "BM_WizardImport/1/50/iterations:1/real_time",
                 "BM_WizardImport/1/250/iterations:1/real_time");
VARO_BENCH_RATIO("PostgreSQL: import vs COPY", "BM_WizardImport/1/250/iterations:1/real_time",
                 "BM_BulkLoader/1/iterations:1/real_time");

}  // namespace
}  // namespace varo
