// The import's processing on SQLite and PostgreSQL: inserts and updates through the record engine,
// failing lines listed and rolled back alone while the others are stored, related-record checks,
// skipped lines, batches across several transactions, Cancel, and the refusals before any line.
#include <gtest/gtest.h>

#include "import_fixture.h"

namespace varo::testing {
namespace {

// SqliteImport or PostgresImport: the two executables' tests keep apart in CTest.
#define IMPORT_CAT2(a, b) a##b
// Two levels so VARO_TEST_SUITE_PREFIX expands before the names are pasted.
#define IMPORT_CAT(a, b) IMPORT_CAT2(a, b)
#define IMPORT_SUITE IMPORT_CAT(VARO_TEST_SUITE_PREFIX, Import)
#define IMPORT_TEST(name) TEST_F(IMPORT_SUITE, name)
// Empty subclass whose only purpose is the per-backend suite name.
class IMPORT_SUITE : public ImportDbTest {};

IMPORT_TEST(InsertsUpdatesAndListsTheFailingLinesWhileStoringTheOthers) {
  // P1 exists beforehand, so its line is an update: of six data lines, P1 updates, P2 and P4
  // insert, P3, P5 and P6 fail.
  Exec("INSERT INTO " + Table("prod") + " (Code, Descr, Price, Stock) VALUES ('P1', 'Old', 1, 5)");
  const std::string input = dir_.Write("products.csv",
                                       "Code,Description,Unit Price,Added,In Stock,Ignored\n"
                                       "P1,Changed,\"(1,234.50)\",31/12/2024,7,x\n"
                                       "P2,A long description,$15%,2025-01-01,3\n"
                                       "P3,Negative,1,01/01/2025,-1\n"    // the validation refuses
                                       "P5,Too many,1,01/01/2025,5000\n"  // the database refuses
                                       "P6,Bad date,1,31/02/2025,1\n"     // no such date
                                       "P4,Short,2\n");                   // fewer columns
  ImportTemplate t = ProductTemplate("products.csv");
  // The extra column is read but mapped to no attribute, so "x" is stored nowhere.
  t.mappings.push_back({"Ignored", kNoTarget});
  const ImportTotals totals = Run(t);
  EXPECT_TRUE(totals.started);
  EXPECT_EQ(totals.lines, 6);
  EXPECT_EQ(totals.inserted, 2);
  EXPECT_EQ(totals.updated, 1);
  EXPECT_EQ(totals.failed, 3);
  // Header, progress line, three failures and the closing totals.
  ASSERT_EQ(list_.size(), 6u) << ::testing::PrintToString(list_);
  EXPECT_EQ(list_[0], "Processing template Products...");
  EXPECT_EQ(list_[1], "6 lines processed...");
  // Each failure names its line in the file (the name line is line 1).
  EXPECT_EQ(list_[2].rfind("Line 4: ", 0), 0u) << list_[2];
  EXPECT_NE(list_[2].find("Stock"), std::string::npos) << list_[2];  // the validation's message
  EXPECT_EQ(list_[3].rfind("Line 5: ", 0), 0u) << list_[3];
  EXPECT_NE(list_[3].find("onstraint"), std::string::npos) << list_[3];  // the database's message
  EXPECT_EQ(list_[4].rfind("Line 6: ", 0), 0u) << list_[4];
  EXPECT_NE(list_[4].find("31/02/2025"), std::string::npos) << list_[4];
  EXPECT_EQ(list_[5], "6 lines processed, 2 records inserted, 1 records updated.");

  const std::string prod = Table("prod");
  EXPECT_EQ(Scalar("SELECT Descr FROM " + prod + " WHERE Code = 'P1'"), "Changed");
  EXPECT_EQ(Scalar("SELECT Stock FROM " + prod + " WHERE Code = 'P1'"), "7");
  // "(1,234.50)": the parentheses make it negative and the thousands separator is dropped, giving
  // -1234.5.
  EXPECT_EQ(std::stod(Scalar("SELECT Price FROM " + prod + " WHERE Code = 'P1'")), -1234.5);
  // The DD/MM/YYYY flag reads 31/12/2024, stored as an ISO date.
  EXPECT_EQ(Scalar("SELECT Added FROM " + prod + " WHERE Code = 'P1'"), "2024-12-31");
  EXPECT_EQ(Scalar("SELECT Descr FROM " + prod + " WHERE Code = 'P2'"), "A long des");  // cut to 10
  // "$15%" stores 15: the signs are dropped and the percent does not divide by 100.
  EXPECT_EQ(std::stod(Scalar("SELECT Price FROM " + prod + " WHERE Code = 'P2'")), 15.0);
  // The short P4 line leaves In Stock NULL, which Scalar shows as "<null>".
  EXPECT_EQ(Scalar("SELECT Stock FROM " + prod + " WHERE Code = 'P4'"), "<null>");
  // P1, P2 and P4; the three failing lines left no row.
  EXPECT_EQ(Count("prod"), "3");
}

IMPORT_TEST(RelatedRecordsAreCheckedUnlessTheTemplateSaysNotAndFixedValuesApply) {
  Exec("INSERT INTO " + Table("prod") + " (Code, Price) VALUES ('P1', 1)");
  // Tab-separated with no name line, so the columns are known as "Field 0", "Field 1", "Field 2".
  dir_.Write("lines.txt", "1\t1\tP1\n1\t2\tNOPE\n");
  ImportTemplate t;
  t.name = "Lines";
  t.inputFilename = dir_.File("lines.txt");  // an absolute name
  t.outputTable = "order line";              // titles compare without letter case
  t.fieldSeparator = '\t';
  t.fieldNames = false;
  t.mappings = {{"Field 0", "Order No"}, {"Field 1", "Line"}, {"Field 2", "Product"}};
  // Quantity 4 goes to every line; the empty fixed value for Line does not override the mapped
  // column, as LineNo 1 and 2 show.
  t.values = {{"Quantity", "4"}, {"Line", ""}};
  Run(t);
  ASSERT_EQ(list_.size(), 4u) << ::testing::PrintToString(list_);
  EXPECT_EQ(list_[2].rfind("Line 2: No related record for relationship: ", 0), 0u) << list_[2];
  EXPECT_EQ(list_[3], "2 lines processed, 1 records inserted, 0 records updated.");
  EXPECT_EQ(Scalar("SELECT Qty FROM " + Table("line") + " WHERE LineNo = 1"), "4");

  // Second run: (1,1) now exists and is updated, and (1,2) with NOPE is inserted without the
  // check.
  t.validateRelatedRecords = false;
  Run(t);
  EXPECT_EQ(list_.back(), "2 lines processed, 1 records inserted, 1 records updated.");
  EXPECT_EQ(Count("line"), "2");
}

IMPORT_TEST(SkippedLinesBatchesAndCancel) {
  std::string text = "Code,Description\nskipped 1\nskipped 2\n";
  // 700 data lines follow the name line and two lines to skip.
  for (int i = 0; i < 700; ++i) text += "C" + std::to_string(i) + ",Item\n";
  dir_.Write("many.csv", text);
  ImportTemplate t = ProductTemplate("many.csv");
  t.skipRows = 2;
  // Unit Price is mandatory but not in the file; the fixed value supplies it for every line.
  t.values = {{"Unit Price", "2.50"}};
  int pumps = 0, pending = 0;
  ImportObserver o;
  o.pump = [&] { ++pumps; };
  // Every 37th poll reports pending input, forcing a commit before the pump.
  o.inputPending = [&] { return ++pending % 37 == 0; };  // input now and then: commit before pumping
  std::vector<std::string> progress;
  const ImportTotals totals = RunImport(t, dir_.path(), [&] {
    ImportObserver withList = o;
    withList.setProgress = [&](const std::string& s, bool) { progress.push_back(s); };
    return withList;
  }());
  EXPECT_EQ(totals.inserted, 700);
  // The pump runs once per stored line.
  EXPECT_EQ(pumps, 700);
  EXPECT_EQ(Count("prod"), "700");
  EXPECT_EQ(Count("prod", "Code LIKE 'skipped%' OR Code = 'Code'"), "0");
  // Seven reports at 0, 100 … 600 lines, then one with the total of 700.
  ASSERT_EQ(progress.size(), 8u);  // lines 0, 100, ... 600, then the total
  EXPECT_EQ(progress[1], "100 lines processed...");
  EXPECT_EQ(progress.back(), "700 lines processed...");

  // Cancel stops after the current line; what was done stays.
  Exec("DELETE FROM " + Table("prod"));
  int seen = 0;
  ImportObserver cancel;
  // True on the third poll: three lines are stored before the run stops.
  cancel.cancelRequested = [&] { return ++seen == 3; };
  const ImportTotals stopped = Run(t, cancel);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(stopped.lines, 3);
  EXPECT_EQ(Count("prod"), "3");
  ASSERT_GE(list_.size(), 2u);
  EXPECT_EQ(list_[list_.size() - 2], "Import cancelled after 3 lines.");
  EXPECT_EQ(list_.back(), "3 lines processed, 3 records inserted, 0 records updated.");
}

IMPORT_TEST(RefusalsBeforeAnyLine) {
  ImportTemplate none;
  // A default template has no name and is refused with a single message.
  EXPECT_FALSE(Run(none).started);
  EXPECT_EQ(list_, (std::vector<std::string>{"No template has been loaded."}));

  ImportTemplate missing = ProductTemplate("missing.csv");
  EXPECT_FALSE(Run(missing).started);
  // The header is listed and the progress line left empty before the file error.
  EXPECT_EQ(list_, (std::vector<std::string>{"Processing template Products...", "",
                                             "Could not open input file missing.csv."}));

  dir_.Write("x.csv", "a\n");
  ImportTemplate unknown = ProductTemplate("x.csv");
  // The input opens, but the destination title matches no entity.
  unknown.outputTable = "Nothing";
  EXPECT_FALSE(Run(unknown).started);
  EXPECT_EQ(list_.back(), "The destination table Nothing is not in the data model.");
}

}  // namespace
}  // namespace varo::testing
