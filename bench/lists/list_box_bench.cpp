// Record list boxes over long results, on SQLite and PostgreSQL (argument 0 and 1; PostgreSQL runs
// when VARO_TEST_PG names a server, see scripts/setup.d/postgres.sh):
//  - opening a view box on all records of a table and drawing its first screen, 100,000 rows
//    against 100 (the box fetches a first page, not the result, so this stays near 1);
//  - the same, then scrolling screen by screen through the first 96 rows, drawing each screen as
//    a display does (owner-data rows: only the visible ones are formatted), 100,000 against 100.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

// The windowing layer's names first: the ODBC headers define some of them as macros.
#include "win/headless.h"
#include "win/win.h"
#include "forms/lists/typed_list_boxes.h"

#include "config/connection_settings.h"
#include "config/settings.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "expr/model_expressions.h"
#include "model/model.h"
#include "ratio.h"
#include "records/record_list.h"

namespace varo {
namespace {

const std::string kSuffix = "_" + std::to_string(getpid());

struct Backend {
  std::unique_ptr<TSqlEnvironment> env;
  std::unique_ptr<TSqlConnection> held;
  std::string directory;
  bool ready = false;
};

void Exec(TSqlConnection& c, const std::string& sql) {
  TSqlStatement s(c);
  if (!SqlSucceeded(s.ExecDirect(sql))) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), s.Message());
    std::abort();
  }
}

// Two tables of the same shape: 100,000 rows and 100.
void BuildModel() {
  DataModel& m = GlobalModel();
  if (!m.entities.empty()) return;
  auto attribute = [](const char* name, const char* type, int length, bool key = false) {
    Attribute a;
    a.name = a.label = name;
    a.sqlType = type;
    a.key = key;
    a.displayLength = length;
    return a;
  };
  Entity big, small;
  big.name = "lbig" + kSuffix;
  small.name = "lsmall" + kSuffix;
  big.viewClause = small.viewClause = "ORDER BY Id";
  big.attributes = small.attributes = {attribute("Id", "INTEGER", 8, true), attribute("Name", "VARCHAR(40)", 30),
                                       attribute("Amount", "NUMERIC(12,2)", 12), attribute("Since", "DATE", 10)};
  m.entities = {big, small};
  ResolveModel(m);
}

void Fill(TSqlConnection& c, const std::string& table, int rows) {
  Exec(c, "CREATE TABLE " + table + " (Id INTEGER PRIMARY KEY, Name VARCHAR(40), Amount NUMERIC(12,2), Since DATE)");
  Exec(c, "INSERT INTO " + table +
              " (Id, Name, Amount, Since) WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL "
              "SELECT x + 1 FROM s WHERE x < " +
              std::to_string(rows) +
              ") SELECT x, 'Name number ' || x, x * 1.5, "
              "'2024-05-01' FROM s");
}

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
    char pattern[] = "/tmp/varo-list-bench-XXXXXX";
    b.directory = mkdtemp(pattern) ? pattern : "/tmp";
    ConnectionSettings settings;
    settings.databaseName = "bench";
    connection = DriverConnectionString(settings, b.directory);
  }
  b.env = std::make_unique<TSqlEnvironment>();
  b.held = std::make_unique<TSqlConnection>(*b.env);
  if (!SqlSucceeded(b.held->ConnectDriver(connection, 1))) return nullptr;
  for (const char* t : {"lbig", "lsmall"}) {
    TSqlStatement drop(*b.held);
    (void)drop.ExecDirect(std::string("DROP TABLE IF EXISTS ") + t + kSuffix);  // the fill reports a leftover
  }
  Fill(*b.held, "lbig" + kSuffix, 100000);
  Fill(*b.held, "lsmall" + kSuffix, 100);
  b.ready = true;
  return &b;
}

