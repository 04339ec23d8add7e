// The date-time formatter and the storage-text display conversions.
//
// Sections: picture prefix and defaults; name tables; FormatDateTime (one element per step, the
// first element of the table that matches at the position wins); storage texts to display.
#include "values/picture.h"
#include "values/picture_scan.h"

#include <cctype>
#include <cstdio>

#include "config/settings.h"
#include "values/storage_text.h"

namespace varo {

// ---- Picture prefix and defaults -------------------------------------------------------------

std::string_view StripPicturePrefix(std::string_view picture) {
  // After '@', flags run up to the first blank and the picture starts after the blanks: "@x   DD"
  // gives "DD". A flag-only "@x" gives an empty picture.
  if (picture.empty() || picture[0] != '@') return picture;
  size_t blank = picture.find(' ');
  if (blank == std::string_view::npos) return {};
  size_t start = picture.find_first_not_of(' ', blank);
  return start == std::string_view::npos ? std::string_view() : picture.substr(start);
}

// An empty picture, or one that is only flags, falls back to the settings format for its kind.
std::string EffectivePicture(std::string_view picture, PictureKind kind) {
  std::string_view proper = StripPicturePrefix(picture);
  if (!proper.empty()) return std::string(proper);
  const Settings& s = GlobalSettings();
  switch (kind) {
    case PictureKind::Date: return s.dateFormat;
    case PictureKind::Time: return s.timeFormat;
    case PictureKind::Timestamp: break;
  }
  return s.timeStampFormat;
}

// ---- Name tables -----------------------------------------------------------------------------

const char* const kMonthNames[13] = {"?",    "January", "February",  "March",   "April",    "May",     "June",
                                     "July", "August",  "September", "October", "November", "December"};
// Entry 0 of each table is shown for a month or weekday outside its range; MonthTable picks it for
// months outside 1..12.
const char* const kMonthAbbreviations[13] = {"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDayNames[8] = {"?", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kDayAbbreviations[8] = {"???", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// ---- FormatDateTime --------------------------------------------------------------------------

namespace {

enum class Casing { AsIs, Upper, Lower };

using picture_scan::At;
using picture_scan::AtExact;

// Casing chosen by how the element's first `n` letters are written: all upper or all lower.
Casing CasingOf(std::string_view p, size_t i, std::string_view upper, size_t n) {
  // The picture's letters are compared with the element's upper- and lower-case spelling: "MONTH"
  // is Upper, "month" Lower, and "Month" AsIs, which shows the tables' own capitalisation
  // ("January").
  std::string_view written = p.substr(i, n);
  std::string lower(upper.substr(0, n));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (written == upper.substr(0, n)) return Casing::Upper;
  if (written == lower) return Casing::Lower;
  return Casing::AsIs;
}

void AppendCased(std::string& out, std::string_view text, Casing casing) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (casing == Casing::Upper) c = static_cast<char>(std::toupper(u));
    if (casing == Casing::Lower) c = static_cast<char>(std::tolower(u));
    out += c;
  }
}

// Walks the picture once, appending to out_. fill_ (toggled by FM) controls padding, and last_
// keeps the last number written, for TH.
class Formatter {
 public:
  Formatter(std::string_view picture, const DateTime& dt) : p_(picture), dt_(dt) {}

  std::string Run() {
    while (i_ < p_.size()) Step();
    return std::move(out_);
  }

 private:
  // With fill on, numbers are zero-padded to width (month 3 under "MM" gives "03"); without it
  // they are written bare.
  void Number(long long value, int width) {
    char buffer[32];
    if (fill_)
      std::snprintf(buffer, sizeof buffer, "%0*lld", width, value);
    else
      std::snprintf(buffer, sizeof buffer, "%lld", value);
    out_ += buffer;
    last_ = value;
  }

  void Name(std::string_view name, Casing casing, bool pad) {
    AppendCased(out_, name, casing);
    // With padding, names fill to 9 characters, the length of "September" and "Wednesday".
    if (pad && fill_)
      for (size_t n = name.size(); n < 9; ++n) out_ += ' ';
  }

  const char* MonthTable(const char* const* table) const {
    return table[dt_.month >= 1 && dt_.month <= 12 ? dt_.month : 0];
  }

