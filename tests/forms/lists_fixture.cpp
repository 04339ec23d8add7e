// The list tests' fixture (see lists_fixture.h).
#include "lists_fixture.h"

#include <unistd.h>

#include <algorithm>

#include "config/settings.h"
#include "db/environment.h"
#include "forms/dialogs/form_classes.h"
#include "forms/dialogs/window_manager.h"
#include "model/model.h"
#include "forms/lists/rec_list_box.h"
#include "records/record_list.h"
#include "win/win.h"
#include "support/per_process.h"

namespace varo::testing {
namespace {

// Every "{P}" in this model is passed through P before loading, so entity names and the references
// between them carry the same per-process text; E and R look names up through that same P. The use
// entity refers to ref through three attributes, one for each part of ref's key.
constexpr const char* kModel = R"yaml(
name: lists
codeLists:
  - name: Sizes
    items: [{code: S, text: Small}, {code: M, text: Medium}, {code: L, text: Large}]
entities:
  - name: cust{P}
    title: Customer
    listTitle: All Customers
    viewClause: ORDER BY CustNo
    text174: "CustNo,Name['Customer''s name',30],Nope,Code[\"Co\"\"de\",0] ORDER BY CustNo"
    attributes:
      - {name: CustNo, label: Customer No, sqlType: INTEGER, displayLength: 8, key: true}
      - {name: Name, label: Name, sqlType: VARCHAR(40), displayLength: 20}
      - {name: Code, label: Code, sqlType: CHAR(4), displayLength: 4}
      - {name: Since, label: Since, sqlType: DATE, displayLength: 10}
      - {name: Vip, label: Vip, sqlType: BIT, displayLength: 1}
      - {name: Size, label: Size, sqlType: INTEGER, displayLength: 1, codelistname: Sizes}
      - {name: Pin, label: Pin, sqlType: VARCHAR(8), displayLength: 8, flags: "@PASSWORD"}
      - {name: Secret, label: Secret, sqlType: VARCHAR(8), displayLength: 8, flags: noshow}
      - {name: Hid, label: Hid, sqlType: INTEGER, displayLength: 3, hidden: true}
      - {name: Echo, label: Echo, sqlType: VARCHAR(40), shadow: true, calculated: true, defaultValue: "Name"}
    relationships:
      - {name: Orders, withent: ord{P}, caption: Orders, revname: Customer, primaryentname: cust{P},
         foreignentname: ord{P}, showOnForeignSide: true, placement: 3,
         listColumns: "OrderNo,Amount['Order''s total',12]", text88: OrderNo}
  - name: ord{P}
    title: Order
    listTitle: All Orders
    viewClause: ORDER BY OrderNo
    attributes:
      - {name: OrderNo, label: Order No, sqlType: INTEGER, displayLength: 8, key: true}
      - {name: CustNo, label: Customer, sqlType: INTEGER, displayLength: 8, foreignrelname: Customer,
         primattrname: CustNo, number73: -1}
      - {name: Amount, label: Amount, sqlType: "NUMERIC(12,2)", displayLength: 12}
    relationships:
      - {name: Customer, withent: cust{P}, caption: Customer, revname: Orders, primaryentname: cust{P},
         foreignentname: ord{P}, placement: 3}
  - name: item{P}
    title: Item
    attributes:
      - {name: No, label: No, sqlType: INTEGER, displayLength: 4, key: true}
      - {name: Price, label: Price, sqlType: "NUMERIC(10,2)", displayLength: 10, flags: "2"}
      - {name: Cost, label: Cost, sqlType: "NUMERIC(10,2)", displayLength: 10, flags: "$2"}
      - {name: Share, label: Share, sqlType: "NUMERIC(5,1)", displayLength: 6, flags: "%1"}
      - {name: Plain, label: Plain, sqlType: "NUMERIC(5,1)", displayLength: 6, flags: "@!"}
      - {name: Level, label: Level, sqlType: SMALLINT, codelistname: Sizes, flags: "@G"}
      - {name: Kind, label: Kind, sqlType: CHAR(1), displayLength: 1, codelistname: Sizes}
      - {name: Free, label: Free, sqlType: CHAR(6), displayLength: 6, codelistname: Sizes, flags: "@E"}
  - name: ref{P}
    title: Reference
    attributes:
      - {name: Code, label: Code, sqlType: VARCHAR(10), displayLength: 10, key: true}
      - {name: Day, label: Day, sqlType: DATE, displayLength: 10, key: true}
      - {name: No, label: No, sqlType: INTEGER, displayLength: 6, key: true}
      - {name: Label, label: Label, sqlType: VARCHAR(20), displayLength: 20}
    relationships:
      - {name: Users, withent: use{P}, revname: Ref, primaryentname: ref{P}, foreignentname: use{P},
         showOnForeignSide: true}
  - name: use{P}
    title: User
    attributes:
      - {name: Id, label: Id, sqlType: INTEGER, displayLength: 6, key: true}
      - {name: RCode, label: Code, sqlType: VARCHAR(10), displayLength: 10, foreignrelname: Ref,
         primattrname: Code, number73: -1}
      - {name: RDay, label: Day, sqlType: DATE, displayLength: 10, foreignrelname: Ref, primattrname: Day,
         number73: -1}
      - {name: RNo, label: No, sqlType: INTEGER, displayLength: 6, foreignrelname: Ref, primattrname: No}
    relationships:
      - {name: Ref, withent: ref{P}, caption: Reference, revname: Users, primaryentname: ref{P},
         foreignentname: use{P}, placement: 0, text88: "ORDER BY Code"}
)yaml";

// A plain window that answers its list views' owner-data requests through the registry.
constexpr const char* kHostClass = "VaroListHost";
// Only WM_NOTIFY messages that HandleRecListNotify takes are answered with 0; all other messages,
// including notifications it does not take, get default processing.
win::LRESULT HostProc(win::HWND h, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  if (msg == win::WM_NOTIFY && HandleRecListNotify(reinterpret_cast<win::NMHDR*>(lParam))) return 0;
  return win::DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

// PerProcess makes table and entity names unique per process, so runs that share one database do
// not collide.
std::string ListsTest::P(std::string text) const { return test::PerProcess(std::move(text)); }

// The base name gets the "{P}" suffix the model text uses, and P then turns it into the loaded
// name, e.g. "ord" becomes P("ord{P}").
Entity& ListsTest::E(const std::string& base) { return *FindEntity(GlobalModel(), P(base + "{P}")); }

const Relationship& ListsTest::R(const std::string& entityBase, const std::string& name) {
  return *FindRelationship(E(entityBase), name);
}

// DbTest::SetUp may skip the test or fail; the rest then stops, which leaves driver_ null so
// TearDown knows not to touch the display.
void ListsTest::SetUp() {
  DbTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  ResetSettings();
  WindowManager().Reset();
  record_cache::Allocate(1024);
  // The model is loaded after the settings and window manager are reset, so nothing left by an
  // earlier test sees the new model.
  test::LoadGlobalModel(dir_, P(kModel));
  // Echo has no column: it is a calculated shadow attribute.
  CreateTable("cust",
              "(CustNo INTEGER PRIMARY KEY, Name VARCHAR(40), Code CHAR(4), Since DATE, Vip SMALLINT, "
              "Size INTEGER, Pin VARCHAR(8), Secret VARCHAR(8), Hid INTEGER)");
  CreateTable("ord", "(OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, Amount NUMERIC(12,2))");
  CreateTable("ref", "(Code VARCHAR(10), Day DATE, No INTEGER, Label VARCHAR(20), PRIMARY KEY (Code, Day, No))");
  CreateTable("use", "(Id INTEGER PRIMARY KEY, RCode VARCHAR(10), RDay DATE, RNo INTEGER)");
  // Work connections opened by the code under test reach the test's database through this
  // environment.
  TheEnvironment = env_.get();
  driver_ = std::make_unique<win::HeadlessDriver>();
  // The form classes and the host class are registered after the driver exists, so windows created
  // later have a display to run on.
  ASSERT_TRUE(RegisterFormClasses());
  win::WNDCLASSA host{};
  host.lpfnWndProc = &HostProc;
  host.lpszClassName = kHostClass;
  win::RegisterClassA(&host);
}

// The display is shut down only if SetUp got as far as creating the driver.
void ListsTest::TearDown() {
  if (driver_) {
    EXPECT_TRUE(driver_->Errors().empty()) << driver_->Errors().front();
    while (win::HWND top = win::FindWindowA(nullptr, nullptr)) win::DestroyWindow(top);
    driver_->RunUntilIdle();
    driver_.reset();
  }
  // These steps undo SetUp in reverse order: the window manager, the record cache and the
  // environment are cleared before the database is torn down, and the model and settings last.
  WindowManager().Reset();
  record_cache::Free();
  TheEnvironment = nullptr;
  DbTest::TearDown();
  ResetModel(GlobalModel());
  ResetSettings();
}

// Rows are inserted at most 500 to a statement, e.g. first 1, count 1200 gives three statements:
// 1-500, 501-1000 and 1001-1200. Each amount is the order number plus .25, so order 7 has 7.25.
void ListsTest::InsertOrders(int customer, int first, int count) {
  constexpr int kChunk = 500;
  for (int start = first; start < first + count; start += kChunk) {
    std::string sql = "INSERT INTO " + Table("ord") + " VALUES ";
    for (int i = start; i < std::min(first + count, start + kChunk); ++i) {
      if (i != start) sql += ",";
      sql += "(" + std::to_string(i) + ", " + std::to_string(customer) + ", " + std::to_string(i) + ".25)";
    }
    Exec(sql);
  }
}

// With no parent, the list view gets a new 600 by 400 visible popup of the host class, kept in
// hosts_, so its owner-data requests reach HandleRecListNotify. With a parent given, that parent
// has to answer the list view's notifications itself.
win::HWND ListsTest::MakeListView(win::HWND parent) {
  win::HWND host = parent;
  if (!host) {
    host =
        win::CreateWindowExA(0, kHostClass, "Host", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 600, 400, 0, 0, 0, nullptr);
    hosts_.push_back(host);
  }
  return win::CreateWindowExA(
      0, "SysListView32", "",
      win::WS_CHILD | win::WS_VISIBLE | win::LVS_REPORT | win::LVS_OWNERDATA | win::LVS_SINGLESEL, 0, 0, 500, 300, host,
      0, 0, nullptr);
}

}  // namespace varo::testing
