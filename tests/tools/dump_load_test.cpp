// Dump and load of tables on SQLite and PostgreSQL: the file as written, round trips of hostile
// values, the older file form, shadows, keys, a second load and the refusals.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "../db/db_backend.h"
#include "config/settings.h"
#include "db/environment.h"
#include "model/model.h"
#include "records/record_list.h"
#include "support/global_model.h"
#include "support/temp_dir.h"
#include "support/ui_capture.h"
#include "tools/dump_load/dump_table.h"
#include "support/per_process.h"

#define SUITE_NAME(prefix, name) SUITE_NAME_(prefix, name)
#define SUITE_NAME_(prefix, name) prefix##name

namespace varo::testing {
namespace {

// Attributes 2 and 3 are shadows of Name and Note.
constexpr const char* kModel = R"yaml(
name: dumps
entities:
  - name: cust{P}
    title: Customer
    dumpFile: customers.txt
    attributes:
      - {name: Id, label: Id, sqlType: INTEGER, key: true, mandatory: true}
      - {name: Name, label: Shadow name, sqlType: VARCHAR(40), shadow: true}
      - {name: Note, label: Shadow note, sqlType: VARCHAR(4000), shadow: true}
      - {name: Name, label: Name, sqlType: VARCHAR(40)}
      - {name: Note, label: Note, sqlType: VARCHAR(12000)}
      - {name: Amount, label: Amount, sqlType: "NUMERIC(10,2)"}
      - {name: Born, label: Born, sqlType: DATE}
  - name: item{P}
    title: Item
    dumpFile: items
    attributes:
      - {name: OrderNo, label: Order, sqlType: INTEGER, key: true}
      - {name: LineNo, label: Line, sqlType: INTEGER, key: true}
      - {name: Text, label: Text, sqlType: VARCHAR(40)}
)yaml";

class SUITE_NAME(VARO_TEST_SUITE_PREFIX, DumpLoadTest) : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetSettings();
    record_cache::Allocate(64);
    test::LoadGlobalModel(dir_, P(kModel));
    CreateTable("cust",
                "(Id INTEGER PRIMARY KEY, Name VARCHAR(40), Note VARCHAR(12000), "
                "Amount NUMERIC(10,2), Born DATE)");
    CreateTable("item",
                "(OrderNo INTEGER, LineNo INTEGER, Text VARCHAR(40), CHECK (LineNo < 100), "
                "PRIMARY KEY (OrderNo, LineNo))");
    TheEnvironment = env_.get();
  }
  void TearDown() override {
    record_cache::Free();
    TheEnvironment = nullptr;
    DbTest::TearDown();
    ResetModel(GlobalModel());
  }
  std::string P(std::string text) const { return test::PerProcess(std::move(text)); }
  std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  // Inserts with bound values, so that any text can be stored.
  void InsertCustomer(int id, const std::string& name, const std::string& note) {
    TSqlStatement st(*conn_);
    ASSERT_TRUE(SqlSucceeded(st.Prepare("INSERT INTO " + Table("cust") +
                                        " (Id, Name, Note, Amount, Born) "
                                        "VALUES (?, ?, ?, 12.5, '2024-02-29')")));
    std::string i = std::to_string(id), n = name, t = note;
    st.BindParameter(0, 4, 10, 0, i);
    st.BindParameter(1, 12, 40, 0, n);
    st.BindParameter(2, 12, static_cast<uint32_t>(std::max<size_t>(t.size(), 1)), 0, t);
    ASSERT_TRUE(SqlSucceeded(st.Execute())) << st.Message();
  }
  std::string Cust() const { return P("cust{P}"); }

  test::TempDir dir_;
  test::UiCapture ui_;
};

#define DUMP_TEST(name) TEST_F(SUITE_NAME(VARO_TEST_SUITE_PREFIX, DumpLoadTest), name)

DUMP_TEST(DumpWritesFirstAttributeAndNonShadowsThenRecords) {
  InsertCustomer(1, "Ann", "plain");
  const std::string file = dir_.File("c.dmp");
  EXPECT_EQ(DumpTable(Cust(), file), 1);
  const std::string text = Read(file);
  EXPECT_EQ(text.substr(0, text.find("\r\n", text.find("\r\n") + 2) + 2),
            Cust() + "\tquoted\r\nId\tName\tNote\tAmount\tBorn\r\n");
  EXPECT_NE(text.find("1\tAnn\tplain\t12.5"), std::string::npos) << text;
  EXPECT_NE(text.find("2024-02-29\r\n"), std::string::npos) << text;
  // A where clause restricts the rows.
  EXPECT_EQ(DumpTable(Cust(), file, "Id > 1"), 0);
}

