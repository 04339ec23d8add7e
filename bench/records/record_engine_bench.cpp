// The record engine against the raw ODBC layer, on SQLite and PostgreSQL (argument 0 and 1;
// PostgreSQL runs when VARO_TEST_PG names a server, see scripts/setup.d/postgres.sh):
//  - storing new records through TDBRecord::Insert (existence check, related-record check) against
//    a loop of the same prepared INSERT on one connection;
//  - opening a record list over 100,000 rows and reading its first record, against the same over
//    100 rows (lazy reading keeps this near 1);
//  - the peak heap while walking every row of the big list with the default cache, against walking
//    2,000 rows (reported as counters).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "config/connection_settings.h"
#include "config/settings.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "model/model.h"
#include "expr/model_expressions.h"
#include "ratio.h"
#include "records/record.h"
#include "records/record_list.h"

namespace varo {
namespace {

// The process id goes into every table and entity name. Runs sharing one PostgreSQL server, or
// leftovers from earlier runs, then use different tables.
const std::string kSuffix = "_" + std::to_string(getpid());

// Holds one database per backend. ready becomes true only after every table is created and filled.
// nextKey is shared by both insert benchmarks and grows across their iterations, so neither
// repeats a key in its table.
struct Backend {
  std::unique_ptr<TSqlEnvironment> env;
  std::unique_ptr<TSqlConnection> held;
  std::string directory;
  bool ready = false;
  int nextKey = 1;
};

// Any failing setup statement prints the SQL and the driver message, then aborts.
void Exec(TSqlConnection& c, const std::string& sql) {
  TSqlStatement s(c);
  if (!SqlSucceeded(s.ExecDirect(sql))) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), s.Message());
    std::abort();
  }
}

// Regions, customers referring to them, and two plain tables of 100 and 100,000 rows.
void BuildModel() {
  // The model is built once and shared by both backends. The benchmarks pick entities by index: 1
  // is customers, 2 the 100,000-row table, 3 the 100-row table.
  DataModel& m = GlobalModel();
  if (!m.entities.empty()) return;
  auto attribute = [](const char* name, const char* type, bool key = false) {
    Attribute a;
    a.name = name;
    a.sqlType = type;
    a.key = key;
    a.displayLength = 20;
    return a;
  };
  m.entities.reserve(4);
  Entity region;
  region.name = "bregion" + kSuffix;
  region.attributes = {attribute("RegionNo", "INTEGER", true), attribute("Title", "VARCHAR(40)")};
  // Customers on the region side and Region on the customer side name each other through revname.
  Relationship customers;
  customers.name = "Customers";
  customers.withent = customers.foreignentname = "bcust" + kSuffix;
  customers.primaryentname = region.name;
  customers.revname = "Region";
  customers.showOnForeignSide = true;
  region.relationships = {customers};
  Entity cust;
  cust.name = "bcust" + kSuffix;
  cust.attributes = {attribute("CustNo", "INTEGER", true), attribute("Name", "VARCHAR(40)"),
                     attribute("City", "VARCHAR(40)"), attribute("Credit", "NUMERIC(10,2)"),
                     attribute("RegionNo", "INTEGER")};
  // Index 4 is RegionNo in the list just above, made the foreign key through the Region
  // relationship.
  cust.attributes[4].foreignrelname = "Region";
  cust.attributes[4].primattrname = "RegionNo";
  Relationship toRegion;
  toRegion.name = "Region";
  toRegion.withent = toRegion.primaryentname = region.name;
  toRegion.foreignentname = cust.name;
  toRegion.revname = "Customers";
  cust.relationships = {toRegion};
  Entity big, small;
  big.name = "bbig" + kSuffix;
  small.name = "bsmall" + kSuffix;
  // Both plain entities get the same two columns that Fill creates.
  big.attributes = small.attributes = {attribute("Id", "INTEGER", true), attribute("Name", "VARCHAR(40)")};
  m.entities = {region, cust, big, small};
  // Resolved only after all four entities are in place, since relationships refer to other
  // entities by name.
  ResolveModel(m);
}