  // Takes one element at the position (or one literal character) and appends its text.
  void Step() {
    // Order matters: each longer element is tested before its prefix ("Y,YYY" and "YYYY" before
    // "YYY", "MONTH" before "MON", "DDD" before "DD", "HH24"/"HH12" before "HH").
    const long long year = dt_.year;
    auto take = [this](size_t n) { i_ += n; };
    if (At(p_, i_, "FM")) {
      // Fill starts on, so the first FM turns padding off and a second one turns it on again.
      fill_ = !fill_;
      return take(2);
    }
    if (At(p_, i_, "CC")) {
      // Century: 1999 gives 20 and 2000 gives 21.
      Number(year / 100 + 1, 2);
      return take(2);
    }
    if (At(p_, i_, "Y,YYY")) {
      // 2024 gives "2," then "024", so "2,024"; year 500 gives "0,500" with fill and "500"
      // without.
      if (year >= 1000 || year <= -1000) {
        out_ += std::to_string(year / 1000);
        out_ += ',';
      } else if (fill_) {
        out_ += "0,";
      }
      Number(year % 1000, 3);
      return take(5);
    }
    if (At(p_, i_, "YYYY")) {
      Number(year, 4);
      return take(4);
    }
    if (At(p_, i_, "YYY")) {
      Number(year % 1000, 3);
      return take(3);
    }
    if (At(p_, i_, "YY")) {
      Number(year % 100, 2);
      return take(2);
    }
    if (At(p_, i_, "Y")) {
      Number(year % 10, 1);
      return take(1);
    }
    if (At(p_, i_, "Q")) {
      // Quarter: months 1-3 give 1 and 10-12 give 4.
      Number((static_cast<long long>(dt_.month) - 1) / 3 + 1, 1);
      return take(1);
    }
    // Only exact-case "MM" is the month number; "mm" is taken for minutes further down.
    if (AtExact(p_, i_, "MM")) {
      Number(dt_.month, 2);
      return take(2);
    }
    if (At(p_, i_, "MONTH")) {
      Name(MonthTable(kMonthNames), CasingOf(p_, i_, "MO", 2), true);
      return take(5);
    }
    if (At(p_, i_, "MON")) {
      Name(MonthTable(kMonthAbbreviations), CasingOf(p_, i_, "MO", 2), false);
      return take(3);
    }
    const int doy = DayOfYear(dt_.year, dt_.month, dt_.day);
    if (At(p_, i_, "WW")) {
      // WW counts 7-day blocks from 1 January (day of year 8 gives 2); W counts them from the
      // month's first day (day 15 gives 3).
      Number((static_cast<long long>(doy) - 1) / 7 + 1, 2);
      return take(2);
    }
    if (At(p_, i_, "W")) {
      Number((static_cast<long long>(dt_.day) - 1) / 7 + 1, 1);
      return take(1);
    }
    const int dow = DayOfWeek(dt_.year, dt_.month, dt_.day);
    if (At(p_, i_, "DAY")) {
      Name(kDayNames[dow], CasingOf(p_, i_, "DA", 2), true);
      return take(3);
    }
    if (At(p_, i_, "DY")) {
      Name(kDayAbbreviations[dow], CasingOf(p_, i_, "DY", 2), false);
      return take(2);
    }
    if (At(p_, i_, "DDD")) {
      Number(doy, 3);
      return take(3);
    }
    if (At(p_, i_, "DD")) {
      Number(dt_.day, 2);
      return take(2);
    }
    // D is the weekday number, 1 = Sunday.
    if (At(p_, i_, "D")) {
      Number(dow, 1);
      return take(1);
    }
    const bool morning = dt_.hour < 12;
    if (At(p_, i_, "AM") || At(p_, i_, "PM") || At(p_, i_, "tt")) {
      std::string_view w = p_.substr(i_, 2);
      // The marker follows the hour, not the letters written: "PM" in the picture still shows "AM"
      // before noon. "AM"/"PM" give upper case, "am"/"pm"/"tt" lower case, and anything mixed
      // "Am"/"Pm".
      Casing c = (w == "AM" || w == "PM")                ? Casing::Upper
                 : (w == "am" || w == "pm" || w == "tt") ? Casing::Lower
                                                         : Casing::AsIs;
      AppendCased(out_, morning ? "Am" : "Pm", c);
      return take(2);
    }
    if (At(p_, i_, "A.M") || At(p_, i_, "P.M")) {
      std::string_view w = p_.substr(i_, 3);
      Casing c = (w == "A.M" || w == "P.M") ? Casing::Upper : (w == "a.m" || w == "p.m") ? Casing::Lower : Casing::AsIs;
      // Only three characters are taken, so the final '.' of "A.M." is copied as a literal.
      AppendCased(out_, morning ? "A.m" : "P.m", c);
      return take(3);
    }
    if (At(p_, i_, "HH24")) {
      Number(dt_.hour, 2);
      return take(4);
    }
    if (At(p_, i_, "HH12") || At(p_, i_, "HH")) {
      // Hours 0 and 12 show 12 and hour 13 shows 1.
      const int h12 = (dt_.hour == 0 || dt_.hour == 12) ? 12 : dt_.hour % 12;
      Number(h12, 2);
      return take(At(p_, i_, "HH12") ? 4 : 2);
    }
    if (At(p_, i_, "MI") || AtExact(p_, i_, "mm")) {
      Number(dt_.minute, 2);
      return take(2);
    }
    if (At(p_, i_, "SS")) {
      Number(dt_.second, 2);
      return take(2);
    }
    if (At(p_, i_, "TH")) {
      const char* suffix = "Th";
      // The suffix follows the last number written: 1 gives "St", 23 "Rd", 12 "Th"; before any
      // number last_ is 0, giving "Th".
      if (last_ / 10 != 1) {
        switch (last_ % 10) {
          case 1: suffix = "St"; break;
          case 2: suffix = "Nd"; break;
          case 3: suffix = "Rd"; break;
          default: break;
        }
      }
      AppendCased(out_, suffix, CasingOf(p_, i_, "TH", 2));
      return take(2);
    }
    if (p_[i_] == '"') return QuotedLiteral();
    out_ += p_[i_];
    take(1);
  }

