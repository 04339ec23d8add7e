// SQL data types of attributes: the model's type texts parsed into ODBC type codes.
#pragma once

#include <optional>
#include <string_view>

namespace varo {

// ODBC SQL type codes used by the model.
namespace sqltype {
inline constexpr int kChar = 1, kNumeric = 2, kDecimal = 3, kInteger = 4, kSmallInt = 5, kFloat = 6, kReal = 7,
                     kDouble = 8, kDate = 9, kTime = 10, kTimestamp = 11, kVarChar = 12, kTinyInt = -6, kBit = -7;
}

struct SqlType {
  int code = 0;
  int length = 0;
  int scale = 0;
  bool operator==(const SqlType&) const = default;
};

// Parses a type text such as "VARCHAR(40)" or "numeric(10, 2)" (letter case ignored). Whole-word
// types must match exactly; unknown texts are rejected (nullopt).
std::optional<SqlType> ParseSqlType(std::string_view text);

}  // namespace varo