// The recursive query counts x from 1 up to rows in a single statement. For example, rows = 100
// inserts Ids 1..100 with names "Name number 1" to "Name number 100".
void Fill(TSqlConnection& c, const std::string& table, int rows) {
  Exec(c, "CREATE TABLE " + table + " (Id INTEGER PRIMARY KEY, Name VARCHAR(40))");
  Exec(c, "INSERT INTO " + table +
              " (Id, Name) WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s "
              "WHERE x < " +
              std::to_string(rows) + ") SELECT x, 'Name number ' || x FROM s");
}

// Keeps one static backend per database, index 0 for SQLite and 1 for PostgreSQL. Once an
// environment exists, later calls return the backend only if setup finished. A failed connection
// or setup is therefore not retried, while a missing VARO_TEST_PG returns before that and is
// checked again each call.
Backend* Get(bool postgres) {
  static Backend backends[2];
  Backend& b = backends[postgres ? 1 : 0];
  if (b.env) return b.ready ? &b : nullptr;
  BuildModel();
  std::string connection;
  if (postgres) {
    const char* pg = std::getenv("VARO_TEST_PG");
    if (!pg || !*pg) return nullptr;
    connection = pg;
  } else {
    char pattern[] = "/tmp/varo-engine-bench-XXXXXX";
    // mkdtemp fills in the X's of pattern in place. When it fails, the database goes into /tmp.
    b.directory = mkdtemp(pattern) ? pattern : "/tmp";
    ConnectionSettings settings;
    settings.databaseName = "bench";
    connection = DriverConnectionString(settings, b.directory);
  }
  b.env = std::make_unique<TSqlEnvironment>();
  b.held = std::make_unique<TSqlConnection>(*b.env);
  if (!SqlSucceeded(b.held->ConnectDriver(connection, 1))) return nullptr;
  // Drop results are ignored because the tables usually do not exist.
  for (const char* t : {"bregion", "bcust", "bbig", "bsmall", "braw"}) {
    TSqlStatement drop(*b.held);
    (void)drop.ExecDirect(std::string("DROP TABLE IF EXISTS ") + t + kSuffix);  // the CREATE reports a leftover
  }
  Exec(*b.held, "CREATE TABLE bregion" + kSuffix + " (RegionNo INTEGER PRIMARY KEY, Title VARCHAR(40))");
  Exec(*b.held, "INSERT INTO bregion" + kSuffix + " VALUES (1, 'North')");
  // braw gets the same columns as bcust, so the raw insert writes the same row shape without going
  // through the record engine.
  for (const char* t : {"bcust", "braw"}) {
    Exec(*b.held, std::string("CREATE TABLE ") + t + kSuffix +
                      " (CustNo INTEGER PRIMARY KEY, Name VARCHAR(40), City VARCHAR(40), Credit NUMERIC(10,2), "
                      "RegionNo INTEGER)");
  }
  Fill(*b.held, "bbig" + kSuffix, 100000);
  Fill(*b.held, "bsmall" + kSuffix, 100);
  b.ready = true;
  return &b;
}

// Record classes reach the database through TheEnvironment, so this must run before any TDBRecord
// or TDBRecList is made.
void Use(Backend& b) { TheEnvironment = b.env.get(); }

void BM_InsertRawOdbc(benchmark::State& state) {
  Backend* b = Get(state.range(0) == 1);
  if (!b) return state.SkipWithError("no database");
  // Prepared once outside the loop, so only binding and executing are timed.
  TSqlStatement insert(*b->held);
  if (!SqlSucceeded(
          insert.Prepare("INSERT INTO braw" + kSuffix + " (CustNo,Name,City,Credit,RegionNo) VALUES (?,?,?,?,?)")))
    return state.SkipWithError(insert.Message());
  for (auto _ : state) {
    const std::string key = std::to_string(b->nextKey++);
    insert.BindParameter(0, 4, 10, 0, std::string_view(key));
    insert.BindParameter(1, 12, 40, 0, std::string_view("Customer"));
    insert.BindParameter(2, 12, 40, 0, std::string_view("Amsterdam"));
    insert.BindParameter(3, 2, 10, 2, std::string_view("1000.00"));
    insert.BindParameter(4, 4, 10, 0, std::string_view("1"));
    if (!SqlSucceeded(insert.Execute())) return state.SkipWithError(insert.Message());
  }
}

