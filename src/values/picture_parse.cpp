// Reading typed dates and times back by a picture.
//
// The parser walks picture and text together. At each step the picture element at the position
// (letter case ignored unless an element is exact-case) says how much text to read; afterwards
// blanks, "-" and "/" are skipped on both sides, so that these separators are interchangeable.
// Longer elements are tried before their prefixes (HH24 before HH, MONTH before MON, A.M. before
// A.M). Elements the parser does not know (day names, quarters, ordinals, ...) are literals.
#include <cctype>

#include "values/picture.h"
#include "values/picture_scan.h"

namespace varo {
namespace {

using picture_scan::At;
using picture_scan::AtExact;

class Parser {
 public:
  Parser(std::string_view text, std::string_view picture, int currentYear)
      : t_(text), p_(picture), currentYear_(currentYear) {}

  bool Run(DateTime& out) {
    for (;;) {
      if (i_ >= p_.size() || j_ >= t_.size()) {
        if (dt_.year < 1000) dt_.year += (currentYear_ / 100) * 100;
        if (i_ < p_.size() || j_ < t_.size()) return false;
        out = dt_;
        return true;
      }
      if (!Step()) return false;
      while (i_ < p_.size() && (p_[i_] == ' ' || p_[i_] == '-' || p_[i_] == '/')) ++i_;
      while (j_ < t_.size() && (t_[j_] == ' ' || t_[j_] == '\t' || t_[j_] == '-' || t_[j_] == '/')) ++j_;
    }
  }

 private:
  // Up to n decimal digits of the text; none read gives 0.
  int Digits(int n) {
    int value = 0;
    for (int k = 0; k < n && j_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[j_])); ++k, ++j_)
      value = value * 10 + (t_[j_] - '0');
    return value;
  }

  // A name of the table at the text position (letter case ignored over the name's length).
  bool Name(const char* const* table, size_t elementLength) {
    for (int m = 1; m <= 12; ++m) {
      std::string_view name = table[m];
      if (At(t_, j_, name)) {
        dt_.month = m;
        j_ += name.size();
        i_ += elementLength;
        return true;
      }
    }
    return false;
  }

  // Morning or afternoon marker of `length` characters ("AM", "A.M", "A.M." and the P forms).
  bool Meridiem(std::string_view am, std::string_view pm) {
    bool afternoon;
    if (At(t_, j_, am))
      afternoon = false;
    else if (At(t_, j_, pm))
      afternoon = true;
    else
      return false;
    dt_.hour = dt_.hour % 12 + (afternoon ? 12 : 0);
    i_ += am.size();
    j_ += am.size();
    return true;
  }

  bool Step() {
    if (At(p_, i_, "YYYY")) {
      i_ += 4;
      dt_.year = Digits(4);
      return true;
    }
    if (At(p_, i_, "YYY")) {
      i_ += 3;
      dt_.year = 1000 + Digits(3);
      return true;
    }
    if (At(p_, i_, "YY")) {
      i_ += 2;
      dt_.year = 1900 + Digits(2);
      return true;
    }
    if (At(p_, i_, "Y")) {
      i_ += 1;
      dt_.year = 1990 + Digits(1);
      return true;
    }
    if (AtExact(p_, i_, "MM")) {
      i_ += 2;
      dt_.month = Digits(2);
      return dt_.month >= 1 && dt_.month <= 12;
    }
    if (At(p_, i_, "MONTH")) return Name(kMonthNames, 5);
    if (At(p_, i_, "MON")) return Name(kMonthAbbreviations, 3);
    if (At(p_, i_, "DD")) {
      i_ += 2;
      dt_.day = Digits(2);
      return dt_.day >= 1 && dt_.day <= 31;
    }
    if (At(p_, i_, "HH24")) {
      i_ += 4;
      dt_.hour = Digits(2);
      return dt_.hour <= 23;
    }
    if (At(p_, i_, "HH12") || At(p_, i_, "HH")) {
      i_ += At(p_, i_, "HH12") ? 4 : 2;
      const int value = Digits(2);
      if (value < 1 || value > 12) return false;
      dt_.hour = (dt_.hour / 12) * 12 + value % 12;
      return true;
    }
    if (At(p_, i_, "MI") || AtExact(p_, i_, "mm")) {
      i_ += 2;
      dt_.minute = Digits(2);
      return dt_.minute <= 59;
    }
    if (At(p_, i_, "SS")) {
      i_ += 2;
      dt_.second = Digits(2);
      return dt_.second <= 59;
    }
    if (At(p_, i_, "AM") || At(p_, i_, "PM")) return Meridiem("AM", "PM");
    if (At(p_, i_, "A.M.") || At(p_, i_, "P.M.")) return Meridiem("A.M.", "P.M.");
    if (At(p_, i_, "A.M") || At(p_, i_, "P.M")) return Meridiem("A.M", "P.M");
    return Literal();
  }

  // Any other picture character must equal the text's, except where either side is at a blank.
  bool Literal() {
    const bool pictureBlank = p_[i_] == ' ';
    const bool textBlank = t_[j_] == ' ' || t_[j_] == '\t';
    if (!pictureBlank && !textBlank && p_[i_] != t_[j_]) return false;
    if (!pictureBlank) ++i_;
    if (!textBlank) ++j_;
    return true;
  }

  std::string_view t_, p_;
  int currentYear_;
  size_t i_ = 0, j_ = 0;
  DateTime dt_;  // starts at 1901-01-01 00:00:00
};

}  // namespace

bool ParseDateTime(std::string_view text, std::string_view picture, DateTime& out, PictureKind kind, int currentYear) {
  const std::string proper = EffectivePicture(picture, kind);
  return Parser(text, proper, currentYear).Run(out);
}

bool ParseDateTime(std::string_view text, std::string_view picture, DateTime& out, PictureKind kind) {
  return ParseDateTime(text, picture, out, kind, LocalNow().year);
}

bool ParseToSystemTime(std::string_view text, std::string_view picture, SystemTime& st, PictureKind kind) {
  DateTime dt;
  if (!ParseDateTime(text, picture, dt, kind)) return false;
  st.year = static_cast<uint16_t>(dt.year);
  st.month = static_cast<uint16_t>(dt.month);
  st.day = static_cast<uint16_t>(dt.day);
  st.hour = static_cast<uint16_t>(dt.hour);
  st.minute = static_cast<uint16_t>(dt.minute);
  st.second = static_cast<uint16_t>(dt.second);
  return true;
}

}  // namespace varo
