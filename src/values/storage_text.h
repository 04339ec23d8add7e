// Storage texts of field values and the small conversions around them.
//
// Every field value is a text in a fixed storage form by SQL type: DATE "YYYY-MM-DD", TIME
// "HH:MM:SS", TIMESTAMP both joined by a blank, numbers in plain decimal, BIT "0" or "1", and the
// empty text for no value. The helpers here produce those texts from the clock, from the date-time
// record of date and time controls and from dates typed as day/month/year, and find the ORDER BY
// part of a where-and-order text. Results are returned as owned strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "values/calendar.h"

namespace varo {

// "%04d-%02d-%02d" and "%02d:%02d:%02d" of a date-time record, and of the local clock.
std::string DateText(const DateTime& dt);
std::string TimeText(const DateTime& dt);
std::string CurrentDateText();
std::string CurrentTimeText();

// Mode bits of SystemTimeToSql.
inline constexpr int kSqlWantDate = 1;
inline constexpr int kSqlWantTime = 2;

// The storage text of a date or time control's value:
//  - date only (kSqlWantTime clear): 1901-01-01 gives the empty text (no date), else the DATE text;
//  - time with date: the TIMESTAMP text, or the TIME text when the date is 1901-01-01;
//  - time without date: the TIME text.
std::string SystemTimeToSql(const SystemTime& st, int mode);

// A typed "day/month/year" (or "day-month-year" when there is no "/") as a DATE text; years below
// 100 are taken as 19xx. The empty text gives the empty text. Input is not validated.
std::string DisplayDateToSql(std::string_view text);

// Today's date (or `today`) in one of the named formats "DD/MM/YY", "DD/MM/YYYY", "MM/DD/YY",
// "MM/DD/YYYY", "YYYY-MM-DD" (letter case ignored); any other name gives day/month/four-digit year.
std::string TodayInFormat(std::string_view formatName);
std::string TodayInFormat(std::string_view formatName, const DateTime& today);

// The part of a where-and-order text that begins with "ORDER BY" (searched as "ORDER BY", then
// "order by", then "Order By"; the first found wins), or the empty text. The view points into `text`.
std::string_view OrderByPart(std::string_view text);
// That part without "ORDER BY" and the blank after it, or the empty text.
std::string_view OrderByColumns(std::string_view text);

// The decimal integer at `position` of `text` read the way the C library's atoi reads it (leading
// white space, a sign, digits), 0 when the position lies beyond the text. Saturates instead of
// overflowing.
int IntegerAt(std::string_view text, size_t position);

}  // namespace varo