// Quotes, tabs, line breaks, a leading quote and a long value load back unchanged; the insert binds
// them, so a quote cannot change the statement.
DUMP_TEST(HostileValuesRoundTrip) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"O'Brien", "it's'); DROP TABLE x; --"}, {"tab\there", "line\nbreak"},
      {"\"quoted\"", "crlf\r\ninside\r"},      {"\"", "ends with quote\" \"\t\""},
      {"", std::string(10000, 'x') + "end"},
  };
  for (size_t i = 0; i < cases.size(); ++i) InsertCustomer(static_cast<int>(i + 1), cases[i].first, cases[i].second);
  const std::string file = dir_.File("c.dmp");
  ASSERT_EQ(DumpTable(Cust(), file), static_cast<long>(cases.size()));
  Exec("DELETE FROM " + Table("cust"));
  EXPECT_EQ(LoadTable(Cust(), file), static_cast<long>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string where = " FROM " + Table("cust") + " WHERE Id = " + std::to_string(i + 1);
    if (cases[i].second.size() > 8000) {  // the fixture's reader stops short of long values
      EXPECT_EQ(Scalar("SELECT LENGTH(Note)" + where), std::to_string(cases[i].second.size()));
      EXPECT_EQ(Scalar("SELECT SUBSTR(Note, 9995)" + where), "xxxxxxend");
    } else {
      EXPECT_EQ(Scalar("SELECT Note" + where), cases[i].second) << i;
    }
    if (!cases[i].first.empty()) { EXPECT_EQ(Scalar("SELECT Name" + where), cases[i].first) << i; }
    EXPECT_EQ(Scalar("SELECT Born" + where).substr(0, 10), "2024-02-29");
  }
  EXPECT_TRUE(ui_.boxes.empty());
  // The second load finds every key and inserts nothing.
  EXPECT_EQ(LoadTable(Cust(), file), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + Table("cust")), std::to_string(cases.size()));
}

// A file as older installations write it: no marker, values enclosed in quotes lose them, empty
// numbers and dates load as NULL, only the listed columns are inserted.
DUMP_TEST(OlderFileLoads) {
  const std::string file = dir_.File("old.dmp");
  Write(file, Cust() +
                  "\r\nId\tName\tAmount\tBorn\r\n"
                  "7\t\"Quoted name\"\t\t\r\n"
                  "8\tsay \"hi\"\t3.25\t2020-01-02\r\n"
                  "\r\n"
                  "9\t\"half\t1\t2021-03-04\n");
  EXPECT_EQ(LoadTable(Cust(), file), 3);
  EXPECT_EQ(Scalar("SELECT Name FROM " + Table("cust") + " WHERE Id = 7"), "Quoted name");
  EXPECT_EQ(Scalar("SELECT Amount FROM " + Table("cust") + " WHERE Id = 7"), "<null>");
  EXPECT_EQ(Scalar("SELECT Note FROM " + Table("cust") + " WHERE Id = 7"), "<null>");
  EXPECT_EQ(Scalar("SELECT Name FROM " + Table("cust") + " WHERE Id = 8"), "say \"hi\"");
  EXPECT_EQ(Scalar("SELECT Name FROM " + Table("cust") + " WHERE Id = 9"), "\"half");
}

// The existence test uses every key column; a line the database refuses is left out alone (on
// PostgreSQL its failure would otherwise spoil the lines around it).
DUMP_TEST(CompositeKeysAndRefusedLines) {
  const std::string file = dir_.File("items.dmp");
  Write(file,
        P("item{P}\tquoted\nOrderNo\tLineNo\tText\n1\t1\ta\n1\t2\tb\n1\t500\trefused\n1\t1\tduplicate\n2\t1\tc\n"));
  EXPECT_EQ(LoadTable(P("item{P}"), file), 3);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + Table("item")), "3");
  EXPECT_EQ(Scalar("SELECT Text FROM " + Table("item") + " WHERE OrderNo = 1 AND LineNo = 1"), "a");
}

