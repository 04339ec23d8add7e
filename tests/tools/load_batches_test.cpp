// Loads in batches give what a load line by line gives: the lines whose key is stored already
// (found by the database's own comparison, whatever the file's form of the key), keys repeated
// within a batch, a line the database refuses in the middle of a batch, and lines refused before
// the database, over several batches, on SQLite and PostgreSQL.
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../db/db_backend.h"
#include "config/settings.h"
#include "db/environment.h"
#include "db/statement.h"
#include "model/model.h"
#include "records/record_list.h"
#include "support/global_model.h"
#include "support/temp_dir.h"
#include "support/ui_capture.h"
#include "tools/dump_load/dump_table.h"

#define SUITE_NAME(prefix, name) SUITE_NAME_(prefix, name)
#define SUITE_NAME_(prefix, name) prefix##name

namespace varo::testing {
namespace {

constexpr const char* kModel = R"yaml(
name: batches
entities:
  - name: part{P}
    title: Part
    attributes:
      - {name: PartNo, label: Part, sqlType: INTEGER, key: true}
      - {name: Code, label: Code, sqlType: VARCHAR(10), key: true}
      - {name: Text, label: Text, sqlType: VARCHAR(20)}
      - {name: Price, label: Price, sqlType: "NUMERIC(8,2)"}
)yaml";

class SUITE_NAME(VARO_TEST_SUITE_PREFIX, LoadBatchesTest) : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetSettings();
    record_cache::Allocate(64);
    std::string model = kModel;
    const std::string suffix = "_" + std::to_string(getpid());
    model.replace(model.find("{P}"), 3, suffix);
    name_ = "part" + suffix;
    test::LoadGlobalModel(dir_, model);
    CreateTable("part",
                "(PartNo INTEGER, Code VARCHAR(10), Text VARCHAR(20), Price NUMERIC(8,2), "
                "CHECK (Text <> 'refused'), PRIMARY KEY (PartNo, Code))");
    TheEnvironment = env_.get();
  }
  void TearDown() override {
    record_cache::Free();
    TheEnvironment = nullptr;
    DbTest::TearDown();
    ResetModel(GlobalModel());
  }
  std::string Count(const std::string& where) {
    return Scalar("SELECT COUNT(*) FROM " + Table("part") + " WHERE " + where);
  }

  test::TempDir dir_;
  test::UiCapture ui_;
  std::string name_;
};

#define BATCH_TEST(name) TEST_F(SUITE_NAME(VARO_TEST_SUITE_PREFIX, LoadBatchesTest), name)

// Three batches of B = kLoadBatchLines records, the last one of 100 (file line = record + 2):
//  batch 1: keys 1 to 50 are stored already ("old"); record 10 writes its number as "010" (the
//           same key to the database), record 20 its code as "K20" (another key: codes compare
//           with letter case), so 49 are found and B - 49 inserted;
//  batch 2: record B+10 repeats record B+5's key as "0<B+5>", record B+30 is (B+29, "K<B+29>"):
//           the first is found (inserted a moment before in the same batch), the second is new;
//  batch 3: record 2B+10 breaks the table's CHECK (listed with its line, the batch's others
//           stored), record 2B+20 repeats the stored key (1, "k1"), record 2B+30 is refused before
//           the database.
BATCH_TEST(LoadInBatchesGivesWhatALoadLineByLineGives) {
  const long b = kLoadBatchLines, records = 2 * b + 100;
  for (int i = 1; i <= 50; ++i) {
    Exec("INSERT INTO " + Table("part") + " (PartNo, Code, Text, Price) VALUES (" + std::to_string(i) + ", 'k" +
         std::to_string(i) + "', 'old', 1.50)");
  }
  std::string text = name_ + "\tquoted\r\nPartNo\tCode\tText\tPrice\r\n";
  for (long r = 1; r <= records; ++r) {
    std::string number = std::to_string(r), code = "k" + number, value = "new";
    if (r == 10) number = "010";
    if (r == 20) code = "K20";
    if (r == b + 10) number = "0" + std::to_string(b + 5), code = "k" + std::to_string(b + 5);
    if (r == b + 30) number = std::to_string(b + 29), code = "K" + std::to_string(b + 29);
    if (r == 2 * b + 10) value = "refused";
    if (r == 2 * b + 20) number = "1", code = "k1";
    if (r == 2 * b + 30) number = "x";
    text += number + "\t" + code + "\t" + value + "\t" + std::to_string(r % 90) + ".25\r\n";
  }
  const std::string file = dir_.File("parts.dmp");
  std::ofstream(file, std::ios::binary) << text;

  const long inserted = (b - 49) + (b - 1) + 97;
  const LoadResult r = LoadTableFile(name_, file);
  EXPECT_EQ(r.inserted, inserted);
  EXPECT_EQ(r.present, 49 + 1 + 1);
  EXPECT_EQ(r.failed, 2);
  EXPECT_FALSE(r.complete);
  EXPECT_TRUE(r.problem.empty()) << r.problem;
  ASSERT_EQ(r.failures.size(), 2u);
  // Refusals before the database are listed as they are read, the database's at its batch's end.
  EXPECT_EQ(r.failures[0], "line " + std::to_string(2 * b + 32) + ": PartNo: \"x\" is not a number");
  EXPECT_EQ(r.failures[1].rfind("line " + std::to_string(2 * b + 12) + ": ", 0), 0u) << r.failures[1];

  const auto n = [](long v) { return std::to_string(v); };
  EXPECT_EQ(Count("1 = 1"), n(50 + inserted));
  EXPECT_EQ(Count("Text = 'old'"), "50");  // a stored key keeps its record
  EXPECT_EQ(Count("PartNo = 10"), "1");
  EXPECT_EQ(Count("PartNo = 20"), "2");  // k20 and K20
  EXPECT_EQ(Count("PartNo = " + n(b + 5)), "1");
  EXPECT_EQ(Count("PartNo = " + n(b + 29)), "2");
  EXPECT_EQ(Count("PartNo = " + n(2 * b + 10)), "0");
  EXPECT_EQ(Count("PartNo = " + n(2 * b + 11) + " AND Text = 'new' AND Price = " + n((2 * b + 11) % 90) + ".25"), "1");

  // Loaded again, every line is found stored (record 2B+10 is refused again) and nothing changes.
  const LoadResult again = LoadTableFile(name_, file);
  EXPECT_EQ(again.inserted, 0);
  EXPECT_EQ(again.present, records - 2);
  EXPECT_EQ(again.failed, 2);
  EXPECT_EQ(Count("1 = 1"), n(50 + inserted));
}

}  // namespace
}  // namespace varo::testing
