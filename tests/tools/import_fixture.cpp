// The import tests' database fixture (see import_fixture.h).
#include "import_fixture.h"

#include <unistd.h>

#include "config/settings.h"
#include "db/environment.h"
#include "model/model.h"
#include "records/record_list.h"
#include "support/global_model.h"
#include "support/per_process.h"

namespace varo::testing {
namespace {

constexpr const char* kModel = R"yaml(
name: shop
entities:
  - name: prod{P}
    title: Product
    attributes:
      - {name: Code, label: Code, sqlType: VARCHAR(12), displayLength: 12, key: true, mandatory: true,
         helpText: Product code}
      - {name: Descr, label: Description, sqlType: VARCHAR(20), displayLength: 10}
      - {name: Price, label: Unit Price, sqlType: "NUMERIC(10,2)", mandatory: true}
      - {name: Added, label: Added, sqlType: DATE, displayLength: 10, flags: DD/MM/YYYY}
      - {name: Stock, label: In Stock, sqlType: INTEGER, validation: "Stock IS NULL OR Stock >= 0"}
    relationships:
      - {name: Lines, withent: line{P}, revname: Product, primaryentname: prod{P},
         foreignentname: line{P}, showOnForeignSide: true}
  - name: line{P}
    title: Order Line
    attributes:
      - {name: OrderNo, label: Order No, sqlType: INTEGER, key: true, mandatory: true}
      - {name: LineNo, label: Line, sqlType: INTEGER, key: true, mandatory: true}
      - {name: Code, label: Product, sqlType: VARCHAR(12), foreignrelname: Product, primattrname: Code}
      - {name: Qty, label: Quantity, sqlType: INTEGER}
    relationships:
      - {name: Product, withent: prod{P}, revname: Lines, primaryentname: prod{P}, foreignentname: line{P}}
)yaml";

}  // namespace

// Delegates to test::PerProcess, which the model loading and the table names both rely on, so the
// model's entity names and the created tables agree.
std::string ImportDbTest::P(std::string text) const { return test::PerProcess(std::move(text)); }

void ImportDbTest::SetUp() {
  DbTest::SetUp();
  // Stops here when the base fixture skipped the test or already failed, leaving the model, cache
  // and environment untouched.
  if (IsSkipped() || HasFatalFailure()) return;
  ResetSettings();
  // The record cache is allocated before the model loads and is freed first in TearDown.
  record_cache::Allocate(1024);
  test::LoadGlobalModel(dir_, P(kModel));
  // The check makes a store fail in the database itself (not in the engine's own checks).
  CreateTable("prod",
              "(Code VARCHAR(12) PRIMARY KEY, Descr VARCHAR(20), Price NUMERIC(10,2), "
              "Added DATE, Stock INTEGER CHECK (Stock < 1000))");
  // No REFERENCES clause: a line whose product does not exist is refused only by the engine's
  // related-record check, which the template can turn off.
  CreateTable("line",
              "(OrderNo INTEGER, LineNo INTEGER, Code VARCHAR(12), Qty INTEGER, "
              "PRIMARY KEY (OrderNo, LineNo))");
  // Installed last, once the model and tables exist; TearDown clears it before the base fixture
  // closes the connection.
  TheEnvironment = env_.get();
}

// Reverse of SetUp: cache freed and environment cleared before the base teardown, then the global
// model reset.
void ImportDbTest::TearDown() {
  record_cache::Free();
  TheEnvironment = nullptr;
  DbTest::TearDown();
  ResetModel(GlobalModel());
}

std::string ImportDbTest::Count(const std::string& table, const std::string& where) {
  // An empty `where` adds no WHERE clause; the count comes back as text, e.g. "3".
  return Scalar("SELECT COUNT(*) FROM " + Table(table) + (where.empty() ? "" : " WHERE " + where));
}

ImportTemplate ImportDbTest::ProductTemplate(const std::string& input) {
  ImportTemplate t;
  t.name = "Products";
  t.inputFilename = input;
  t.outputTable = "Product";
  // Each label maps to itself, so the input's column names must equal the attribute labels.
  for (const char* label : {"Code", "Description", "Unit Price", "Added", "In Stock"}) {
    t.mappings.push_back({label, label});
  }
  return t;
}

ImportTotals ImportDbTest::Run(const ImportTemplate& t, ImportObserver observer) {
  // Cleared on each call so `list_` holds only this run's lines.
  list_.clear();
  observer.addLine = [this](const std::string& text) { list_.push_back(text); };
  // Overwrites the second entry in place, as the window's progress line; until two entries exist,
  // progress text is dropped.
  observer.setProgress = [this](const std::string& text, bool) {
    if (list_.size() > 1) list_[1] = text;
  };
  return RunImport(t, dir_.path(), observer);
}

}  // namespace varo::testing
