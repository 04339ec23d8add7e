// The binding rules of statement parameters, type by type.
#include "db/params.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "values/sql_type.h"

namespace varo {

int ParamDisplaySize(int sqlType, uint32_t columnSize, int decimalDigits) {
  using namespace sqltype;
  switch (sqlType) {
    case kBit: return 1;
    case kTinyInt: return 4;
    case kChar:
    case kVarChar: return static_cast<int>(std::min<uint32_t>(columnSize, INT_MAX));
    case kNumeric:
    case kDecimal: return static_cast<int>(std::min<uint32_t>(columnSize, INT_MAX - 3)) + (decimalDigits != 0 ? 3 : 2);
    case kInteger: return 11;
    case kSmallInt: return 6;
    case kFloat:
    case kDouble: return 22;
    case kReal: return 13;
    case kDate: return 10;
    case kTime: return 8;
    case kTimestamp: return decimalDigits != 0 ? 20 + decimalDigits : 19;
    default: return -1;
  }
}

namespace {

// The decimal long of the text's leading characters (blanks, a sign, digits), 0 without digits;
// clamped to the 32-bit range.
SQLINTEGER LeadingLong(const std::string& text) {
  errno = 0;
  long long n = std::strtoll(text.c_str(), nullptr, 10);
  if (n > INT32_MAX) n = INT32_MAX;
  if (n < INT32_MIN) n = INT32_MIN;
  return static_cast<SQLINTEGER>(n);
}

int16_t ClampBufferLength(int length) {
  return static_cast<int16_t>(std::clamp(length, 0, static_cast<int>(INT16_MAX)));
}

}  // namespace

SQLRETURN BindParamNode(SQLHSTMT stmt, SQLUSMALLINT position, TSqlParam& p, int sqlType, uint32_t columnSize,
                        int decimalDigits, std::string& value, bool* unsupported) {
  using namespace sqltype;
  *unsupported = false;
  p.sqlType = static_cast<int16_t>(sqlType);
  p.columnSize = columnSize;
  p.decimalDigits = decimalDigits;
  p.textValue.clear();
  p.textValue.shrink_to_fit();

  switch (sqlType) {
    case kBit:
    case kChar:
    case kNumeric:
    case kDecimal:
    case kDate:
    case kTime:
    case kTimestamp:
    case kVarChar: {
      int length = ParamDisplaySize(sqlType, columnSize, decimalDigits);
      if (sqlType == kDate || sqlType == kTime) length += 4;
      if (sqlType == kTimestamp) length += 5;
      if (sqlType == kDate && value.size() > 10) value.resize(10);
      p.bufferLength = ClampBufferLength(length);
      p.textValue = value;
      p.indicator = SQL_NTS;
      SQLSMALLINT serverType = SQL_CHAR;
      if (sqlType == kVarChar) {
        serverType = SQL_VARCHAR;
      } else if (sqlType == kNumeric || sqlType == kDecimal) {
        serverType = static_cast<SQLSMALLINT>(sqlType);
        if (value.empty()) p.indicator = SQL_NULL_DATA;
        std::erase_if(p.textValue, [](char c) { return c == '$' || c == '%' || c == '#'; });
      }
      // The buffer must be at least as long as the declared length, whatever the value's length.
      p.textValue.reserve(std::max<size_t>(p.bufferLength, p.textValue.size()) + 1);
      p.bound = true;
      // Text types other than VARCHAR and the numbers go to the server as CHAR; it converts them.
      SQLULEN size = columnSize;
      SQLSMALLINT digits = static_cast<SQLSMALLINT>(decimalDigits);
      if (serverType == SQL_CHAR) {
        // A CHAR marker must be wide enough for the text it carries (a date as 10 characters).
        size = std::max<SQLULEN>(size, std::max<size_t>(p.textValue.size(), 1));
        digits = 0;
      }
      return SQLBindParameter(stmt, position, SQL_PARAM_INPUT, SQL_C_CHAR, serverType, size, digits, p.textValue.data(),
                              p.bufferLength, &p.indicator);
    }
    case kInteger:
    case kSmallInt:
    case kTinyInt:
      // SMALLINT and TINYINT travel as integers too; the server narrows them.
      p.longValue = LeadingLong(value);
      p.indicator = 0;
      p.bufferLength = 0;
      p.bound = true;
      return SQLBindParameter(stmt, position, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &p.longValue, 0,
                              &p.indicator);
    case kFloat:
    case kReal:
    case kDouble:
      p.doubleValue = std::strtod(value.c_str(), nullptr);
      p.indicator = 0;
      p.bufferLength = 0;
      p.bound = true;
      return SQLBindParameter(stmt, position, SQL_PARAM_INPUT, SQL_C_DOUBLE, static_cast<SQLSMALLINT>(sqlType),
                              columnSize, static_cast<SQLSMALLINT>(decimalDigits), &p.doubleValue, 0, &p.indicator);
    default: *unsupported = true; return SQL_ERROR;
  }
}

}  // namespace varo