// Values the columns cannot take are refused before anything is stored, each listed with its line
// in the file and the reason, and the other lines load; a line the database refuses is listed too.
DUMP_TEST(BadLinesAreListedWithTheirLineNumbers) {
  const std::string file = dir_.File("bad.dmp");
  Write(file, Cust() +
                  "\tquoted\r\nId\tName\tAmount\tBorn\r\n"
                  "1\tgood\t1.5\t2024-02-29\r\n"       // line 3
                  "2\tno such day\t1\t2023-02-29\r\n"  // line 4
                  "3\tnot a number\tabc\t\r\n"         // line 5
                  "4\t" +
                  std::string(41, 'n') +
                  "\t1\t\r\n"                         // line 6: Name takes 40
                  "5\tshort\r\n"                      // line 7
                  "6\tlast\t-2.25\t2024-12-31\r\n");  // line 8
  const LoadResult r = LoadTableFile(Cust(), file);
  EXPECT_EQ(r.inserted, 2);
  EXPECT_EQ(r.failed, 4);
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.failures, (std::vector<std::string>{"line 4: Born: \"2023-02-29\" is not a date",
                                                  "line 5: Amount: \"abc\" is not a number",
                                                  "line 6: Name: the value is 41 characters long; the column takes 40",
                                                  "line 7: 2 values where the column line names 4"}));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + Table("cust")), "2");
  EXPECT_EQ(Scalar("SELECT Name FROM " + Table("cust") + " WHERE Id = 6"), "last");

  // The database's own refusal (a CHECK) names the line and carries the database's message.
  const std::string items = dir_.File("items.dmp");
  Write(items, P("item{P}\tquoted\nOrderNo\tLineNo\tText\n1\t1\ta\n1\t500\trefused\n2\t1\tc\n"));
  const LoadResult checked = LoadTableFile(P("item{P}"), items);
  EXPECT_EQ(checked.inserted, 2);
  ASSERT_EQ(checked.failures.size(), 1u);
  EXPECT_EQ(checked.failures[0].rfind("line 4: ", 0), 0u) << checked.failures[0];
  EXPECT_GT(checked.failures[0].size(), 10u) << checked.failures[0];
  // The dialogs' box lists them.
  EXPECT_EQ(LoadTable(Cust(), file), 0);
  ASSERT_FALSE(ui_.boxes.empty());
  EXPECT_NE(ui_.boxes.back().text.find("line 5: Amount"), std::string::npos) << ui_.boxes.back().text;
}

DUMP_TEST(RefusalsLoadNothing) {
  const std::string file = dir_.File("x.dmp");
  // Another table's file.
  Write(file, "OTHER\r\nId\tName\r\n1\tx\r\n");
  EXPECT_EQ(LoadTable(Cust(), file), 0);
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, "Table name in file: OTHER, does not match table specified: " + Cust());
  EXPECT_EQ(ui_.boxes[0].caption, "Load Table Function");
  // A column list that is not the table's cannot reach the statement.
  Write(file, Cust() + "\r\nId\tName) values (1,'x'); drop table t; --\r\n2\ty\r\n");
  EXPECT_EQ(LoadTable(Cust(), file), 0);
  EXPECT_EQ(ui_.boxes.size(), 2u);
  // An unknown table, a missing file.
  EXPECT_EQ(LoadTable("nosuch", file), 0);
  EXPECT_EQ(ui_.boxes.back().text, "Unknown table: nosuch!");
  EXPECT_EQ(ui_.boxes.back().caption, "Load Table Function!");
  EXPECT_EQ(DumpTable("nosuch", file), 0);
  EXPECT_EQ(ui_.boxes.back().caption, "Dump Table Function!");
  EXPECT_EQ(LoadTable(Cust(), dir_.File("missing.dmp")), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + Table("cust")), "0");
}

DUMP_TEST(AllTablesUseDefaultNames) {
  InsertCustomer(1, "a", "b");
  Exec("INSERT INTO " + Table("item") + " VALUES (1, 1, 'x')");
  EXPECT_EQ(DumpAllTables(dir_.path()), 2);
  EXPECT_EQ(ui_.boxes.back().text, "2 records dumped from all tables.");
  EXPECT_EQ(ui_.boxes.back().caption, "Dump All Tables");
  EXPECT_FALSE(Read(dir_.File("customers.dmp")).empty());
  EXPECT_FALSE(Read(dir_.File("items.dmp")).empty());
  Exec("DELETE FROM " + Table("item"));
  EXPECT_EQ(LoadAllTables(dir_.path()), 1);
  EXPECT_EQ(ui_.boxes.back().text, "1 records loaded from all tables.");
}

}  // namespace
}  // namespace varo::testing