// A window that answers its list view's owner-data requests, as the program's windows do.
win::LRESULT HostProc(win::HWND h, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  if (msg == win::WM_NOTIFY && HandleRecListNotify(reinterpret_cast<win::NMHDR*>(lParam))) return 0;
  return win::DefWindowProcA(h, msg, wParam, lParam);
}

// Opens a view box of all records of `entity` on a list view and draws screens: the first, then
// (when `scroll`) one screen further at a time until row 95 has been shown.
void OpenAndScroll(benchmark::State& state, int entity, bool scroll) {
  Backend* b = Get(state.range(0) == 1);
  if (!b) return state.SkipWithError("no database");
  TheEnvironment = b->env.get();
  record_cache::Allocate(GlobalSettings().recListCacheSize);
  win::HeadlessDriver driver;
  win::WNDCLASSA host{};
  host.lpfnWndProc = &HostProc;
  host.lpszClassName = "VaroBenchListHost";
  win::RegisterClassA(&host);
  const win::HWND window = win::CreateWindowExA(0, "VaroBenchListHost", "Host", win::WS_POPUP | win::WS_VISIBLE, 0, 0,
                                                620, 420, 0, 0, 0, nullptr);
  const win::HWND view = win::CreateWindowExA(0, "SysListView32", "",
                                              win::WS_CHILD | win::WS_VISIBLE | win::LVS_REPORT | win::LVS_OWNERDATA, 0,
                                              0, 600, 400, window, 0, 0, nullptr);
  for (auto _ : state) {
    TViewRecListBox box(view, nullptr, nullptr, nullptr, &GlobalModel().entities[static_cast<size_t>(entity)]);
    // The owner-data cells come from the box; a display only asks for the rows on the screen.
    win::ControlSnapshot screen = driver.Control(view);
    benchmark::DoNotOptimize(screen.rows.size());
    if (!scroll) continue;
    const int perPage = static_cast<int>(win::SendMessageA(view, win::LVM_GETCOUNTPERPAGE, 0, 0));
    for (int row = perPage; row < 96 + perPage; row += perPage) {
      // Drawing the screen hints the rows it shows; the box fetches a page when they reach its end.
      win::SendMessageA(view, win::LVM_ENSUREVISIBLE, static_cast<win::WPARAM>(std::min(row, 95)), 0);
      screen = driver.Control(view);
      if (screen.rows.empty() || screen.rows.back().cells[0].empty()) return state.SkipWithError("no rows drawn");
      benchmark::DoNotOptimize(screen.rows.size());
    }
  }
  win::DestroyWindow(window);
  record_cache::Free();
}
void BM_OpenViewOf100000(benchmark::State& state) { OpenAndScroll(state, 0, false); }
void BM_OpenViewOf100(benchmark::State& state) { OpenAndScroll(state, 1, false); }
void BM_ScrollViewOf100000(benchmark::State& state) { OpenAndScroll(state, 0, true); }
void BM_ScrollViewOf100(benchmark::State& state) { OpenAndScroll(state, 1, true); }

BENCHMARK(BM_OpenViewOf100)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenViewOf100000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollViewOf100)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollViewOf100000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

VARO_BENCH_RATIO("SQLite: open view box + first screen, 100,000 vs 100 rows", "BM_OpenViewOf100000/0",
                 "BM_OpenViewOf100/0");
VARO_BENCH_RATIO("PostgreSQL: open view box + first screen, 100,000 vs 100 rows", "BM_OpenViewOf100000/1",
                 "BM_OpenViewOf100/1");
VARO_BENCH_RATIO("SQLite: open + scroll 96 rows screen by screen, 100,000 vs 100 rows", "BM_ScrollViewOf100000/0",
                 "BM_ScrollViewOf100/0");
VARO_BENCH_RATIO("PostgreSQL: open + scroll 96 rows screen by screen, 100,000 vs 100 rows", "BM_ScrollViewOf100000/1",
                 "BM_ScrollViewOf100/1");

}  // namespace
}  // namespace varo
