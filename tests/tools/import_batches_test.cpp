// The import in batches stores what the import line by line stores: the same records, the same
// parents' totals and line counters, the same failures listed, whatever the batch size, with lines
// that fail in the middle of batches, lines whose number the order's counter gives, and an update
// that moves a line to another product (whose total is recalculated too), and lines that take values
// from related rows: their unit's name (a row the batch never writes, read once a batch; a unit that
// does not exist) and their order's total as it stands when they are stored (a row the batch
// changes, read fresh). On SQLite and PostgreSQL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "../db/db_backend.h"
#include "config/settings.h"
#include "db/environment.h"
#include "db/statement.h"
#include "model/model.h"
#include "records/record_list.h"
#include "support/global_model.h"
#include "support/temp_dir.h"
#include "support/ui_capture.h"
#include "tools/import/import_run.h"
#include "support/per_process.h"

namespace varo::testing {
namespace {

#define BATCHES_CAT2(a, b) a##b
#define BATCHES_CAT(a, b) BATCHES_CAT2(a, b)
#define SUITE_NAME_IMPORT_BATCHES BATCHES_CAT(VARO_TEST_SUITE_PREFIX, ImportBatches)

// Orders total their lines and count their line numbers; products total the quantities sold. A
// line keeps its unit's name and the total its order had before it.
constexpr const char* kModel = R"yaml(
name: shop
entities:
  - name: bunit{P}
    title: Unit
    attributes:
      - {name: Code, label: Code, sqlType: VARCHAR(4), key: true, mandatory: true}
      - {name: Name, label: Name, sqlType: VARCHAR(20)}
    relationships:
      - {name: Lines, withent: bline{P}, revname: Unit, primaryentname: bunit{P},
         foreignentname: bline{P}, showOnForeignSide: true}
  - name: bprod{P}
    title: Product
    attributes:
      - {name: Code, label: Code, sqlType: VARCHAR(12), key: true, mandatory: true}
      - {name: Price, label: Price, sqlType: "NUMERIC(10,2)"}
      - {name: Sold, label: Sold, sqlType: INTEGER, calculated: true, defaultValue: "SUM(Lines:Qty)"}
    relationships:
      - {name: Lines, withent: bline{P}, revname: Product, primaryentname: bprod{P},
         foreignentname: bline{P}, showOnForeignSide: true}
  - name: border{P}
    title: Order
    attributes:
      - {name: OrderNo, label: Order No, sqlType: INTEGER, key: true, mandatory: true}
      - {name: Total, label: Total, sqlType: "NUMERIC(12,2)", calculated: true, defaultValue: "SUM(Lines:Amount)"}
      - {name: LastLineNo, label: Last Line, sqlType: INTEGER, calculated: true, defaultValue: "MAX(Lines:LineNo)"}
    relationships:
      - {name: Lines, withent: bline{P}, revname: Order, primaryentname: border{P},
         foreignentname: bline{P}, showOnForeignSide: true}
  - name: bline{P}
    title: Order Line
    attributes:
      - {name: OrderNo, label: Order No, sqlType: INTEGER, key: true, mandatory: true,
         foreignrelname: Order, primattrname: OrderNo}
      - {name: LineNo, label: Line, sqlType: INTEGER, key: true, mandatory: true,
         defaultAtStore: "NEXTSEQUENCE('Order', 'LastLineNo')"}
      - {name: Code, label: Product, sqlType: VARCHAR(12), mandatory: true, foreignrelname: Product, primattrname: Code}
      - {name: Qty, label: Quantity, sqlType: INTEGER, validation: "Qty > 0"}
      - {name: Price, label: Unit Price, sqlType: "NUMERIC(10,2)", defaultAtStore: "IFNULL(Price, Product:Price)"}
      - {name: Amount, label: Amount, sqlType: "NUMERIC(12,2)", calculated: true, defaultValue: "Qty * Price"}
      - {name: Unit, label: Unit, sqlType: VARCHAR(4), foreignrelname: Unit, primattrname: Code,
         defaultAtStore: "IFNULL(Unit, 'EA')"}
      - {name: UnitName, label: Unit Name, sqlType: VARCHAR(20), defaultAtStore: "Unit:Name"}
      - {name: OrderTotal, label: Order Total, sqlType: "NUMERIC(12,2)", defaultAtStore: "Order:Total"}
    relationships:
      - {name: Order, withent: border{P}, revname: Lines, primaryentname: border{P}, foreignentname: bline{P}}
      - {name: Product, withent: bprod{P}, revname: Lines, primaryentname: bprod{P}, foreignentname: bline{P}}
      - {name: Unit, withent: bunit{P}, revname: Lines, primaryentname: bunit{P}, foreignentname: bline{P}}
)yaml";

// Lines of three orders; the empty line numbers come from the order's counter, so they depend on
// the totals of the lines before them. Failing lines: a quantity the validation refuses, an order
// and a product that do not exist, a price the database refuses, a unit that does not exist.
// "1,1,P2,4," updates line 1 of order 1 and moves it from P1 to P2. Lines without a unit take EA.
constexpr const char* kLines =
    "Order No,Line,Product,Quantity,Unit Price,Unit\n"
    "1,1,P1,2,,\n"
    "1,,P2,1,,KG\n"
    "1,5,P1,1,3.50,\n"
    "1,,P3,2,,KG\n"
    "2,1,P1,0,,\n"
    "2,1,P2,3,,\n"
    "9,1,P1,1,,\n"
    "2,2,PX,1,,\n"
    "1,1,P2,4,,KG\n"
    "3,,P1,1,,\n"
    "2,,P1,2,,XX\n"
    "1,,P1,1,,\n"
    "3,4,P3,1,-1,\n"
    "3,,P2,5,,KG\n"
    "2,7,P3,1,2.25,\n"
    "1,5,P3,2,,\n"
    "2,,P2,1,,KG\n"
    "3,,P1,3,1.10,\n";

class SUITE_NAME_IMPORT_BATCHES : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetSettings();
    record_cache::Allocate(1024);
    const std::string model = test::PerProcess(kModel);
    test::LoadGlobalModel(dir_, model);
    CreateTable("bprod", "(Code VARCHAR(12) PRIMARY KEY, Price NUMERIC(10,2), Sold INTEGER)");
    CreateTable("border", "(OrderNo INTEGER PRIMARY KEY, Total NUMERIC(12,2), LastLineNo INTEGER)");
    CreateTable("bunit", "(Code VARCHAR(4) PRIMARY KEY, Name VARCHAR(20))");
    CreateTable("bline",
                "(OrderNo INTEGER, LineNo INTEGER, Code VARCHAR(12), Qty INTEGER, "
                "Price NUMERIC(10,2) CHECK (Price >= 0), Amount NUMERIC(12,2), Unit VARCHAR(4), "
                "UnitName VARCHAR(20), OrderTotal NUMERIC(12,2), PRIMARY KEY (OrderNo, LineNo))");
    TheEnvironment = env_.get();
  }
  void TearDown() override {
    SetImportLineByLine(false);
    SetImportBatchLines(0);
    record_cache::Free();
    TheEnvironment = nullptr;
    DbTest::TearDown();
    ResetModel(GlobalModel());
  }

  // The tables as the run starts: three products, three orders with stale totals, two units.
  void Reset() {
    for (const char* t : {"bline", "border", "bprod", "bunit"}) {
      TSqlStatement s(*conn_);
      ASSERT_TRUE(SqlSucceeded(s.ExecDirect("DELETE FROM " + Table(t))) || s.ReturnCode() == odbc::kNoData)
          << s.Message();
    }
    Exec("INSERT INTO " + Table("bprod") + " (Code, Price, Sold) VALUES ('P1', 1.25, 0)");
    Exec("INSERT INTO " + Table("bprod") + " (Code, Price, Sold) VALUES ('P2', 10, 0)");
    Exec("INSERT INTO " + Table("bprod") + " (Code, Price, Sold) VALUES ('P3', 0.5, 0)");
    Exec("INSERT INTO " + Table("bunit") + " (Code, Name) VALUES ('EA', 'Each')");
    Exec("INSERT INTO " + Table("bunit") + " (Code, Name) VALUES ('KG', 'Kilogram')");
    for (int o = 1; o <= 3; ++o) {
      Exec("INSERT INTO " + Table("border") + " (OrderNo, Total, LastLineNo) VALUES (" + std::to_string(o) + ", 0, 0)");
    }
  }

  // Every row of the three tables, in key order.
  std::string Rows() {
    std::string out;
    const std::pair<const char*, const char*> tables[] = {
        {"bprod", "Code"}, {"border", "OrderNo"}, {"bline", "OrderNo, LineNo"}};
    for (const auto& [table, order] : tables) {
      TSqlStatement s(*conn_);
      EXPECT_TRUE(SqlSucceeded(s.ExecDirect("SELECT * FROM " + Table(table) + " ORDER BY " + order))) << s.Message();
      const int columns = static_cast<int>(s.Columns().size());
      std::string value;
      while (SqlSucceeded(s.Fetch())) {
        for (int c = 0; c < columns; ++c) {
          if (!SqlSucceeded(s.ReadText(c, value))) return out + "<read: " + s.Message() + ">";
          // Numbers in one form (SQLite gives 2.5 and 1 where PostgreSQL gives 2.50 and 1.00).
          char* end = nullptr;
          const double number = std::strtod(value.c_str(), &end);
          if (!value.empty() && end == value.c_str() + value.size()) {
            char text[64];
            std::snprintf(text, sizeof text, "%.2f", number);
            value = text;
          }
          out += (c ? "|" : "") + value;
        }
        out += "\n";
      }
      s.CloseCursor();
    }
    return out;
  }

  struct Outcome {
    ImportTotals totals;
    std::vector<std::string> list;
    std::string rows;
  };
  Outcome Run(bool lineByLine, long batchLines) {
    Reset();
    SetImportLineByLine(lineByLine);
    SetImportBatchLines(batchLines);
    ImportTemplate t;
    t.name = "Lines";
    t.inputFilename = dir_.Write("lines.csv", kLines);
    t.outputTable = "Order Line";
    for (const char* label : {"Order No", "Line", "Product", "Quantity", "Unit Price", "Unit"})
      t.mappings.push_back({label, label});
    Outcome o;
    ImportObserver observer;
    observer.addLine = [&](const std::string& text) { o.list.push_back(text); };
    o.totals = RunImport(t, dir_.path(), observer);
    o.rows = Rows();
    return o;
  }

  test::TempDir dir_;
  test::UiCapture ui_;
};

