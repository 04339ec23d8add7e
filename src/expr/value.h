// TExprValue: the value of an expression: a text, a 32-bit integer or a 64-bit real.
//
// There is no null: NULL is the empty text. Conversions change the value in place, so a value keeps
// the type it was last converted to (the comparison rules rely on this).
#pragma once

#include <cstdint>
#include <string>

namespace varo {

class TExprValue {
 public:
  enum Type { kText = 0, kInteger = 1, kReal = 2 };
  // Text results are limited to what a scratch buffer holds.
  static constexpr size_t kMaxText = 8191;

  TExprValue() = default;
  static TExprValue Text(std::string s) {
    TExprValue v;
    v.SetText(std::move(s));
    return v;
  }
  static TExprValue Integer(int32_t i) {
    TExprValue v;
    v.SetInteger(i);
    return v;
  }
  static TExprValue Real(double r) {
    TExprValue v;
    v.SetReal(r);
    return v;
  }

  Type type() const { return type_; }
  bool IsNull() const { return type_ == kText && text_.empty(); }
  // Read the payload of the current type.
  const std::string& text() const { return text_; }
  int32_t integer() const { return integer_; }
  double real() const { return real_; }

  void SetText(std::string s);  // cut to kMaxText
  void SetInteger(int32_t i);
  void SetReal(double r);

  // In-place conversions; each returns the converted payload.
  const std::string& ToText();
  int32_t ToInteger();
  double ToReal();

  // The text form without changing the value.
  std::string AsText() const;

 private:
  Type type_ = kText;
  std::string text_;
  int32_t integer_ = 0;
  double real_ = 0;
};

// The text of a real: 11 decimals, then trailing zeros and a trailing point removed.
std::string RealToText(double r);
// A text read as a decimal integer from its start (blanks and a sign allowed), 0 when no digits.
int32_t TextToInteger(const std::string& s);
// A text read as a floating-point number from its start, 0 when none.
double TextToReal(const std::string& s);

}  // namespace varo
