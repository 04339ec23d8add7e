// The record-engine fixture (see engine_fixture.h).
#include "engine_fixture.h"

#include <filesystem>

#include "db/environment.h"
#include "records/record_list.h"

namespace varo::testing {

namespace {

constexpr const char* kModel = R"yaml(
name: shop
codeLists:
  - name: Kinds
    items: [{code: R, text: Retail}, {code: W, text: Wholesale}]
entities:
  - name: cust{P}
    attributes:
      - {name: CustNo, label: Customer, sqlType: INTEGER, key: true, mandatory: true}
      - {name: Name, label: Name, sqlType: VARCHAR(20), displayLength: 10}
      - {name: Vip, label: Vip, sqlType: BIT, mandatory: true}
      - {name: Kind, label: Kind, sqlType: CHAR(1), codelistname: Kinds, mandatory: true}
      - {name: Since, label: Since, sqlType: DATE}
    relationships:
      - {name: Orders, withent: ord{P}, revname: Customer, primaryentname: cust{P},
         foreignentname: ord{P}, showOnForeignSide: true}
  - name: ord{P}
    attributes:
      - {name: OrderNo, label: Order, sqlType: INTEGER, key: true, mandatory: true}
      - {name: CustNo, label: Customer, sqlType: INTEGER, foreignrelname: Customer, primattrname: CustNo}
      - {name: Total, label: Total, sqlType: "NUMERIC(12,2)", calculated: true, defaultValue: "SUM(Lines:Amount)"}
      - {name: Lines, label: Lines, sqlType: INTEGER, calculated: true, defaultValue: "COUNT(Lines:Qty)"}
      - {name: CustName, label: Name, sqlType: VARCHAR(20), shadow: true, calculated: true,
         defaultValue: "Customer:Name"}
    relationships:
      - {name: Customer, withent: cust{P}, revname: Orders, primaryentname: cust{P}, foreignentname: ord{P}}
      - {name: Lines, withent: line{P}, revname: Order, primaryentname: ord{P}, foreignentname: line{P},
         showOnForeignSide: true, text88: LineNo}
  - name: line{P}
    attributes:
      - {name: OrderNo, label: Order, sqlType: INTEGER, key: true, foreignrelname: Order, primattrname: OrderNo}
      - {name: LineNo, label: Line, sqlType: INTEGER, key: true}
      - {name: Qty, label: Quantity, sqlType: INTEGER, validation: "Qty > 0"}
      - {name: Amount, label: Amount, sqlType: "NUMERIC(12,2)"}
      - {name: Twice, label: Twice, sqlType: INTEGER, shadow: true, calculated: true, defaultValue: "Qty * 2"}
    relationships:
      - {name: Order, withent: ord{P}, revname: Lines, primaryentname: ord{P}, foreignentname: line{P}}
  - name: node{P}
    attributes:
      - {name: Id, label: Id, sqlType: INTEGER, key: true}
      - {name: Parent, label: Parent, sqlType: INTEGER, foreignrelname: Up, primattrname: Id}
    relationships:
      - {name: Down, withent: node{P}, revname: Up, primaryentname: node{P}, foreignentname: node{P},
         showOnForeignSide: true}
      - {name: Up, withent: node{P}, revname: Down, primaryentname: node{P}, foreignentname: node{P}}
  - name: k3{P}
    attributes:
      - {name: A, label: A, sqlType: INTEGER, key: true}
      - {name: B, label: B, sqlType: INTEGER, key: true}
      - {name: C, label: C, sqlType: INTEGER, key: true}
      - {name: V, label: V, sqlType: VARCHAR(10)}
)yaml";

}  // namespace

std::string EngineTest::P(std::string text) const {
  const std::string suffix = "_" + std::to_string(getpid());
  for (size_t at; (at = text.find("{P}")) != std::string::npos;) text.replace(at, 3, suffix);
  return text;
}

void EngineTest::SetUp() {
  DbTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  ResetSettings();
  record_cache::Allocate(1024);
  test::LoadGlobalModel(dir_, P(kModel));
  CreateTable("cust", "(CustNo INTEGER PRIMARY KEY, Name VARCHAR(20), Vip SMALLINT, Kind CHAR(1), Since DATE)");
  CreateTable("ord", "(OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, Total NUMERIC(12,2), Lines INTEGER)");
  CreateTable("line", "(OrderNo INTEGER, LineNo INTEGER, Qty INTEGER, Amount NUMERIC(12,2), PRIMARY KEY (OrderNo, LineNo))");
  CreateTable("node", "(Id INTEGER PRIMARY KEY, Parent INTEGER)");
  CreateTable("k3", "(A INTEGER, B INTEGER, C INTEGER, V VARCHAR(10), PRIMARY KEY (A, B, C))");
  TheEnvironment = env_.get();
  cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.path());
  SqlSpyOn = true;
}

void EngineTest::TearDown() {
  SqlSpyOn = false;
  if (!cwd_.empty()) std::filesystem::current_path(cwd_);
  record_cache::Free();
  TheEnvironment = nullptr;
  DbTest::TearDown();
  ResetModel(GlobalModel());
}

std::vector<std::string> EngineTest::Log() {
  std::vector<std::string> lines;
  std::ifstream in(dir_.File(kSqlSpyLogName));
  const std::string suffix = "_" + std::to_string(getpid());
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // Table names read without this process's suffix.
    for (size_t at; (at = line.find(suffix)) != std::string::npos;) line.erase(at, suffix.size());
    if (!line.empty()) lines.push_back(line);
  }
  in.close();
  std::filesystem::remove(dir_.File(kSqlSpyLogName));
  return lines;
}

std::string EngineTest::Count(const std::string& table, const std::string& where) {
  return Scalar("SELECT COUNT(*) FROM " + Table(table) + (where.empty() ? "" : " WHERE " + where));
}

}  // namespace varo::testing
