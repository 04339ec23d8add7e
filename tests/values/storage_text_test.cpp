// Storage-text helpers: control values, typed dates, named date formats, ORDER BY.
#include <gtest/gtest.h>

#include <cstring>

#include "values/storage_text.h"

namespace varo {
namespace {

// Exercises the helpers that turn times, display dates, named formats and filter texts into
// storage text. Each test is a table of inputs and expected strings, checked row by row with the
// input written into any failure message. SystemTimeToSql writes the parts chosen by mode flags.
// DisplayDateToSql reads day, month and year, and TodayInFormat takes a fixed DateTime so its
// results repeat. OrderByPart and OrderByColumns split off a sort clause, and IntegerAt reads a
// number at an offset.
TEST(SystemTimeToSql, ModesAndTheNoDateDay) {
  // With the no-date day, the date part is dropped: the date-only mode and mode 0 both give an
  // empty string, while a requested time is still written.
  SystemTime none;  // 1901-01-01
  none.hour = 10;
  none.minute = 30;
  SystemTime some;
  some.year = 2024, some.month = 3, some.day = 5, some.hour = 14, some.minute = 7, some.second = 9;
  struct Row {
    const SystemTime* st;
    int mode;
    const char* expected;
  } rows[] = {
      {&none, kSqlWantDate, ""},
      {&none, 0, ""},
      {&none, kSqlWantDate | kSqlWantTime, "10:30:00"},
      {&none, kSqlWantTime, "10:30:00"},
      {&some, kSqlWantDate, "2024-03-05"},
      {&some, kSqlWantDate | kSqlWantTime, "2024-03-05 14:07:09"},
      {&some, kSqlWantTime, "14:07:09"},
  };
  for (const auto& r : rows) EXPECT_EQ(SystemTimeToSql(*r.st, r.mode), r.expected) << r.mode;
}

TEST(DisplayDateToSql, DayMonthYear) {
  // Years below 100 get 1900 added, so 24 becomes 1924, while 100 stays as year 0100. An empty
  // input stays empty, and a missing or unreadable part reads as 0 under year 1900.
  const std::pair<const char*, const char*> rows[] = {
      {"5/3/24", "1924-03-05"},     {"05/03/2024", "2024-03-05"}, {"5-3-2024", "2024-03-05"}, {"", ""},
      {"7/11/99", "1999-11-07"},    {"1/2/100", "0100-02-01"},    {"12", "1900-00-12"},       {"x/y/z", "1900-00-00"},
      {"1-2/2024", "1900-2024-01"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(DisplayDateToSql(in), out) << in;
  // Huge numbers neither overflow nor get cut.
  EXPECT_EQ(DisplayDateToSql("1/1/99999999999"), "2147483647-01-01");
}

TEST(TodayInFormat, NamedFormats) {
  // Day 4 and month 7 differ, so swapped day and month fields would show in the results.
  const DateTime today{2026, 7, 4, 9, 0, 0};
  // Unknown names, including the dashed lower-case one and the empty name, fall back to the
  // day/month/four-digit-year shape.
  const std::pair<const char*, const char*> rows[] = {
      {"DD/MM/YY", "04/07/26"},     {"dd/mm/yyyy", "04/07/2026"}, {"DD/MM/YYYY", "04/07/2026"},
      {"MM/DD/YY", "07/04/26"},     {"mm/dd/yyyy", "07/04/2026"}, {"YYYY-MM-DD", "2026-07-04"},
      {"dd-mm-yyyy", "04/07/2026"}, {"", "04/07/2026"},
  };
  for (const auto& [name, out] : rows) EXPECT_EQ(TodayInFormat(name, today), out) << name;
}

TEST(ClockTexts, HaveTheStorageShape) {
  // These read the real clock, so only the shape is checked: a ten-character date with dashes at
  // indexes 4 and 7, and an eight-character time with a colon at index 2.
  const std::string date = CurrentDateText(), time = CurrentTimeText();
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[4], '-');
  EXPECT_EQ(date[7], '-');
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(DateText(LocalNow()).substr(0, 4), date.substr(0, 4));
  EXPECT_EQ(TodayInFormat("YYYY-MM-DD").size(), 10u);
}

// Mixed spellings such as "oRDER BY" are not found. When nothing follows the keywords, the part
// keeps any trailing space and the columns come back empty.
TEST(OrderBy, PartAndColumns) {
  struct Row {
    const char* text;
    const char* part;
    const char* columns;
  } rows[] = {
      {"a = 1 ORDER BY name, id", "ORDER BY name, id", "name, id"},
      {"a = 1 order by name", "order by name", "name"},
      {"Order By x", "Order By x", "x"},
      // The spellings are tried in order, not by position.
      {"order by a ORDER BY b", "ORDER BY b", "b"},
      {"a = 1", "", ""},
      {"ORDER BY", "ORDER BY", ""},
      {"ORDER BY ", "ORDER BY ", ""},
      {"oRDER BY x", "", ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(OrderByPart(r.text), r.part) << r.text;
    EXPECT_EQ(OrderByColumns(r.text), r.columns) << r.text;
  }
}

// Offset 4 starts at the dash and reads -3, an offset past the end gives 0, and a leading space
// and plus sign are skipped. A value below the int range is clamped to the int minimum.
TEST(IntegerAt, ReadsLikeAtoiWithinBounds) {
  EXPECT_EQ(IntegerAt("2024-03-05", 0), 2024);
  EXPECT_EQ(IntegerAt("2024-03-05", 4), -3);
  EXPECT_EQ(IntegerAt("2024-03-05", 5), 3);
  EXPECT_EQ(IntegerAt("ab", 9), 0);
  EXPECT_EQ(IntegerAt(" +7x", 0), 7);
  EXPECT_EQ(IntegerAt("-99999999999", 0), -2147483647 - 1);
}

}  // namespace
}  // namespace varo
