// The table-selection dialog (both directions) and the Output Records dialog through the headless
// driver, and the dump, load and output batch subcommands, on the import tests' shop tables (SQLite).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "forms/dialogs/app_services.h"
#include "import_fixture.h"
#include "model/model.h"
#include "records/record_list.h"
#include "tools/dump_load/dump_command.h"
#include "tools/dump_load/dump_dialog.h"
#include "tools/output/output_command.h"
#include "tools/output/output_dialog.h"
#include "win/headless.h"
#include "win/win.h"

namespace varo::testing {
namespace {

using namespace win;
using win::HWND;

// Reads in binary mode so CR LF line ends reach the checks unchanged, as the CSV header check
// below needs.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test registers a WhenModal callback on driver_ before opening a dialog; the callback drives
// the dialog while it is modal.
class DataDialogsTest : public ImportDbTest {
 protected:
  void TearDown() override {
    // The message is streamed only when the check fails, so front() is reached only when Errors()
    // holds something.
    EXPECT_TRUE(driver_.Errors().empty()) << driver_.Errors().front();
    while (HWND top = FindWindowA(nullptr, nullptr)) DestroyWindow(top);
    // Runs after the top windows are destroyed and before the base TearDown.
    driver_.RunUntilIdle();
    ImportDbTest::TearDown();
  }
  HeadlessDriver driver_;
};

TEST_F(DataDialogsTest, DumpThenLoadTheCheckedTables) {
  Exec("INSERT INTO " + Table("prod") + " (Code, Descr, Price) VALUES ('A1', 'Bolt', 1.50), ('A2', 'Nut', 2)");
  const std::string file = dir_.File("products.dmp");
  // Registered before OpenDumpTablesDialog, whose modal dialog triggers it.
  driver_.WhenModal([&](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    EXPECT_EQ(GetWindowTextString(dlg), "Dump Database Tables");
    EXPECT_EQ(d.Text(GetDlgItem(dlg, 140)), "Select the tables to dump:");
    EXPECT_EQ(d.Text(GetDlgItem(dlg, 1001)), "Product");
    EXPECT_EQ(d.Text(GetDlgItem(dlg, 1002)), "Order Line");
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1002), static_cast<UINT>(BST_CHECKED));
    d.SetText(GetDlgItem(dlg, 1101), file);
    // Order Line starts checked (checked just above); this click unchecks it, so only the two
    // Product rows are dumped, giving "2 records dumped from 1 table(s)".
    d.Click(GetDlgItem(dlg, 1002));  // unchecked: not dumped
    // Set up before OK is clicked, since OK leads to the result box; Answered() keeps each box's
    // text and caption.
    d.AnswerMessageBox(IDOK);
    d.Click(GetDlgItem(dlg, IDOK));
  });
  // The second argument chooses the direction: true dumps and false loads, as the two dialog
  // titles show.
  EXPECT_EQ(OpenDumpTablesDialog(0, true), 1);
  ASSERT_EQ(driver_.Answered().size(), 1u);
  EXPECT_EQ(driver_.Answered()[0].text, "2 records dumped from 1 table(s).");
  EXPECT_EQ(driver_.Answered()[0].caption, "Dump Tables");
  EXPECT_NE(ReadAll(file).find("A2\tNut"), std::string::npos);

  Exec("DELETE FROM " + Table("prod"));
  driver_.WhenModal([&](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    EXPECT_EQ(GetWindowTextString(dlg), "Load Database Tables");
    EXPECT_EQ(d.Text(GetDlgItem(dlg, 140)), "Select the tables to load:");
    d.SetText(GetDlgItem(dlg, 1101), file);
    // The table is still checked but has no file. The report below still counts 2 table(s), while
    // the 2 records all come from products.dmp.
    d.SetText(GetDlgItem(dlg, 1102), "");  // checked, but no file: nothing to load
    d.AnswerMessageBox(IDOK);
    d.Click(GetDlgItem(dlg, IDOK));
  });
  EXPECT_EQ(OpenDumpTablesDialog(0, false), 1);
  // Answered() accumulates across both dialogs, so the load's box is at index 1.
  ASSERT_EQ(driver_.Answered().size(), 2u);
  EXPECT_EQ(driver_.Answered()[1].text, "2 records loaded from 2 table(s).");
  EXPECT_EQ(Count("prod"), "2");
}

