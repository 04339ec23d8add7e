// Calendar arithmetic: day of year, weekday and week number.
#include "values/calendar.h"

#include <ctime>

namespace varo {
namespace {

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Weekday of 1 January (0 = Sunday) by the four-year rule, anchored on 1980 (a Tuesday).
long long WeekdayOfNewYear(long long y) {
  if (y == 1980) return 2;
  if (y > 1980) return (y - 1980) + (y - 1977) / 4 + 2;
  return y - 1978 - (1980 - y) / 4;
}

}  // namespace

DateTime LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return kLength[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

int DayOfYear(int year, int month, int day) {
  const int m = month < 1 ? 1 : month > 12 ? 12 : month;
  long long doy = static_cast<long long>(day) + kDaysBeforeMonth[m - 1];
  if (IsLeapYear(year) && m >= 3) ++doy;
  // Wild input (a day of two billion) must not overflow the int result.
  if (doy > 1'000'000'000) doy = 1'000'000'000;
  if (doy < -1'000'000'000) doy = -1'000'000'000;
  return static_cast<int>(doy);
}

int DayOfWeek(int year, int month, int day) {
  long long r = (WeekdayOfNewYear(year) + DayOfYear(year, month, day) - 1) % 7;
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

int WeekOfYear(int year, int month, int day) {
  long long w = (static_cast<long long>(DayOfWeek(year, 1, 1)) + DayOfYear(year, month, day) - 2) / 7 + 1;
  return static_cast<int>(w);
}

}  // namespace varo
