// Storage texts of field values: quoting, clock texts, control values, typed dates, ORDER BY parts.
#include "values/storage_text.h"
#include "sys/text_compare.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace varo {
namespace {

// printf into an owned string; the formats used here are short but their numbers are not bounded.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  // A 128-byte stack buffer covers the usual case; snprintf returns the full length it needed, not
  // counting the terminating zero.
  char buffer[128];
  int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, n);
  // One extra byte leaves room for the terminating zero that snprintf writes, and the resize drops
  // it again.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(n);
  return out;
}

using sys::EqualsNoCase;

}  // namespace

int IntegerAt(std::string_view text, size_t position) {
  size_t i = position;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long n = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    n = n * 10 + (text[i] - '0');
    // Capping at INT_MAX + 1 rather than INT_MAX lets "-2147483648" come out as exactly INT_MIN.
    // "99999999999" ends as INT_MAX, and its negative ends as INT_MIN.
    if (n > INT_MAX) n = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  if (n < INT_MIN) n = INT_MIN;
  return static_cast<int>(n);
}

std::string DateText(const DateTime& dt) { return Format("%04d-%02d-%02d", dt.year, dt.month, dt.day); }

std::string TimeText(const DateTime& dt) { return Format("%02d:%02d:%02d", dt.hour, dt.minute, dt.second); }

std::string CurrentDateText() { return DateText(LocalNow()); }
std::string CurrentTimeText() { return TimeText(LocalNow()); }

std::string SystemTimeToSql(const SystemTime& st, int mode) {
  // 1901-01-01 is taken as "no date", the same starting value the picture parser uses.
  const bool noDate = st.year == 1901 && st.month == 1 && st.day == 1;
  const std::string date = Format("%04d-%02d-%02d", st.year, st.month, st.day);
  const std::string time = Format("%02d:%02d:%02d", st.hour, st.minute, st.second);
  if (!(mode & kSqlWantTime)) return noDate ? std::string() : date;
  // Only both bits together with a real date give a TIMESTAMP text; every other case with
  // kSqlWantTime set gives the time alone.
  if ((mode & kSqlWantDate) && !noDate) return date + " " + time;
  return time;
}

std::string DisplayDateToSql(std::string_view text) {
  if (text.empty()) return {};
  // A '/' anywhere in the text makes '/' the separator for the whole text.
  const char separator = text.find('/') != std::string_view::npos ? '/' : '-';
  int numbers[3] = {0, 0, 0};
  size_t start = 0;
  // Numbers that have no separator before them stay 0. "5/3/24" gives 5, 3 and 24, and so
  // "1924-03-05"; "5-3" gives year 0, and so "1900-03-05".
  for (int i = 0; i < 3 && start <= text.size(); ++i) {
    numbers[i] = IntegerAt(text, start);
    size_t next = text.find(separator, start);
    if (next == std::string_view::npos) break;
    start = next + 1;
  }
  const int day = numbers[0], month = numbers[1], year = numbers[2];
  if (year >= 100) return Format("%04d-%02d-%02d", year, month, day);
  return Format("19%02d-%02d-%02d", year, month, day);
}

std::string TodayInFormat(std::string_view formatName) { return TodayInFormat(formatName, LocalNow()); }

std::string TodayInFormat(std::string_view name, const DateTime& t) {
  // year % 100 keeps two digits, so 2024 becomes 24.
  if (EqualsNoCase(name, "DD/MM/YY")) return Format("%02d/%02d/%02d", t.day, t.month, t.year % 100);
  if (EqualsNoCase(name, "DD/MM/YYYY")) return Format("%02d/%02d/%04d", t.day, t.month, t.year);
  if (EqualsNoCase(name, "MM/DD/YY")) return Format("%02d/%02d/%02d", t.month, t.day, t.year % 100);
  if (EqualsNoCase(name, "MM/DD/YYYY")) return Format("%02d/%02d/%04d", t.month, t.day, t.year);
  if (EqualsNoCase(name, "YYYY-MM-DD")) return Format("%04d-%02d-%02d", t.year, t.month, t.day);
  return Format("%02d/%02d/%04d", t.day, t.month, t.year);
}

std::string_view OrderByPart(std::string_view text) {
  // Only these three spellings are found, so "Order by" is missed. The first spelling found wins
  // even when another spelling appears earlier in the text.
  for (std::string_view marker : {"ORDER BY", "order by", "Order By"}) {
    size_t at = text.find(marker);
    if (at != std::string_view::npos) return text.substr(at);
  }
  return {};
}

std::string_view OrderByColumns(std::string_view text) {
  std::string_view part = OrderByPart(text);
  // 9 is the length of "ORDER BY" plus the blank after it. "x ORDER BY name" gives the part "ORDER
  // BY name" and the columns "name".
  if (part.size() <= 9) return {};
  return part.substr(9);
}

}  // namespace varo
