// Import templates: the file name rule, the file format written and read back, the reading rules
// for files written by hand, and the list of a folder's templates.
#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_dir.h"
#include "tools/import/import_template.h"

namespace varo {
namespace {

TEST(ImportTemplateName, FileNameRuleAndRefusedNames) {
  EXPECT_EQ(TemplateFileName("Stock Count.old"), "Stock_Count.tpl");
  EXPECT_EQ(TemplateFileName("My Template"), "My_Template.tpl");
  EXPECT_EQ(TemplateFileName("a.b.c"), "a.tpl");
  EXPECT_EQ(TemplatePath("/app", "Stock Count"), "/app/Stock_Count.tpl");
  EXPECT_EQ(TemplateNameProblem("Stock Count.old"), "");
  // Names whose file would leave the application folder, or have no name at all.
  for (const char* bad : {"../x", "sub/x", "/etc/passwd", "a\\b", ".hidden", "", ".."}) {
    EXPECT_NE(TemplateNameProblem(bad), "") << bad;
  }
}

ImportTemplate Sample() {
  ImportTemplate t;
  t.name = "Stock Count";
  t.inputFilename = "/data/stock \"new\".csv";  // a quote inside a value reads back whole
  t.outputTable = "Product";
  t.fieldSeparator = '\t';
  t.fieldNames = false;
  t.validateRelatedRecords = false;
  t.skipRows = 3;
  t.mappings = {{"Code", "Code"}, {"Field 1", "<none>"}, {"", "<none>"}};
  t.values = {{"VAT %", "21"}, {"In Stock", ""}, {"Priority", "1"}};
  return t;
}

TEST(ImportTemplateFile, WritesTheFormatAndReadsItBack) {
  std::ostringstream out;
  WriteTemplate(Sample(), out);
  EXPECT_EQ(out.str(),
            "<WizardTemplate>\n"
            "Name=\"Stock Count\"\n"
            "InputFilename=\"/data/stock \"new\".csv\"\n"
            "OutputTable=\"Product\"\n"
            "FieldSeperator=\t\n"
            "FieldNames=0\n"
            "ValidateRelatedRecords=0\n"
            "SkipRows=3\n"
            "<WizardField>\nName=\"Code\"\nMappedTo=\"Code\"\n</WF>\n"
            "<WizardField>\nName=\"Field 1\"\nMappedTo=\"<none>\"\n</WF>\n"
            "<WizardField>\nMappedTo=\"<none>\"\n</WF>\n"
            "<WizardFieldValue>\nName=\"VAT %\"\nValue=\"21\"\n</WFV>\n"
            "<WizardFieldValue>\nName=\"Priority\"\nValue=\"1\"\n</WFV>\n"
            "</WT>\n");

  test::TempDir dir;
  ASSERT_TRUE(WriteTemplateFile(Sample(), dir.File("Stock_Count.tpl")));
  ImportTemplate back;
  ASSERT_TRUE(ReadTemplateFile(dir.File("Stock_Count.tpl"), back));
  const ImportTemplate want = Sample();
  EXPECT_EQ(back.name, want.name);
  EXPECT_EQ(back.inputFilename, want.inputFilename);
  EXPECT_EQ(back.outputTable, want.outputTable);
  EXPECT_EQ(back.fieldSeparator, '\t');
  EXPECT_FALSE(back.fieldNames);
  EXPECT_FALSE(back.validateRelatedRecords);
  EXPECT_EQ(back.skipRows, 3);
  ASSERT_EQ(back.mappings.size(), 3u);
  EXPECT_EQ(back.mappings[0].mappedTo, "Code");
  EXPECT_EQ(back.mappings[2].name, "");
  ASSERT_EQ(back.values.size(), 2u);  // the empty fixed value is not stored
  EXPECT_EQ(back.values[1].name, "Priority");
  EXPECT_EQ(back.values[1].value, "1");
}

TEST(ImportTemplateFile, ReadingRulesForHandWrittenFiles) {
  std::istringstream in(
      "<WizardTemplate>\r\n"         // CR LF line ends
      "  Name =\"Daily\"  \n"        // key trimmed, quoted value up to its quote
      "InputFilename= \"in.csv\"\n"  // not quoted: it starts with a blank
      "OutputTable= Customer  \n"    // unquoted value trimmed
      "no equals sign here\n"
      "\n"
      "FieldSeperator= \n"  // a blank separator survives the trimming
      "SkipRows=2x\n"       // numbers read as far as they go
      "Unknown=1\n"
      "<Mystery>\nName=\"not the template's\"\n</Mystery>\n"
      "<WizardField\nName=\"A\"\n</WF>\n"  // a section name without '>'
      "<WizardField>\nMappedTo=\"Name\"\n</WF>\n"
      "</WT>\n"
      "Name=\"after the end\"\n");
  ImportTemplate t;
  ReadTemplate(in, t);
  EXPECT_EQ(t.name, "Daily");
  EXPECT_EQ(t.inputFilename, "\"in.csv\"");
  EXPECT_EQ(t.outputTable, "Customer");
  EXPECT_EQ(t.fieldSeparator, ' ');
  EXPECT_EQ(t.skipRows, 2);
  EXPECT_TRUE(t.fieldNames);  // defaults stay where the file says nothing
  ASSERT_EQ(t.mappings.size(), 2u);
  EXPECT_EQ(t.mappings[0].name, "A");
  EXPECT_EQ(t.mappings[0].mappedTo, "<none>");
  EXPECT_EQ(t.mappings[1].mappedTo, "Name");
}

TEST(ImportTemplateFile, ListsReadableTemplatesOfAFolderByName) {
  test::TempDir dir;
  ImportTemplate a;
  a.name = "Zeta";
  ImportTemplate b;
  b.name = "Alpha";
  ASSERT_TRUE(WriteTemplateFile(a, dir.File("Zeta.tpl")));
  ASSERT_TRUE(WriteTemplateFile(b, dir.File("copy.TPL")));  // listed by its stored name
  dir.Write("notes.txt", "Name=\"x\"\n");
  std::filesystem::create_directory(dir.File("folder.tpl"));  // not a file: not listed
  const auto list = ListTemplates(dir.path());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Alpha");
  EXPECT_EQ(list[0].path, dir.File("copy.TPL"));
  EXPECT_EQ(list[1].name, "Zeta");
  ImportTemplate missing;
  EXPECT_FALSE(ReadTemplateFile(dir.File("none.tpl"), missing));
  EXPECT_FALSE(WriteTemplateFile(a, dir.File("no/such/folder.tpl")));
}

}  // namespace
}  // namespace varo
