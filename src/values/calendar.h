// Calendar arithmetic shared by the pictures and the expression functions, and the two small
// date-time records the value conversions work with.
//
// The weekday rule counts every fourth year as a leap year, so DayOfWeek and WeekOfYear are exact
// from 1901 to 2099 only; DayOfYear uses the full Gregorian leap rule. None of these validate their
// input: a month outside 1..12 is clamped for the table look-up, other numbers are used as given.
#pragma once

#include <cstdint>

namespace varo {

// A local date and time as plain numbers. The defaults are the parser's starting point
// (1 January 1901, midnight), which also stands for "no date" in date controls.
struct DateTime {
  int year = 1901, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

// Stand-in for the platform's date-time structure of the date and time controls (16-bit fields).
struct SystemTime {
  uint16_t year = 1901, month = 1, dayOfWeek = 0, day = 1;
  uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// The current local date and time of the machine.
DateTime LocalNow();

bool IsLeapYear(int year);
// Days of a month (February by the leap rule); 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// 1 to 366.
int DayOfYear(int year, int month, int day);
// 1 = Sunday to 7 = Saturday.
int DayOfWeek(int year, int month, int day);
// Weeks begin on Sunday; week 1 is the one that holds 1 January.
int WeekOfYear(int year, int month, int day);

}  // namespace varo
