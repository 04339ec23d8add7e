// The record-engine fixture (see engine_fixture.h).
#include "engine_fixture.h"

#include <filesystem>

#include "db/environment.h"
#include "expr/expr_error.h"
#include "values/sql_type.h"
#include "records/record_list.h"
#include "support/per_process.h"

namespace varo::testing {

namespace {

// The shop model all engine tests load. Each entity name carries {P}, which P replaces before
// loading. Total, Lines and Members aggregate over a relationship. The shadow calculated
// attributes (CustName, Twice, PerShirt) get no column in the tables SetUp creates. PerShirt fails
// to evaluate when Shirt is 0.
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
  - name: team{P}
    attributes:
      - {name: TeamNo, label: Team, sqlType: INTEGER, key: true}
      - {name: Members, label: Members, sqlType: INTEGER, calculated: true, defaultValue: "COUNT(Players:PlayerNo)"}
    relationships:
      - {name: Players, withent: player{P}, revname: Team, primaryentname: team{P},
         foreignentname: player{P}, showOnForeignSide: true}
  - name: player{P}
    attributes:
      - {name: PlayerNo, label: Player, sqlType: INTEGER, key: true}
      - {name: TeamNo, label: Team, sqlType: INTEGER, foreignrelname: Team, primattrname: TeamNo}
      - {name: Shirt, label: Shirt, sqlType: INTEGER}
      - {name: PerShirt, label: Per shirt, sqlType: INTEGER, shadow: true, calculated: true,
         defaultValue: "100 / Shirt"}
    relationships:
      - {name: Team, withent: team{P}, revname: Players, primaryentname: team{P}, foreignentname: player{P}}
  - name: note{P}
    attributes:
      - {name: Id, label: Id, sqlType: INTEGER, key: true}
      - {name: Title, label: Title, sqlType: VARCHAR(20)}
      - {name: Body, label: Body, sqlType: VARCHAR(9000)}
)yaml";

}  // namespace

// Delegates to test::PerProcess. Log undoes the same suffix by removing "_" followed by this
// process id.
std::string EngineTest::P(std::string text) const { return test::PerProcess(std::move(text)); }

// The base SetUp runs first. If the backend is skipped or setup already failed, nothing below
// runs, and cwd_ stays empty for TearDown.
void EngineTest::SetUp() {
  DbTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  // Settings and the record cache are ready before the model is loaded. The tables follow the
  // model's columns, except that Vip, declared BIT in the model, is created as SMALLINT and shadow
  // attributes get no column.
  ResetSettings();
  record_cache::Allocate(1024);
  test::LoadGlobalModel(dir_, P(kModel));
  CreateTable("cust", "(CustNo INTEGER PRIMARY KEY, Name VARCHAR(20), Vip SMALLINT, Kind CHAR(1), Since DATE)");
  CreateTable("ord", "(OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, Total NUMERIC(12,2), Lines INTEGER)");
  CreateTable("line",
              "(OrderNo INTEGER, LineNo INTEGER, Qty INTEGER, Amount NUMERIC(12,2), PRIMARY KEY (OrderNo, LineNo))");
  CreateTable("node", "(Id INTEGER PRIMARY KEY, Parent INTEGER)");
  CreateTable("k3", "(A INTEGER, B INTEGER, C INTEGER, V VARCHAR(10), PRIMARY KEY (A, B, C))");
  CreateTable("team", "(TeamNo INTEGER PRIMARY KEY, Members INTEGER)");
  CreateTable("player", "(PlayerNo INTEGER PRIMARY KEY, TeamNo INTEGER, Shirt INTEGER)");
  CreateTable("note", "(Id INTEGER PRIMARY KEY, Title VARCHAR(20), Body VARCHAR(9000))");
  // The environment is installed only once the tables exist. TearDown clears it again before the
  // base fixture tears the database down.
  TheEnvironment = env_.get();
  // The old directory is saved before switching into the temporary folder, so TearDown can restore
  // it. The statement log is read from that folder.
  cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.path());
  // Logging starts last, so the CREATE TABLE statements above never appear in Log().
  SqlSpyOn = true;
}

// Undoes SetUp in reverse. Logging stops first; the directory is restored only if SetUp saved one;
// the cache is freed; the environment is cleared before the base teardown; the global model is
// reset last.
void EngineTest::TearDown() {
  SqlSpyOn = false;
  if (!cwd_.empty()) std::filesystem::current_path(cwd_);
  record_cache::Free();
  TheEnvironment = nullptr;
  DbTest::TearDown();
  ResetModel(GlobalModel());
}

// Lines come back with trailing CR/LF trimmed, the process suffix removed and empty lines dropped.
// For example, with pid 1234 "FROM cust_1234 WHERE" reads "FROM cust WHERE".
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
  // The file is closed before it is removed. Deleting it means the next call sees only statements
  // logged after this one.
  in.close();
  std::filesystem::remove(dir_.File(kSqlSpyLogName));
  return lines;
}

// "cust" becomes P("cust{P}"), the per-process entity name.
TDBRecord EngineTest::Rec(const std::string& base) const { return TDBRecord(P(base + "{P}")); }

// Vip is set to "0" because Vip and Kind are mandatory in the model. Since stays empty. The result
// is Insert's, and on failure the tests print RecordErrorText.
bool EngineTest::AddCustomer(int no, const std::string& name, const std::string& kind) {
  TDBRecord c = Rec("cust");
  c.SetNewValue("CustNo", std::to_string(no));
  c.SetNewValue("Name", name);
  c.SetNewValue("Vip", "0");
  c.SetNewValue("Kind", kind);
  return c.Insert(true);
}

// Total and Lines are calculated attributes, so only the key and the customer reference are set.
bool EngineTest::AddOrder(int no, int cust) {
  TDBRecord o = Rec("ord");
  o.SetNewValue("OrderNo", std::to_string(no));
  o.SetNewValue("CustNo", std::to_string(cust));
  return o.Insert(true);
}

// The amount is passed as text so a decimal such as "1.50" reaches the record unchanged.
bool EngineTest::AddLine(int order, int line, int qty, const std::string& amount) {
  TDBRecord l = Rec("line");
  l.SetNewValue("OrderNo", std::to_string(order));
  l.SetNewValue("LineNo", std::to_string(line));
  l.SetNewValue("Qty", std::to_string(qty));
  l.SetNewValue("Amount", amount);
  return l.Insert(true);
}

// Returns -1 when Scalar gives empty text or text starting with '<'. Any other non-numeric text
// makes std::stod throw.
double EngineTest::Num(const std::string& sql) {
  const std::string text = Scalar(sql);
  return text.empty() || text[0] == '<' ? -1 : std::stod(text);
}

// The expression is evaluated as VARCHAR up to 8192 characters. A failure becomes "E", the error
// code, a space, then the message, so a test can compare either outcome as one string.
std::string EngineTest::Eval(TDBRecord& r, const std::string& text) {
  if (r.EvaluateText(text, sqltype::kVarChar, 8192, 0)) return ScratchResult();
  return "E" + std::to_string(FieldExpressionError().code()) + " " + FieldExpressionError().text();
}

// An empty where adds no WHERE clause. For example, Count("ord", "CustNo=5") runs SELECT COUNT(*)
// FROM Table("ord") WHERE CustNo=5.
std::string EngineTest::Count(const std::string& table, const std::string& where) {
  return Scalar("SELECT COUNT(*) FROM " + Table(table) + (where.empty() ? "" : " WHERE " + where));
}

}  // namespace varo::testing
