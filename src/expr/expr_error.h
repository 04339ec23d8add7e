// The expression language's error record, `FieldExpressionError`, and its code table.
#pragma once

#include "config/error_record.h"

namespace varo {

namespace exprerr {
inline constexpr int kInvalidSymbol = 200, kMisplacedSymbol = 201, kExtraSymbols = 202, kUnfinished = 203,
                     kBetweenWithoutAnd = 204, kFieldNameExpected = 205, kUndefinedFunction = 206,
                     kParameterCount = 207, kUndefinedAttribute = 208, kUndefinedRelationship = 209, kNotToMany = 210,
                     kNotToOne = 211, kBadRelationshipExpression = 212, kUndefinedEntity = 213, kDivideByZero = 214,
                     kIllegalCall = 215, kUnknownSqlType = 216, kSqlExecution = 217, kInvalidDataType = 218,
                     kCircularCalculation = 219;
}  // namespace exprerr

// The process-wide record of the last expression error (shown as "Field Expression Error:").
ErrorRecord& FieldExpressionError();

}  // namespace varo
