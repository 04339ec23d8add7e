// Evaluation of compiled expressions against a record.
#pragma once

#include <string>
#include <string_view>

#include "expr/expression.h"
#include "expr/value.h"

namespace varo {

class ExpressionRecord;

// Evaluates `node` of `expression` for `record` into `result`. On failure the result is unchanged
// and FieldExpressionError() holds a message where the language defines one.
bool Evaluate(const TExpression& expression, ExpressionRecord& record, const TExprNode* node, TExprValue& result);

// Evaluates the whole expression and formats it for a column of the given SQL type. Clears
// FieldExpressionError first; on failure `out` is empty and the result false.
[[nodiscard]] bool EvaluateToText(const TExpression& expression, ExpressionRecord& record, std::string& out,
                                  int sqlType, int length, int scale);

// The text form of a value for a column (empty texts and texts starting with "?" pass unchanged).
std::string FormatForColumn(TExprValue value, int sqlType, int length, int scale);

// SQL LIKE: "%" any run, "_" one character, everything else exact and case-sensitive.
bool LikeMatch(std::string_view text, std::string_view pattern);

// Compares two values by the mixed rule (real wins, then integer, else bytes); converts in place.
int CompareMixed(TExprValue& a, TExprValue& b);

// Calculated attributes in the course of being computed, to refuse a calculation that reads itself.
class CalculationGuard {
 public:
  CalculationGuard(const void* entity, int attribute);
  ~CalculationGuard();
  CalculationGuard(const CalculationGuard&) = delete;
  CalculationGuard& operator=(const CalculationGuard&) = delete;
  // False when the same attribute of the same entity is already being computed (or the chain of
  // nested calculations is too deep); FieldExpressionError() then says which.
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace varo
