// Statement parameters: one TSqlParam per parameter marker, and the rules by which a value text is
// bound for each SQL type.
//
// Every value in the system is a text in its storage form; binding converts it by the attribute's
// SQL type. Texts travel as SQL_C_CHAR (the server converts them), integers as SQL_C_LONG and
// floating numbers as SQL_C_DOUBLE. The bound buffer lives in the parameter node, which the
// statement keeps until it is destroyed or the position is bound again.
#pragma once

#include <cstdint>
#include <string>

#include "db/odbc_types.h"

namespace varo {

struct TSqlParam {
  int16_t sqlType = 0;
  int16_t bufferLength = 0;
  odbc::Len indicator = 0;  // length/indicator handed to the driver
  std::string textValue;    // bound for the text types
  double doubleValue = 0;
  odbc::Integer longValue = 0;
  uint32_t columnSize = 0;
  int32_t decimalDigits = 0;
  bool bound = false;  // false for nodes created on the way to a higher position
};

// Characters needed to show a value of the type: BIT 1, TINYINT 4, CHAR/VARCHAR the column size,
// NUMERIC/DECIMAL the size plus 3 with decimal digits (else plus 2), INTEGER 11, SMALLINT 6,
// FLOAT/DOUBLE 22, REAL 13, DATE 10, TIME 8, TIMESTAMP 19 (20 plus the digits when there are some);
// -1 for any other type.
int ParamDisplaySize(int sqlType, uint32_t columnSize, int decimalDigits);

// Fills `param` from the value by the binding rules and binds it at `position` (1-based) of `stmt`.
// A DATE value longer than 10 characters is cut to 10 in `value` itself. Returns the ODBC return
// code, or SQL_ERROR with *unsupported set when the type cannot be bound at all.
odbc::Return BindParamNode(odbc::Handle stmt, odbc::USmallInt position, TSqlParam& param, int sqlType,
                           uint32_t columnSize, int decimalDigits, std::string& value, bool* unsupported);

}  // namespace varo
