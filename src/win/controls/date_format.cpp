// Formatting, parsing and stepping of the date-time picker's fields.
#include "win/controls/date_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "win/window_internal.h"

namespace win::detail {
namespace {

// Indexed from 0, so month m is read at (m + 11) % 12: month 1 gives 0, and 0 wraps to 11.
const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The format split into fields and literal runs.
struct Token {
  char letter = 0;  // 0: literal
  // Length of the run of the repeated letter, such as 4 for "yyyy".
  size_t count = 0;
  std::string literal;
};

// Quoted text becomes one literal, and an unclosed quote takes the rest of the format. Example:
// "dd'/'MM" gives d×2, "/", M×2. Two adjacent quotes give an empty literal, not a quote character.
std::vector<Token> Tokens(const std::string& fmt) {
  std::vector<Token> out;
  for (size_t i = 0; i < fmt.size();) {
    char c = fmt[i];
    if (c == '\'') {
      size_t end = fmt.find('\'', i + 1);
      Token t;
      t.literal = fmt.substr(i + 1, (end == std::string::npos ? fmt.size() : end) - i - 1);
      out.push_back(t);
      i = end == std::string::npos ? fmt.size() : end + 1;
      continue;
    }
    size_t n = 1;
    while (i + n < fmt.size() && fmt[i + n] == c) ++n;
    Token t;
    // Other characters, including other letters, become literal runs of one repeated character, so
    // ", " yields "," and " " as separate tokens.
    if (std::string("dMyhHmst").find(c) != std::string::npos) {
      t.letter = c, t.count = n;
    } else {
      t.literal = std::string(n, c);
    }
    out.push_back(t);
    i += n;
  }
  return out;
}

// 2000 is a leap year; 1900 is not.
bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An out-of-range month answers 31 rather than failing.
  if (m < 1 || m > 12) return 31;
  return m == 2 && Leap(y) ? 29 : days[m - 1];
}

// 0 is Sunday. January and February count in the previous year so its leap day falls at the end.
// Example: 2000-01-01 uses y 1999: 1999 + 499 - 19 + 4 + 0 + 1 = 2484, and 2484 % 7 = 6, Saturday.
int DayOfWeek(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[(m - 1) % 12] + d) % 7;
}

// Neither wMilliseconds nor wDayOfWeek is checked.
bool ValidDateTime(const SYSTEMTIME& t) {
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1) return false;
  if (t.wDay > DaysInMonth(t.wYear, t.wMonth)) return false;
  return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

// fields receives each field's letter, count and byte range in the output; literal tokens are
// skipped by the continue. Example: "dd/MM/yyyy" for 5 March 2024 gives "05/03/2024" with d at
// 0–2, M at 3–5 and y at 6–10.
std::string FormatDateTime(const SYSTEMTIME& t, const std::string& fmt, std::vector<DateField>* fields) {
  std::string out;
  char buf[16];
  for (const Token& tok : Tokens(fmt)) {
    size_t start = out.size();
    size_t n = tok.count;
    auto num = [&](int v, int width) {
      std::snprintf(buf, sizeof buf, "%0*d", width, v);
      out += buf;
    };
    switch (tok.letter) {
      case 0: out += tok.literal; continue;
      case 'd':
        if (n <= 2)
          num(t.wDay, static_cast<int>(n));
        else
          out += n == 3 ? std::string(kDays[t.wDayOfWeek % 7]).substr(0, 3) : kDays[t.wDayOfWeek % 7];
        break;
      case 'M':
        if (n <= 2)
          num(t.wMonth, static_cast<int>(n));
        else
          out += n == 3 ? std::string(kMonths[(t.wMonth + 11) % 12]).substr(0, 3) : kMonths[(t.wMonth + 11) % 12];
        break;
      case 'y':
        if (n <= 2)
          num(t.wYear % 100, static_cast<int>(n));
        else
          num(t.wYear, 4);
        break;
      // Hours 0 and 12 both print as 12, and 13 prints as 1. Every time field's width is capped at
      // two digits.
      case 'h': num(t.wHour % 12 == 0 ? 12 : t.wHour % 12, static_cast<int>(std::min<size_t>(n, 2))); break;
      case 'H': num(t.wHour, static_cast<int>(std::min<size_t>(n, 2))); break;
      case 'm': num(t.wMinute, static_cast<int>(std::min<size_t>(n, 2))); break;
      case 's': num(t.wSecond, static_cast<int>(std::min<size_t>(n, 2))); break;
      case 't': out += n == 1 ? (t.wHour < 12 ? "A" : "P") : (t.wHour < 12 ? "AM" : "PM"); break;
    }
    if (fields) fields->push_back(DateField{tok.letter, n, start, out.size()});
  }
  return out;
}