TEST_F(DataDialogsTest, OutputRecordsWritesTheListAndReports) {
  // The description holds markup, so the HTML page must escape it while the CSV keeps it as
  // written.
  Exec("INSERT INTO " + Table("prod") + " (Code, Descr, Price) VALUES ('A1', '<b>x</b>', 1.50)");
  Entity& e = *FindImportEntity("Product");
  TDBRecList list(e);
  // An empty where clause loads every row into the list.
  ASSERT_TRUE(list.LoadWhere("", "", nullptr));
  const std::string file = dir_.File("report.csv");
  driver_.WhenModal([&](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    EXPECT_EQ(GetWindowTextString(dlg), "Output Records");
    EXPECT_EQ(d.Text(GetDlgItem(dlg, 1000)), e.name + ".csv");
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1004), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1008), static_cast<UINT>(BST_CHECKED));
    d.SetText(GetDlgItem(dlg, 1000), file);
    // Choosing the format rewrites the file field's extension, so report.csv becomes report.htm.
    d.SelectText(GetDlgItem(dlg, 1002), "HTML text");  // the name follows the format
    EXPECT_EQ(d.Text(GetDlgItem(dlg, 1000)), dir_.File("report.htm"));
    d.Click(GetDlgItem(dlg, 1003));  // "Create": no viewer
    d.SetText(GetDlgItem(dlg, 1000), "");
    // OK stays disabled while the file name is empty.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
    d.SetText(GetDlgItem(dlg, 1000), dir_.File("report.htm"));
    d.Click(GetDlgItem(dlg, IDOK));
    // The result appears in field 140 and the dialog stays open, so a failing path can be tried
    // next.
    EXPECT_EQ(d.Text(GetDlgItem(dlg, 140)), "Output 1 records to the file " + dir_.File("report.htm") + ".");
    d.SetText(GetDlgItem(dlg, 1000), dir_.File("no/such/x.txt"));
    d.Click(GetDlgItem(dlg, IDOK));
    EXPECT_EQ(d.Text(GetDlgItem(dlg, 140)), "Could not create the output file " + dir_.File("no/such/x.txt") + "!");
    d.Click(GetDlgItem(dlg, IDCANCEL));
  });
  // Columns 0, 1 and 2 give the three headings checked in the CSV.
  OpenOutputDialog(0, e, &list, {0, 1, 2});
  const std::string page = ReadAll(dir_.File("report.htm"));
  EXPECT_NE(page.find("<td class='odd'>&lt;b&gt;x&lt;/b&gt;</td>"), std::string::npos) << page;
  const std::string csv = ReadAll(dir_.File("report.csv"));
  // The substring runs through the first "\n", so it covers the header and its CR LF.
  EXPECT_EQ(csv.substr(0, csv.find("\n") + 1), "\"Code\",\"Description\",\"Unit Price\"\r\n");  // CR LF records
  // Price 1.50 is written as "1.5…", so only that prefix is matched.
  EXPECT_NE(csv.find("\r\n\"A1\",\"<b>x</b>\",\"1.5"), std::string::npos) << csv;
}

}  // namespace
}  // namespace varo::testing

namespace varo::testing {
namespace {

// The batch subcommands' arguments, texts and exit statuses.
TEST_F(DataDialogsTest, BatchSubcommands) {
  Exec("INSERT INTO " + Table("prod") + " (Code, Descr, Price) VALUES ('A1', 'Bolt', 1.50), ('A2', 'Nut', 2)");
  const std::string product = P("prod{P}");
  std::ostringstream out, err;
  const std::string file = dir_.File("p.dmp");
  // --where keeps only A2, so one record is dumped and later loaded.
  EXPECT_EQ(RunDumpArguments({product, "-o", file, "--where", "Code = 'A2'"}, out, err), 0);
  EXPECT_EQ(out.str(), "1 records dumped from table " + product + ".\n");
  Exec("DELETE FROM " + Table("prod"));
  // Only out is cleared between steps; err keeps every message, so the "nosuch" text is found
  // among all of them.
  out.str("");
  EXPECT_EQ(RunLoadArguments({product, "-i", file}, out, err), 0);
  EXPECT_EQ(out.str(), "1 records loaded into table " + product + ".\n");
  // Failures while running (missing input, an uncreatable output, an unknown table) exit with 1.
  // Bad arguments exit with 2.
  EXPECT_EQ(RunLoadArguments({product, "-i", dir_.File("missing.dmp")}, out, err), 1);
  EXPECT_EQ(RunDumpArguments({product, "-o", dir_.File("no/such/p.dmp")}, out, err), 1);
  EXPECT_EQ(RunDumpArguments({"nosuch"}, out, err), 1);
  EXPECT_NE(err.str().find("Dump: Table nosuch does not exist!"), std::string::npos) << err.str();
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{}, {product, "-x"}, {product, product}}) {
    EXPECT_EQ(RunDumpArguments(bad, out, err), 2);
  }
  // The load subcommand refuses --where.
  EXPECT_EQ(RunLoadArguments({product, "--where", "x"}, out, err), 2);
  out.str("");
  const std::string txt = dir_.File("p.txt");
  EXPECT_EQ(RunOutputArguments({product, "-o", txt, "--no-headings"}, out, err), 0);
  EXPECT_EQ(out.str(), "Output 1 records to the file " + txt + ".\n");
  // Only A2 is in the table after the load, and without headings the file starts with its row:
  // "A2\tNut\t2".
  EXPECT_EQ(ReadAll(txt).substr(0, 8), "A2\tNut\t2");
  EXPECT_EQ(RunOutputArguments({product, "-o", txt, "--format", "pdf"}, out, err), 2);
  // No -o is given, and that exits with 2.
  EXPECT_EQ(RunOutputArguments({product}, out, err), 2);
}

}  // namespace
}  // namespace varo::testing
