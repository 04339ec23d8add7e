// Conversions of expression values.
#include "expr/value.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace varo {

// The 11 decimals are stripped afterwards; for example 2.5 prints as "2.50000000000" and becomes
// "2.5", and 3.0 becomes "3." and then "3".
std::string RealToText(double r) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.11f", r);
  std::string s(buffer);
  // Zeros are stripped only after a decimal point, so a text without one, such as "inf", is never
  // shortened.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A tiny negative such as -0.000000000001 prints as "-0.00000000000" and strips to "-0", which
  // is shown as "0".
  if (s == "-0") s = "0";
  return s;
}

int32_t TextToInteger(const std::string& s) {
  // strtol semantics, narrowed as a 32-bit long would be.
  errno = 0;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  // Values outside 32 bits saturate; for example "3000000000" gives INT32_MAX.
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

double TextToReal(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

void TExprValue::SetText(std::string s) {
  if (s.size() > kMaxText) s.resize(kMaxText);
  type_ = kText;
  text_ = std::move(s);
}

void TExprValue::SetInteger(int32_t i) {
  type_ = kInteger;
  // Clearing the text keeps IsNull false for numbers.
  text_.clear();
  integer_ = i;
}

void TExprValue::SetReal(double r) {
  type_ = kReal;
  text_.clear();
  real_ = r;
}

const std::string& TExprValue::ToText() {
  // AsText reads the old type before SetText switches it to text.
  if (type_ != kText) SetText(AsText());
  return text_;
}

int32_t TExprValue::ToInteger() {
  if (type_ == kText) {
    SetInteger(TextToInteger(text_));
  } else if (type_ == kReal) {
    // Rounds toward zero (-2.7 gives -2); NaN gives 0, and reals beyond the 32-bit range saturate
    // instead of being cast.
    double t = std::trunc(real_);
    int32_t i = std::isnan(t)        ? 0
                : t >= 2147483647.0  ? INT32_MAX
                : t <= -2147483648.0 ? INT32_MIN
                                     : static_cast<int32_t>(t);
    SetInteger(i);
  }
  return integer_;
}

double TExprValue::ToReal() {
  if (type_ == kText) {
    SetReal(TextToReal(text_));
  } else if (type_ == kInteger) {
    SetReal(static_cast<double>(integer_));
  }
  return real_;
}

std::string TExprValue::AsText() const {
  switch (type_) {
    case kInteger: return std::to_string(integer_);
    case kReal: return RealToText(real_);
    default: return text_;
  }
}

}  // namespace varo