void BM_InsertRecord(benchmark::State& state) {
  Backend* b = Get(state.range(0) == 1);
  if (!b) return state.SkipWithError("no database");
  Use(*b);
  // The customer entity, whose RegionNo refers to region 1, inserted during setup.
  TDBRecord record(GlobalModel().entities[1]);
  for (auto _ : state) {
    // Cleared each iteration so values from the previous record do not carry over.
    record.Clear();
    record.SetNewValue("CustNo", std::to_string(b->nextKey++));
    record.SetNewValue("Name", "Customer");
    record.SetNewValue("City", "Amsterdam");
    record.SetNewValue("Credit", "1000.00");
    record.SetNewValue("RegionNo", "1");
    if (!record.Insert(true)) return state.SkipWithError(RecordErrorText().text().c_str());
  }
}

// The list is opened anew each iteration, so opening is timed every time, not just the first read.
void OpenAndReadFirst(benchmark::State& state, int entity) {
  Backend* b = Get(state.range(0) == 1);
  if (!b) return state.SkipWithError("no database");
  Use(*b);
  for (auto _ : state) {
    TDBRecList list(GlobalModel().entities[entity]);
    if (!list.LoadWhere("ORDER BY Id", "", nullptr)) return state.SkipWithError("the list could not be read");
    if (!list.RecordAt(0)) return state.SkipWithError("no first record");
  }
}
void BM_ListFirstOf100000(benchmark::State& state) { OpenAndReadFirst(state, 2); }
void BM_ListFirstOf100(benchmark::State& state) { OpenAndReadFirst(state, 3); }

// glibc's uordblks is the number of bytes currently allocated from the heap.
size_t HeapInUse() { return mallinfo2().uordblks; }

void WalkRows(benchmark::State& state, int rows) {
  Backend* b = Get(state.range(0) == 1);
  if (!b) return state.SkipWithError("no database");
  Use(*b);
  // The cache is sized from the settings before walking, so the peak reflects the default
  // configuration.
  record_cache::Allocate(GlobalSettings().recListCacheSize);
  size_t peak = 0;
  for (auto _ : state) {
    // Measured against the heap at the start of each iteration, so memory held from earlier
    // benchmarks is not counted.
    const size_t base = HeapInUse();
    TDBRecList list(GlobalModel().entities[2]);
    if (!list.LoadWhere("ORDER BY Id", "", nullptr)) return state.SkipWithError("the list could not be read");
    for (int i = 0; i < rows; ++i) {
      if (!list.RecordAt(i)) break;
      // Sampled only when i is 0, 256, 512 and so on, to keep mallinfo2 calls off most rows. The
      // check after the loop also catches rows past the last sample.
      if ((i & 255) == 0) peak = std::max(peak, HeapInUse() - base);
    }
    peak = std::max(peak, HeapInUse() - base);
  }
  // The peak over all iterations, in units of 1,000,000 bytes.
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
}
void BM_WalkAll100000(benchmark::State& state) { WalkRows(state, 100000); }
void BM_Walk2000(benchmark::State& state) { WalkRows(state, 2000); }

BENCHMARK(BM_InsertRawOdbc)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFirstOf100)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFirstOf100000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Fixed iteration counts keep the slow full walks from being repeated many times.
BENCHMARK(BM_Walk2000)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkAll100000)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

VARO_BENCH_RATIO("SQLite: record insert vs raw ODBC insert", "BM_InsertRecord/0", "BM_InsertRawOdbc/0");
VARO_BENCH_RATIO("PostgreSQL: record insert vs raw ODBC insert", "BM_InsertRecord/1", "BM_InsertRawOdbc/1");
VARO_BENCH_RATIO("SQLite: open list + first record, 100,000 vs 100 rows", "BM_ListFirstOf100000/0",
                 "BM_ListFirstOf100/0");
VARO_BENCH_RATIO("PostgreSQL: open list + first record, 100,000 vs 100 rows", "BM_ListFirstOf100000/1",
                 "BM_ListFirstOf100/1");

}  // namespace
}  // namespace varo
