// Splitting lines of delimited files, reading long and CR LF lines whole, the separator guess, and
// the conversions of texts by the attribute's type.
#include <gtest/gtest.h>

#include "config/settings.h"
#include "model/model.h"
#include "support/temp_dir.h"
#include "tools/import/import_convert.h"
#include "tools/import/line_split.h"
#include "values/sql_type.h"

namespace varo {
namespace {

using Fields = std::vector<std::string>;

TEST(ImportSplit, FieldsQuotesAndSeparators) {
  struct Case {
    const char* line;
    char separator;
    bool strip;
    Fields want;
  } cases[] = {
      {"a,b,c", ',', false, {"a", "b", "c"}},
      {",,", ',', false, {"", "", ""}},  // N separators give N + 1 fields
      {"", ',', false, {""}},
      {"\"Smith, J\",42", ',', false, {"\"Smith, J\"", "42"}},  // a quoted separator stays inside
      {"\"Smith, J\",42", ',', true, {"Smith, J", "42"}},
      {"\"say \"\"hi\"\"\",x", ',', true, {"say \"hi\"", "x"}},           // a doubled quote inside is one
      {"\"say \"\"hi\"\"\",x", ',', false, {"\"say \"\"hi\"\"\"", "x"}},  // kept as it is without stripping
      {"\"\"\"\"\"\",\"\"", ',', true, {"\"\"", ""}},                     // two quotes; an empty quoted field
      {"a\"\"b,\"x", ',', true, {"a\"\"b", "x"}},                         // not enclosed: one quote off each end
      {"\"open,b", ',', false, {"\"open,b"}},                             // an unclosed quote runs to the end
      {"a\tb~c", '\t', false, {"a", "b~c"}},
      {"a~b", '~', true, {"a", "b"}},
      {"\"", ',', true, {""}},
  };
  for (const Case& c : cases) { EXPECT_EQ(SplitLine(c.line, c.separator, c.strip), c.want) << c.line; }
  Fields reused = {"old", "old", "old", "old"};
  SplitLine("x;y", ';', false, reused);
  EXPECT_EQ(reused, (Fields{"x", "y"}));
}

TEST(ImportSplit, LongAndCrLfLinesAreReadWhole) {
  test::TempDir dir;
  const std::string longLine(20000, 'x');
  const std::string path = dir.Write("in.csv", "a,b\r\n" + longLine + ",end\n\nlast");
  LineReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::string line;
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "a,b");
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line.size(), 20004u);
  EXPECT_EQ(SplitLine(line, ',', false).back(), "end");
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "last");  // no line feed at the end of the file
  EXPECT_FALSE(reader.Next(line));
  EXPECT_FALSE(reader.Open(dir.File("missing.csv")));
  EXPECT_FALSE(reader.Open(dir.path()));  // a folder is not an input file
  EXPECT_EQ(FirstLines(path, 2), (Fields{"a,b", longLine + ",end"}));
}

TEST(ImportSplit, SeparatorGuessFromTheFirstLine) {
  EXPECT_EQ(GuessSeparator("a,b\tc~d", ','), '\t');
  EXPECT_EQ(GuessSeparator("a~b,c", ','), '~');
  EXPECT_EQ(GuessSeparator("a;b", ';'), ';');
  EXPECT_EQ(GuessSeparator("a,b", ','), ',');
}

Attribute Attr(const char* type, int displayLength = 0, const char* picture = "") {
  Attribute a;
  a.label = "Field";
  a.sqlType = type;
  const auto t = ParseSqlType(type);
  a.typeCode = t ? t->code : 0;
  a.displayLength = displayLength;
  a.flags = picture;
  return a;
}

TEST(ImportConvert, TextsByTypeAndPicture) {
  ResetSettings();
  struct Case {
    Attribute attribute;
    const char* text;
    const char* want;
  } cases[] = {
      {Attr("NUMERIC(10,2)"), "(1,234.50)", "-1234.50"},
      {Attr("INTEGER"), "$15%", "15"},
      {Attr("INTEGER"), "-(3)", "-3"},  // only a leading '(' makes the sign
      {Attr("BIT"), "1", "1"},
      {Attr("FLOAT"), " 1.5e3 ", "1.5e3"},
      {Attr("INTEGER"), "", ""},
      {Attr("VARCHAR(40)", 5), "Amsterdam", "Amste"},
      {Attr("CHAR(4)", 3), "Köln", "Köl"},  // characters count, not bytes
      {Attr("CHAR(4)", 4), "Köln", "Köln"},
      {Attr("VARCHAR(40)", 0), "no length, no cut", "no length, no cut"},
      {Attr("VARCHAR(40)", 10), "1,5%", "1,5%"},
      {Attr("DATE", 10, "DD/MM/YYYY"), "31/12/2024", "2024-12-31"},
      {Attr("DATE", 10, "DD/MM/YYYY"), "2024-12-31", "2024-12-31"},  // the storage form is taken too
      {Attr("DATE", 10, "DD/MM/YYYY"), "", ""},
      {Attr("TIME", 8, "HH24:MI"), "09:30", "09:30:00"},
      {Attr("TIMESTAMP", 19, "DD/MM/YYYY HH24:MI"), "01/02/2025 13:05", "2025-02-01 13:05:00"},
  };
  for (const Case& c : cases) {
    std::string out, problem;
    EXPECT_TRUE(ConvertImportText(c.attribute, c.text, out, problem)) << c.text << ": " << problem;
    EXPECT_EQ(out, c.want) << c.attribute.sqlType << " " << c.text;
  }
}

TEST(ImportConvert, ADateThatCannotBeReadFailsInsteadOfStoringAnotherDate) {
  ResetSettings();
  Attribute a = Attr("DATE", 10, "DD/MM/YYYY");
  a.label = "Order Date";
  std::string out = "unchanged", problem;
  EXPECT_FALSE(ConvertImportText(a, "31/02/2024", out, problem));
  EXPECT_NE(problem.find("Order Date"), std::string::npos) << problem;
  EXPECT_NE(problem.find("31/02/2024"), std::string::npos) << problem;
  EXPECT_FALSE(ConvertImportText(a, "tomorrow", out, problem));
}

TEST(ImportConvert, ANumberThatCannotBeReadFailsInsteadOfStoringAnotherNumber) {
  ResetSettings();
  Attribute a = Attr("INTEGER");
  a.label = "In Stock";
  for (const char* text : {"abc", "12 kg", "1.2.3", "-", ".", "1e", "nan", "inf"}) {
    std::string out, problem;
    EXPECT_FALSE(ConvertImportText(a, text, out, problem)) << text;
    EXPECT_NE(problem.find("In Stock"), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace varo
