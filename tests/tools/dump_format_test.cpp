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
  const std::vector<std::string> values = {"",         "plain", "a\tb",  "x\r\ny\n", "\"q\"",
                                           "in\"side", "\"",    "end\"", "\t",       "\"\t\""};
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

TEST(DumpFormat, RefusedRecordsNameTheirLineAndReadingGoesOn) {
  // Line numbers count from the table line; a value across a line end starts on its first line.
  const std::string text = std::string("T\tquoted\r\nA\tB\r\n") + "1\t\"two\r\nlines\"\r\n" +  // lines 3-4
                           std::string("2\tn\0ul\r\n", 8) +                                    // line 5: a NUL byte
                           "3\tok\r\n" +                                                       // line 6
                           "4\t\"open\r\n5\tafter\r\n";                                        // line 7: never closed
  DumpReader reader{std::string_view(text)};
  ASSERT_TRUE(reader.ReadHeader());
  std::vector<std::string> got;
  ASSERT_EQ(reader.Read(got), DumpRead::Record);
  EXPECT_EQ(got, (std::vector<std::string>{"1", "two\r\nlines"}));
  EXPECT_EQ(reader.RecordLine(), 3);
  ASSERT_EQ(reader.Read(got), DumpRead::Refused);
  EXPECT_EQ(reader.RecordLine(), 5);
  EXPECT_EQ(reader.RecordProblem(), "the line holds a NUL byte");
  ASSERT_EQ(reader.Read(got), DumpRead::Record);
  EXPECT_EQ(got, (std::vector<std::string>{"3", "ok"}));
  EXPECT_EQ(reader.RecordLine(), 6);
  ASSERT_EQ(reader.Read(got), DumpRead::Refused);
  EXPECT_EQ(reader.RecordLine(), 7);
  EXPECT_EQ(reader.RecordProblem(), "a quoted value is not closed before the end of the file");
  // The line after the refused record's first line is read again.
  ASSERT_EQ(reader.Read(got), DumpRead::Record);
  EXPECT_EQ(got, (std::vector<std::string>{"5", "after"}));
  EXPECT_EQ(reader.RecordLine(), 8);
  EXPECT_EQ(reader.Read(got), DumpRead::End);

  // A quoted value that runs on past the limit is refused before the end of the file.
  std::string many = "T\tquoted\r\nA\tB\r\n1\t\"runs on\r\n";
  for (int i = 0; i < 50; ++i) many += "filler line\r\n";
  DumpReader limited{std::string_view(many)};
  limited.SetMaxQuotedValue(100);
  ASSERT_TRUE(limited.ReadHeader());
  ASSERT_EQ(limited.Read(got), DumpRead::Refused);
  EXPECT_EQ(limited.RecordProblem(), "a quoted value runs on past 100 bytes");
  ASSERT_EQ(limited.Read(got), DumpRead::Record);
  EXPECT_EQ(got, (std::vector<std::string>{"filler line"}));
  EXPECT_EQ(limited.RecordLine(), 4);

  // An older file's line with a NUL byte is refused too; Next passes refused records over.
  const std::string olderText("T\nA\tB\nx\0y\t1\nz\t2\n", 16);
  DumpReader older{std::string_view(olderText)};
  ASSERT_TRUE(older.ReadHeader());
  ASSERT_TRUE(older.Next(got));
  EXPECT_EQ(got, (std::vector<std::string>{"z", "2"}));
  EXPECT_FALSE(older.Next(got));
}

}  // namespace
}  // namespace varo
