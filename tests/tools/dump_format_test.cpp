// The dump file form without a database: names, encoding and the reader's two forms.
#include <gtest/gtest.h>

#include "tools/dump_load/dump_format.h"

namespace varo {
namespace {

TEST(DumpFormat, DefaultFileName) {
  EXPECT_EQ(DefaultDumpFileName("customers.txt"), "customers.dmp");
  EXPECT_EQ(DefaultDumpFileName("customers"), "customers.dmp");
  EXPECT_EQ(DefaultDumpFileName("a.b.c"), "a.dmp");
}

TEST(DumpFormat, EncodedValuesReadBack) {
  const std::vector<std::string> values = {"", "plain", "a\tb", "x\r\ny\n", "\"q\"", "in\"side",
                                           "\"", "end\"", "\t", "\"\t\""};
  std::string text = "T\tquoted\r\nA\r\n";
  for (const std::string& v : values) AppendDumpRecord({v, "next"}, text);
  DumpReader reader{std::string_view(text)};
  ASSERT_TRUE(reader.ReadHeader());
  EXPECT_TRUE(reader.Quoted());
  EXPECT_EQ(reader.TableName(), "T");
  std::vector<std::string> got;
  for (const std::string& v : values) {
    ASSERT_TRUE(reader.Next(got)) << v;
    ASSERT_EQ(got.size(), 2u) << v;
    EXPECT_EQ(got[0], v);
    EXPECT_EQ(got[1], "next");
  }
  EXPECT_FALSE(reader.Next(got));
  EXPECT_EQ(EncodeDumpValue("a\tb"), "\"a\tb\"");
  EXPECT_EQ(EncodeDumpValue("in\"side"), "in\"side");
  // A record of one empty value is not a blank line.
  std::string one;
  AppendDumpRecord({""}, one);
  EXPECT_EQ(one, "\"\"\r\n");
}

TEST(DumpFormat, OlderFileSplitsEveryTabAndStripsEnclosingQuotes) {
  DumpReader reader{std::string_view("T\nA\tB\tC\n\"x\"\t\"a\tb\"\n\n1\t2\t3")};
  ASSERT_TRUE(reader.ReadHeader());
  EXPECT_FALSE(reader.Quoted());
  EXPECT_EQ(reader.Columns(), (std::vector<std::string>{"A", "B", "C"}));
  std::vector<std::string> got;
  ASSERT_TRUE(reader.Next(got));
  EXPECT_EQ(got, (std::vector<std::string>{"x", "\"a", "b\""}));
  ASSERT_TRUE(reader.Next(got));
  EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_FALSE(reader.Next(got));
}

}  // namespace
}  // namespace varo