namespace {

// t is a copy of the base, so fields the text omits keep the base values. A date with only an hour
// (got 4) is rejected, and a trailing character (got 7) fails the count test. Example: "12:30"
// fails the date scan after one number and parses as a time, keeping the base date.
bool ParseIso(const std::string& text, SYSTEMTIME t, SYSTEMTIME* out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  int got = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  if (got >= 3 && got <= 6 && got != 4) {
    t.wYear = static_cast<WORD>(y), t.wMonth = static_cast<WORD>(mo), t.wDay = static_cast<WORD>(d);
    if (got >= 5)
      t.wHour = static_cast<WORD>(h), t.wMinute = static_cast<WORD>(mi),
      t.wSecond = static_cast<WORD>(got == 6 ? s : 0);
  } else if ((got = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &mi, &s, &tail)) >= 2 && got <= 3) {
    t.wHour = static_cast<WORD>(h), t.wMinute = static_cast<WORD>(mi), t.wSecond = static_cast<WORD>(got == 3 ? s : 0);
  } else {
    return false;
  }
  if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0) return false;
  *out = t;
  return true;
}

}  // namespace

// The text is matched against the format first; any fields the format omits come from base, with
// milliseconds cleared.
bool ParseDateTime(const std::string& text, const std::string& fmt, const SYSTEMTIME& base, SYSTEMTIME* out) {
  SYSTEMTIME t = base;
  t.wMilliseconds = 0;
  size_t i = 0;
  bool pm = false, hasAmPm = false, ok = true;
  auto skipSpaces = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  for (const Token& tok : Tokens(fmt)) {
    if (!ok) break;
    if (!tok.letter) {  // a separator matches any run of separators
      skipSpaces();
      size_t j = i;
      while (j < text.size() && !std::isalnum(static_cast<unsigned char>(text[j]))) ++j;
      // Any run of non-alphanumerics matches a separator, so "05-03" fits "dd/MM". A missing
      // separator fails only when the literal holds something other than spaces.
      if (j == i && !tok.literal.empty() && tok.literal.find_first_not_of(' ') != std::string::npos) ok = false;
      i = j;
      continue;
    }
    skipSpaces();
    if ((tok.letter == 'M' && tok.count >= 3) || (tok.letter == 'd' && tok.count >= 3)) {
      size_t j = i;
      while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
      std::string word = Lower(text.substr(i, j - i));
      i = j;
      if (tok.letter == 'd') continue;  // the weekday follows from the date
      int month = 0;
      // The word needs at least three letters and must begin a month name; "mar" gives March,
      // while "ma" fails.
      for (int k = 0; k < 12 && word.size() >= 3; ++k)
        if (Lower(kMonths[k]).rfind(word, 0) == 0) month = k + 1;
      if (!month) ok = false;
      t.wMonth = static_cast<WORD>(month);
      continue;
    }
    if (tok.letter == 't') {
      hasAmPm = true;
      // Only the first letter decides AM or PM; the remaining letters are skipped.
      if (i < text.size() && (text[i] == 'P' || text[i] == 'p'))
        pm = true;
      else if (!(i < text.size() && (text[i] == 'A' || text[i] == 'a')))
        ok = false;
      while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
      continue;
    }
    // Only "yyy" and longer read up to four digits; every other field reads at most two.
    size_t maxDigits = tok.letter == 'y' && tok.count >= 3 ? 4 : 2;
    size_t j = i;
    int v = 0;
    while (j < text.size() && j - i < maxDigits && std::isdigit(static_cast<unsigned char>(text[j])))
      v = v * 10 + (text[j++] - '0');
    if (j == i) {
      ok = false;
      break;
    }
    bool twoDigitYear = tok.letter == 'y' && (tok.count <= 2 || j - i <= 2);
    i = j;
    switch (tok.letter) {
      case 'd': t.wDay = static_cast<WORD>(v); break;
      case 'M': t.wMonth = static_cast<WORD>(v); break;
      // Two-digit years pivot at 30: "24" gives 2024 and "30" gives 1930. A "yyyy" field given
      // only two digits pivots the same way.
      case 'y': t.wYear = static_cast<WORD>(twoDigitYear ? (v < 30 ? 2000 + v : 1900 + v) : v); break;
      case 'h':
      case 'H': t.wHour = static_cast<WORD>(v); break;
      case 'm': t.wMinute = static_cast<WORD>(v); break;
      case 's': t.wSecond = static_cast<WORD>(v); break;
    }
  }
  skipSpaces();
  if (!ok || i != text.size()) {
    // The ISO fallback starts again from base, not from the partly parsed t, and skips AM/PM
    // handling.
    if (!ParseIso(text, base, &t)) return false;
  } else if (hasAmPm) {
    if (t.wHour < 1 || t.wHour > 12) return false;
    // A 12-hour value must be 1–12: 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
    t.wHour = static_cast<WORD>(t.wHour % 12 + (pm ? 12 : 0));
  }
  if (!ValidDateTime(t)) return false;
  t.wDayOfWeek = static_cast<WORD>(DayOfWeek(t.wYear, t.wMonth, t.wDay));
  *out = t;
  return true;
}

