// FormatNumber's three picture kinds and the picker format translation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "values/number_picture.h"

namespace varo {
namespace {

// "%" with a digit gives a percent with that many decimals, a bare digit gives separators and that
// many decimals, "$" adds the currency sign, and an empty picture gives neither; negatives appear
// in parentheses.
TEST(FormatNumber, Table) {
  struct Row {
    double value;
    const char* picture;
    const char* expected;
  } rows[] = {
      {-5, "%1", "(5.0)%"},
      {12.345, "%2", "12.35%"},  // nearest binary value of 12.345 is above the half
      {1234567, "%0", "1234567%"},
      {1234.6, "", "1235"},
      {-1234.6, "", "(1235)"},
      {1234567.5, "2", "1,234,567.50"},
      {-1234, "$0", "($1,234)"},
      {1234.5, "$2", "$1,234.50"},
      {999.5, "$", "$1,000"},
      {123, "$2", "$123.00"},
      {0, "2", "0.00"},
      {-0.0, "2", "0.00"},
      {-0.4, "0", "(0)"},
      {1000, "x", "1,000"},   // any non-empty picture inserts separators
      {1000, "-3", "1,000"},  // decimals below 1 count as none
      {123456.789, "3", "123,456.789"},
      {100, "2", "100.00"},
      {-1000000, "1", "(1,000,000.0)"},
      {1234.5, "@Z $2", "$1,234.50"},  // the "@" prefix of form flags is skipped
  };
  // -0.4 rounds to 0 yet prints as (0) because the value is below zero, while -0.0 is not below
  // zero and prints as 0.00.
  for (const auto& r : rows) EXPECT_EQ(FormatNumber(r.value, r.picture), r.expected) << r.picture;
}

TEST(FormatNumber, ExtremesStayWellFormed) {
  const std::string big = FormatNumber(1e308, "$2");
  // 1e308 has 309 integer digits, so the grouped text begins with a 1 followed by zeros.
  EXPECT_EQ(big.substr(0, 9), "$100,000,");  // 309 digits
  EXPECT_EQ(big.substr(big.size() - 3), ".00");
  // A request for 999999 decimals is capped at kMaxPictureDecimals, giving "1." plus that many
  // digits.
  EXPECT_EQ(FormatNumber(1.5, "999999").size(), 2u + kMaxPictureDecimals);
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), "2"), "inf");
  // Negative infinity still gets the currency sign and parentheses.
  EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), "$"), "($inf)");
}

TEST(PickerFormat, Translation) {
  // D and Y are lowered to d and y while M, H, h, m, s and t pass as they are; other characters
  // are wrapped in single quotes in runs, with an inner quote doubled, and an empty or bare @Z
  // picture gives the dd/MM/yyyy default.
  const std::pair<const char*, const char*> rows[] = {
      {"DD/MM/YYYY", "dd'/'MM'/'yyyy"},
      {"HH:mm", "HH':'mm"},
      {"", "dd'/'MM'/'yyyy"},
      {"@Z", "dd'/'MM'/'yyyy"},
      {"@Z dd.MM.yy", "dd'.'MM'.'yy"},
      {"DD/MM/YY:HH24:MI", "dd'/'MM'/'yy':'HH'24:'M'I"},
      {"Day ", "d'a'y' "},
      {"hh:mm tt", "hh':'mm' 'tt"},
      {"d'M", "d''''M"},
      {"ss", "ss"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(PickerFormat(in), out) << in;
}

}  // namespace
}  // namespace varo
