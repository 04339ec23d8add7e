// The import subcommand's function: the progress list on standard output, the exit status for a
// template or input file that cannot be used, a usage error, and the rights of the user.
#include <gtest/gtest.h>

#include <sstream>

#include "forms/dialogs/app_services.h"
#include "import_fixture.h"
#include "tools/import/import_command.h"

namespace varo::testing {
namespace {

class ImportCommandTest : public ImportDbTest {
 protected:
  void TearDown() override {
    Services() = AppServices{};
    ImportDbTest::TearDown();
  }
  int Command(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return RunImportArguments(args, out_, err_);
  }
  std::ostringstream out_, err_;
};

TEST_F(ImportCommandTest, PrintsTheListAndTheCountsAndFailsWhenAnyLineFails) {
  dir_.Write("p.csv", "Code,Description,Unit Price\nQ1,One,1\nQ2,Two,\n");
  ImportTemplate t = ProductTemplate("p.csv");  // relative: next to the template
  t.mappings.resize(3);
  ASSERT_TRUE(WriteTemplateFile(t, dir_.File("Products.tpl")));
  // A line that fails is listed with its line number; the others are stored; the status says 1.
  EXPECT_EQ(Command({dir_.File("Products.tpl")}), 1);
  EXPECT_EQ(out_.str(),
            "Processing template Products...\n"
            "Line 3: Mandatory field not filled out: : Unit Price\n"
            "2 lines processed...\n"
            "2 lines processed, 1 records inserted, 0 records updated.\n");
  EXPECT_EQ(err_.str(), "Import Wizard: 1 line of p.csv could not be stored.\n");
  // Every line stored: 0.
  dir_.Write("p.csv", "Code,Description,Unit Price\nQ3,Three,3\n");
  EXPECT_EQ(Command({dir_.File("Products.tpl")}), 0) << out_.str();
  EXPECT_EQ(err_.str(), "");

  EXPECT_EQ(Command({dir_.File("none.tpl")}), 1);
  EXPECT_NE(err_.str().find("none.tpl"), std::string::npos) << err_.str();
  t.inputFilename = "gone.csv";
  ASSERT_TRUE(WriteTemplateFile(t, dir_.File("Gone.tpl")));
  EXPECT_EQ(Command({dir_.File("Gone.tpl")}), 1);
  EXPECT_NE(out_.str().find("Could not open input file gone.csv."), std::string::npos) << out_.str();
  EXPECT_EQ(Command({}), 2);
  EXPECT_EQ(Command({"a.tpl", "b.tpl"}), 2);

  // Rights in force: storing and deleting in the destination are both needed.
  Services().rightsInForce = [] { return true; };
  Services().userRights = [](win::HWND, const std::string&, bool) { return 1; };
  EXPECT_EQ(Command({dir_.File("Products.tpl")}), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_NE(err_.str().find("Product"), std::string::npos) << err_.str();
}

}  // namespace
}  // namespace varo::testing
