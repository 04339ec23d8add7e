// Number pictures and the picker format translation.
#include "values/number_picture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "values/picture.h"
#include "values/storage_text.h"

namespace varo {
namespace {

// "%.*f" of a value. With at most kMaxPictureDecimals decimals the longest text is a sign, 309
// integer digits, the point and the decimals, so the buffer always holds it.
std::string Fixed(double value, int decimals) {
  char buffer[512];
  static_assert(sizeof buffer > 1 + 309 + 1 + kMaxPictureDecimals);
  int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  if (n < 0) return {};
  return std::string(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

int ClampDecimals(int n) {
  if (n < 1) return 0;
  return n > kMaxPictureDecimals ? kMaxPictureDecimals : n;
}

}  // namespace

std::string InsertThousandsSeparators(std::string_view s) {
  // The integer part is the first run of digits; it ends at the point or at anything else.
  size_t begin = 0;
  while (begin < s.size() && !std::isdigit(static_cast<unsigned char>(s[begin]))) ++begin;
  size_t end = begin;
  while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
  std::string out(s.substr(0, begin));
  const size_t digits = end - begin;
  for (size_t k = 0; k < digits; ++k) {
    if (k > 0 && (digits - k) % 3 == 0) out += ',';
    out += s[begin + k];
  }
  out += s.substr(end);
  return out;
}

std::string FormatNumber(double value, std::string_view picture) {
  picture = StripPicturePrefix(picture);
  if (value == 0) value = 0;  // no "-0"
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  if (!picture.empty() && picture[0] == '$') {
    const int n = ClampDecimals(IntegerAt(picture, 1));
    std::string text = negative ? "($" + Fixed(magnitude, n) + ")" : "$" + Fixed(value, n);
    return InsertThousandsSeparators(text);
  }
  if (!picture.empty() && picture[0] == '%') {
    const int n = ClampDecimals(IntegerAt(picture, 1));
    return negative ? "(" + Fixed(magnitude, n) + ")%" : Fixed(value, n) + "%";
  }
  const int n = ClampDecimals(IntegerAt(picture, 0));
  std::string text = negative ? "(" + Fixed(magnitude, n) + ")" : Fixed(value, n);
  return picture.empty() ? text : InsertThousandsSeparators(text);
}

std::string PickerFormat(std::string_view picture) {
  picture = StripPicturePrefix(picture);
  if (picture.empty()) return "dd'/'MM'/'yyyy";
  std::string out;
  bool quoted = false;
  for (char c : picture) {
    char translated = 0;
    if (c == 'd' || c == 'D')
      translated = 'd';
    else if (c == 'y' || c == 'Y')
      translated = 'y';
    else if (c == 'M' || c == 'm' || c == 'h' || c == 'H' || c == 't' || c == 's')
      translated = c;
    if (translated) {
      if (quoted) out += '\'';
      quoted = false;
      out += translated;
      continue;
    }
    if (!quoted) out += '\'';
    quoted = true;
    // A quote inside a quoted run is written twice, as the picker's format reads it.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out;
}

}  // namespace varo
