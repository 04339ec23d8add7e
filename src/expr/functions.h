// The function library of the expression language, and the entry points of the related-record
// queries (paths and aggregates).
#pragma once

#include <string>
#include <string_view>

#include "expr/expression.h"
#include "expr/value.h"

namespace varo {

class ExpressionRecord;

// Evaluates a FunctionCall node (codes 29..106) into `result`.
bool CallFunction(const TExpression& x, ExpressionRecord& record, const TExprNode* call, TExprValue& result);
// (The relationship and aggregate family, NEXTSEQUENCE and the paths are the record's to answer:
// ExpressionRecord, expr/expression_record.h.)

// Starts `command` with up to five arguments (each quoted; the list ends at the first empty one)
// and waits for it to end. Shows "Could not run the external command %s." when it cannot start.
[[nodiscard]] bool RunExternalCommand(const std::string& command, const std::string args[5]);

// FORMATSTRING's formatter: the %s family (flags "-", "0", " ", "+", "#", a width and a precision)
// takes the next text argument; "%%" is a percent sign; any other conversion is copied as it stands.
std::string FormatTextArguments(std::string_view format, const std::string* args, int count);

// The state of the logged-in user that GETLOGINID and GETLOGINNAME read.
struct LoginState {
  std::string userId;
  std::string staffName;
};
LoginState& CurrentLogin();

namespace detail {
// Families of functions, each returning true when it handled the code (the result in `handled`).
bool TextFunction(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out, bool& ok);
bool NumericFunction(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out, bool& ok);
bool DateFunction(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out, bool& ok);
bool SystemFunction(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out, bool& ok);
// Evaluates the index-th argument of a call.
bool Arg(const TExpression& x, ExpressionRecord& r, const TExprNode* call, int index, TExprValue& out);
// Raises "Illegal function call for: " with `name` and fails.
bool Illegal(std::string_view name);
}  // namespace detail

}  // namespace varo