  // Literal text up to the next lone double quote; a doubled quote stands for one.
  void QuotedLiteral() {
    // An unterminated literal runs to the end of the picture; "a""b" inside quotes gives a"b.
    ++i_;
    while (i_ < p_.size()) {
      if (p_[i_] == '"') {
        if (i_ + 1 < p_.size() && p_[i_ + 1] == '"') {
          out_ += '"';
          i_ += 2;
          continue;
        }
        ++i_;
        return;
      }
      out_ += p_[i_++];
    }
  }

  std::string_view p_;
  DateTime dt_;
  size_t i_ = 0;
  bool fill_ = true;
  long long last_ = 0;
  std::string out_;
};

}  // namespace

std::string FormatDateTime(std::string_view picture, const DateTime& dt, PictureKind kind) {
  // The picture is resolved first, so an empty one formats with the settings default for the kind.
  const std::string proper = EffectivePicture(picture, kind);
  return Formatter(proper, dt).Run();
}

std::string FormatDateTime(std::string_view picture, int year, int month, int day, int hour, int minute, int second) {
  return FormatDateTime(picture, DateTime{year, month, day, hour, minute, second}, PictureKind::Timestamp);
}

// ---- Storage texts to display ----------------------------------------------------------------
// A "?" (a failed evaluation) passes through every formatter unchanged.

std::string SqlDateToDisplay(std::string_view storage, std::string_view picture) {
  if (storage.empty() || storage == "?") return std::string(storage);
  // There is no length check, unlike times and time stamps. The numbers are taken at offsets 0, 5
  // and 8, the year, month and day positions of a YYYY-MM-DD text.
  DateTime dt{IntegerAt(storage, 0), IntegerAt(storage, 5), IntegerAt(storage, 8), 0, 0, 0};
  return FormatDateTime(picture, dt, PictureKind::Date);
}

std::string SqlTimeToDisplay(std::string_view storage, std::string_view picture) {
  if (storage.empty()) return {};
  // Anything but an 8-character HH:MM:SS text, "?" included, gives "?". The date fields are 0, so
  // a date element in the picture shows entry 0 of the tables.
  if (storage.size() != 8) return "?";
  DateTime dt{0, 0, 0, IntegerAt(storage, 0), IntegerAt(storage, 3), IntegerAt(storage, 6)};
  return FormatDateTime(picture, dt, PictureKind::Time);
}

std::string SqlTimestampToDisplay(std::string_view storage, std::string_view picture) {
  // The empty text is no value, as for dates and times (not a time stamp of zeros).
  if (storage.empty()) return {};
  // Only a 19-character YYYY-MM-DD HH:MM:SS text is read, with its fields at offsets 0, 5, 8, 11,
  // 14 and 17; anything else gives "?".
  if (storage.size() != 19) return "?";
  DateTime dt{IntegerAt(storage, 0),  IntegerAt(storage, 5),  IntegerAt(storage, 8),
              IntegerAt(storage, 11), IntegerAt(storage, 14), IntegerAt(storage, 17)};
  return FormatDateTime(picture, dt, PictureKind::Timestamp);
}

}  // namespace varo
