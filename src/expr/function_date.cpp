// Date and time functions: NOW, CURDATE, CURTIME, YEAR, MONTH, DAYOFMONTH, QUARTER, DAYOFWEEK,
// DAYOFYEAR, WEEK, HOUR, MINUTE, SECOND, COMPAREDATES, ADDTODATE. Dates are YYYY-MM-DD texts and
// times HH:MM:SS texts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "expr/functions.h"
#include "expr/symbols.h"
#include "values/calendar.h"
#include "values/storage_text.h"

namespace varo::detail {
namespace {

// The integer of `count` characters from `from` (0-based), read as a C conversion reads it.
int Part(const std::string& t, size_t from, size_t count) {
  // A start past the end gives 0 instead of throwing from substr. atoi also gives 0 for text
  // without leading digits and stops at the first non-digit, so Part("2024-03-07", 5, 2) reads
  // "03" and gives 3.
  if (from >= t.size()) return 0;
  return std::atoi(t.substr(from, count).c_str());
}

std::string AddToDate(std::string date, int days, int months, int years) {
  // Cuts a timestamp such as "2024-03-07 12:00:00" down to its date. The day is then read to the
  // end with npos.
  if (date.size() > 10) date.resize(10);
  long long y = Part(date, 0, 4), m = Part(date, 5, 2), d = Part(date, 8, std::string::npos);
  y += years;
  m += months;
  // The month is brought into 1..12 before days are added, so adding 14 months to January gives
  // March of the next year.
  while (m > 12) {
    m -= 12;
    ++y;
  }
  while (m < 1) {
    m += 12;
    --y;
  }
  d += days;
  // Far-away dates are walked a year at a time first, so huge offsets stay quick.
  auto yearLength = [](long long year) { return IsLeapYear(static_cast<int>(year)) ? 366 : 365; };
  while (d > 400) {
    // Stepping a whole year moves across the February of y + 1 when the month is past February,
    // and across the February of y otherwise. For example, 2023-03-01 plus 500 days gives d = 501;
    // 2024 is a leap year, so d becomes 135 and y 2024. The month loop below then takes off March
    // through June and ends at 2024-07-13.
    const long long span = m > 2 ? yearLength(y + 1) : yearLength(y);
    d -= span;
    ++y;
  }
  while (d < -400) {
    const long long span = m > 2 ? yearLength(y) : yearLength(y - 1);
    d += span;
    --y;
  }
  // Spills the remaining days into the following months, rolling December over into January of the
  // next year.
  while (d > DaysInMonth(static_cast<int>(y), static_cast<int>(m))) {
    d -= DaysInMonth(static_cast<int>(y), static_cast<int>(m));
    if (++m > 12) {
      m = 1;
      ++y;
    }
  }
  // Borrows from earlier months. For example, 2024-03-01 minus one day gives d = 0, the month goes
  // back to February, and 29 is added, giving 2024-02-29.
  while (d < 1) {
    if (--m < 1) {
      m = 12;
      --y;
    }
    d += DaysInMonth(static_cast<int>(y), static_cast<int>(m));
  }
  char buffer[64];
  // Month and day get two digits with leading zeros, so the text has the YYYY-MM-DD shape that the
  // other date functions read back.
  std::snprintf(buffer, sizeof buffer, "%4lld-%02lld-%02lld", y, m, d);
  return buffer;
}

}  // namespace

bool DateFunction(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out, bool& ok) {
  TExprValue a, b, c, d;
  auto arg = [&](int i, TExprValue& v) { return Arg(x, r, n, i, v); };
  auto illegal = [](std::string_view name) { return !Illegal(name); };
  ok = false;
  switch (n->op) {
    // NOW gives the date and the time in one text, separated by a single space.
    case op::kNow: out.SetText(CurrentDateText() + " " + CurrentTimeText()); break;
    case op::kCurdate: out.SetText(CurrentDateText()); break;
    case op::kCurtime: out.SetText(CurrentTimeText()); break;
    case op::kYear:
    case op::kMonth:
    case op::kDayOfMonth:
    case op::kQuarter: {
      // Returning true while ok is still false tells the caller that the call was recognised as a
      // date function but failed.
      if (!arg(0, a)) return true;
      const std::string& t = a.ToText();
      // Only a text of exactly ten characters is read as a date. Anything else, including a full
      // timestamp, fails as an illegal call with the function's name.
      if (t.size() != 10) {
        return illegal(n->op == op::kYear      ? "YEAR"
                       : n->op == op::kMonth   ? "MONTH"
                       : n->op == op::kQuarter ? "QUARTER"
                                               : "DAYOFMONTH");
      }
      const int month = Part(t, 5, 2);
      switch (n->op) {
        case op::kYear: out.SetInteger(Part(t, 0, 4)); break;
        case op::kMonth: out.SetInteger(month); break;
        // For example, month 5 gives (5 - 1) / 3 + 1 = 2, and month 12 gives 4.
        case op::kQuarter: out.SetInteger((month - 1) / 3 + 1); break;
        default: out.SetInteger(Part(t, 8, 2)); break;
      }
      break;
    }
    case op::kDayOfWeek:
    case op::kDayOfYear:
    case op::kWeek: {
      if (!arg(0, a)) return true;
      const std::string& t = a.ToText();
      if (t.size() != 10) return illegal("DAYOF../WEEK");
      const int y = Part(t, 0, 4), m = Part(t, 5, 2), day = Part(t, 8, 2);
      out.SetInteger(n->op == op::kDayOfWeek   ? DayOfWeek(y, m, day)
                     : n->op == op::kDayOfYear ? DayOfYear(y, m, day)
                                               : WeekOfYear(y, m, day));
      break;
    }
    case op::kHour:
    case op::kMinute:
    case op::kSecond: {
      if (!arg(0, a)) return true;
      const std::string& t = a.ToText();
      if (t.size() != 8) { return illegal(n->op == op::kHour ? "HOUR" : n->op == op::kMinute ? "MINUTE" : "SECOND"); }
      // The hour, minute and second are read at offsets 0, 3 and 6 of an HH:MM:SS text.
      out.SetInteger(Part(t, n->op == op::kHour ? 0 : n->op == op::kMinute ? 3 : 6, 2));
      break;
    }
    case op::kCompareDates: {
      if (!arg(0, a) || !arg(1, b)) return true;
      auto serial = [](const std::string& t) {
        const int y = Part(t, 0, 4);
        // The serial is the day of the year plus 365 per year. For example, 2024-01-01 against
        // 2023-12-31 gives (1 + 365·2024) − (365 + 365·2023) = 1.
        return static_cast<long long>(DayOfYear(y, Part(t, 5, 2), Part(t, 8, 2))) + 365LL * y;
      };
      out.SetInteger(static_cast<int32_t>(serial(a.ToText()) - serial(b.ToText())));
      break;
    }
    case op::kAddToDate:
      if (!arg(0, a) || !arg(1, b) || !arg(2, c) || !arg(3, d)) return true;
      out.SetText(AddToDate(a.ToText(), b.ToInteger(), c.ToInteger(), d.ToInteger()));
      break;
    // An operator that is not a date function returns false, so the call is not claimed by this
    // family.
    default: return false;
  }
  ok = true;
  return true;
}

}  // namespace varo::detail