void StepDateField(SYSTEMTIME& t, char letter, int delta) {
  // The double modulo keeps negative steps in range. Example: minute 0 with delta -1 gives (-1 %
  // 60 + 60) % 60 = 59.
  auto wrap = [](int v, int lo, int hi) { return lo + ((v - lo) % (hi - lo + 1) + (hi - lo + 1)) % (hi - lo + 1); };
  switch (letter) {
    case 'd': t.wDay = static_cast<WORD>(wrap(t.wDay + delta, 1, DaysInMonth(t.wYear, t.wMonth))); break;
    case 'M': t.wMonth = static_cast<WORD>(wrap(t.wMonth + delta, 1, 12)); break;
    // Years clamp at 1601 and 9999 instead of wrapping.
    case 'y': t.wYear = static_cast<WORD>(std::clamp(t.wYear + delta, 1601, 9999)); break;
    case 'h':
    // Both hour letters wrap over 0–23, so stepping up from 11 reaches 12 and the AM/PM half
    // changes.
    case 'H': t.wHour = static_cast<WORD>(wrap(t.wHour + delta, 0, 23)); break;
    case 'm': t.wMinute = static_cast<WORD>(wrap(t.wMinute + delta, 0, 59)); break;
    case 's': t.wSecond = static_cast<WORD>(wrap(t.wSecond + delta, 0, 59)); break;
    case 't': t.wHour = static_cast<WORD>((t.wHour + 12) % 24); break;
  }
  // After a month or year step the day is clamped. Example: 31 January plus one month gives 28
  // February, or 29 in a leap year.
  t.wDay = static_cast<WORD>(std::min(static_cast<int>(t.wDay), DaysInMonth(t.wYear, t.wMonth)));
  t.wDayOfWeek = static_cast<WORD>(DayOfWeek(t.wYear, t.wMonth, t.wDay));
}

}  // namespace win::detail
