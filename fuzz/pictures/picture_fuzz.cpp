// Fuzzes the date-time and number pictures with arbitrary pictures and texts.
//
// Input: one selector byte for the numbers, then the picture, a NUL byte, and the text. Besides running
// clean under the sanitizers, a successful parse must give values in their ranges, and quoting
// must double exactly the quotes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "db/sql_quote.h"
#include "values/number_picture.h"
#include "values/picture.h"
#include "values/storage_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t nul = input.find('\0');
  std::string_view picture = input.substr(0, nul);
  std::string_view text = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  using namespace varo;
  static const int kYears[] = {2024, 1901, 0, -1, 999, 1000, 9999, 65535, -2147483647 - 1, 2147483647};
  static const int kSmall[] = {0, 1, 5, 12, 13, -1, 31, 59, 2147483647, -2147483647 - 1};
  DateTime dt{kYears[pick % 10],       kSmall[(pick / 10) % 10], kSmall[(pick / 3) % 10],
              kSmall[(pick / 7) % 10], kSmall[(pick / 11) % 10], kSmall[(pick / 13) % 10]};
  std::string formatted = FormatDateTime(picture, dt);
  (void)formatted;

  for (PictureKind kind : {PictureKind::Date, PictureKind::Timestamp}) {
    DateTime out;
    if (ParseDateTime(text, picture, out, kind, 2026)) {
      Check(out.year >= 1000 && out.year <= 9999 + 2000);
      Check(out.month >= 1 && out.month <= 12);
      Check(out.day >= 1 && out.day <= 31);
      Check(out.hour >= 0 && out.hour <= 23);
      Check(out.minute >= 0 && out.minute <= 59);
      Check(out.second >= 0 && out.second <= 59);
    }
  }
  SystemTime st;
  (void)ParseToSystemTime(text, picture, st);

  double value;
  if (text.size() >= sizeof value) {
    std::memcpy(&value, text.data(), sizeof value);
  } else {
    value = static_cast<double>(static_cast<int8_t>(pick)) * 1234.5678;
  }
  (void)FormatNumber(value, picture);
  (void)PickerFormat(picture);
  (void)SqlDateToDisplay(text, picture);
  (void)SqlTimeToDisplay(text, picture);
  (void)SqlTimestampToDisplay(text, picture);
  (void)DisplayDateToSql(text);
  (void)OrderByColumns(text);

  size_t quotes = 0;
  for (char c : text) quotes += c == '\'';
  Check(SqlQuote(text).size() == text.size() + quotes);
  char buffer[32];
  char* end = SqlQuote(buffer, sizeof buffer, text);
  Check(end >= buffer && end < buffer + sizeof buffer && *end == '\0');
  return 0;
}
