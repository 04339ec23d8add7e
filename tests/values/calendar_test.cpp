// Day of year, weekday and week number, checked against the C library's calendar.
#include <gtest/gtest.h>

#include <ctime>

#include "values/calendar.h"

namespace varo {
namespace {

// One expected result per date: day of year counted from 1, weekday with Sunday as 1, and week
// number.
struct CalendarRow {
  int y, m, d, dayOfYear, dayOfWeek, week;
};

TEST(Calendar, KnownDates) {
  // For example, 2024-03-15 is day 31+29+15=75 of a leap year; Saturday 2024-01-06 is still week 1
  // and Sunday 2024-01-07 starts week 2, so weeks begin on Sunday.
  const CalendarRow rows[] = {
      {2024, 3, 15, 75, 6, 11},   {2024, 3, 1, 61, 6, 9}, {2024, 1, 6, 6, 7, 1},      {2024, 1, 7, 7, 1, 2},
      {2024, 3, 5, 65, 3, 10},    {2023, 3, 1, 60, 4, 9}, {1901, 1, 1, 1, 3, 1},      {2099, 12, 31, 365, 5, 53},
      {2000, 12, 31, 366, 1, 54}, {1980, 1, 1, 1, 3, 1},  {1979, 12, 31, 365, 2, 53},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.y << "-" << r.m << "-" << r.d);
    EXPECT_EQ(DayOfYear(r.y, r.m, r.d), r.dayOfYear);
    EXPECT_EQ(DayOfWeek(r.y, r.m, r.d), r.dayOfWeek);
    EXPECT_EQ(WeekOfYear(r.y, r.m, r.d), r.week);
  }
}

// The four-year rule is exact over the whole documented range: compare every day with timegm.
TEST(Calendar, WeekdayExactFrom1901To2099) {
  for (int y = 1901; y <= 2099; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= DaysInMonth(y, m); ++d) {
        // Noon keeps the normalised time well inside the day; timegm fills tm_wday with Sunday as
        // 0 and tm_yday from 0, hence the +1 in both checks.
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = m - 1;
        tm.tm_mday = d;
        tm.tm_hour = 12;
        timegm(&tm);
        ASSERT_EQ(DayOfWeek(y, m, d), tm.tm_wday + 1) << y << "-" << m << "-" << d;
        ASSERT_EQ(DayOfYear(y, m, d), tm.tm_yday + 1) << y << "-" << m << "-" << d;
      }
    }
  }
}

TEST(Calendar, WildInputStaysInRange) {
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  // 1900 is divisible by 100 but not by 400, so February has 28 days, and a month of 13 has none.
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
  // Months outside 1 to 12 still yield a weekday from 1 to 7.
  for (int month : {-5, 0, 13, 99}) {
    const int dow = DayOfWeek(2024, month, 1);
    EXPECT_GE(dow, 1);
    EXPECT_LE(dow, 7);
  }
  // Extreme years and a huge day number must still give a weekday in the 1 to 7 range.
  EXPECT_GE(DayOfWeek(-40000, 1, 1), 1);
  EXPECT_LE(DayOfWeek(65535, 12, 2000000000), 7);
}

}  // namespace
}  // namespace varo