TEST_F(SUITE_NAME_IMPORT_BATCHES, BatchesStoreWhatLineByLineStores) {
  const Outcome reference = Run(true, 1);
  EXPECT_EQ(reference.totals.lines, 18);
  EXPECT_EQ(reference.totals.failed, 5) << ::testing::PrintToString(reference.list);
  EXPECT_EQ(reference.totals.updated, 2);
  // The counter gave order 1 the numbers 2, 6 (after line 5) and 7; each line inserted keeps its
  // unit's name and its order's total as the lines before it left it (16.00 = 2.50 + 10 + 3.50).
  EXPECT_NE(reference.rows.find("\n1.00|6.00|P3|2.00|0.50|1.00|KG|Kilogram|16.00\n"), std::string::npos)
      << reference.rows;
  EXPECT_NE(reference.rows.find("\n1.00|7.00|P1|1.00|1.25|1.25|EA|Each|54.50\n"), std::string::npos) << reference.rows;

  for (long batch : {1L, 4L, 250L}) {
    SCOPED_TRACE("batches of " + std::to_string(batch) + " lines");
    const Outcome batched = Run(false, batch);
    EXPECT_EQ(batched.rows, reference.rows);
    EXPECT_EQ(batched.list, reference.list);
    EXPECT_EQ(batched.totals.inserted, reference.totals.inserted);
    EXPECT_EQ(batched.totals.updated, reference.totals.updated);
    EXPECT_EQ(batched.totals.failed, reference.totals.failed);
  }
}

}  // namespace
}  // namespace varo::testing
