// Parsing of the model's SQL type texts.
#include "values/sql_type.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "sys/text_compare.h"

namespace varo {
namespace {

using sys::EqualsNoCase;

// Shared prefix test, letter case ignored: "CHAR(" is only a prefix, so any text after it is
// accepted.
bool StartsNoCase(std::string_view text, std::string_view prefix) { return sys::StartsWithNoCase(text, prefix); }

// The decimal integer just after the first occurrence of `mark` (leading blanks skipped, as a C
// library conversion does), 0 when absent or not a number.
int NumberAfter(std::string_view text, char mark) {
  // "numeric(10, 2)" gives 10 after '(' and, with the blank skipped, 2 after ','. Only the first
  // occurrence of the mark is used.
  size_t at = text.find(mark);
  if (at == std::string_view::npos) return 0;
  long long n = 0;
  bool negative = false;
  size_t i = at + 1;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    n = n * 10 + (text[i] - '0');
    // Clamping keeps the accumulator from growing without bound; a negative number can therefore
    // reach only -INT_MAX.
    if (n > INT_MAX) n = INT_MAX;
  }
  return static_cast<int>(negative ? -n : n);
}

}  // namespace

std::optional<SqlType> ParseSqlType(std::string_view text) {
  using namespace sqltype;
  // Both numbers are read for every text. A text without '(' or ',' gives 0, so "DECIMAL(8)" has
  // scale 0 and "CHAR()" has length 0.
  const int n = NumberAfter(text, '(');
  const int s = NumberAfter(text, ',');
  if (EqualsNoCase(text, "BIT")) return SqlType{kBit, 1, 0};
  // "VARCHAR(" does not begin with "CHAR(", so the order of these tests cannot send VARCHAR texts
  // here.
  if (StartsNoCase(text, "CHAR(")) return SqlType{kChar, n, 0};
  if (EqualsNoCase(text, "DATE")) return SqlType{kDate, 10, 0};
  if (StartsNoCase(text, "DECIMAL(")) return SqlType{kDecimal, n, s};
  // Whole-word types get a fixed length and scale 0, whatever n and s hold.
  if (EqualsNoCase(text, "DOUBLE PRECISION")) return SqlType{kDouble, 15, 0};
  if (EqualsNoCase(text, "FLOAT")) return SqlType{kFloat, 15, 0};
  if (EqualsNoCase(text, "INTEGER")) return SqlType{kInteger, 10, 0};
  if (StartsNoCase(text, "NUMERIC(")) return SqlType{kNumeric, n, s};
  if (EqualsNoCase(text, "REAL")) return SqlType{kReal, 7, 0};
  if (EqualsNoCase(text, "SMALLINT")) return SqlType{kSmallInt, 5, 0};
  if (EqualsNoCase(text, "TIME")) return SqlType{kTime, 8, 0};
  if (EqualsNoCase(text, "TIMESTAMP")) return SqlType{kTimestamp, 19, 0};
  if (EqualsNoCase(text, "TINYINT")) return SqlType{kTinyInt, 3, 0};
  if (StartsNoCase(text, "VARCHAR(")) return SqlType{kVarChar, n, 0};
  return std::nullopt;
}

}  // namespace varo
