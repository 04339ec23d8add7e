// Dispatch of function calls to their families, and the shared helpers of the families.
#include "expr/functions.h"

#include "expr/evaluator.h"
#include "expr/expr_error.h"
#include "expr/expression_record.h"
#include "expr/symbols.h"

namespace varo {

// A single LoginState for the whole program, built on the first call and kept until exit. Every
// caller gets the same object, so values written through one reference are what later reads see.
LoginState& CurrentLogin() {
  static LoginState state;
  return state;
}

namespace detail {

// Fails without raising a message when the call has too few arguments. For example, index 2 of a
// two-argument call gets nullptr from Argument and returns false before Evaluate runs.
bool Arg(const TExpression& x, ExpressionRecord& r, const TExprNode* call, int index, TExprValue& out) {
  const TExprNode* a = call->Argument(index);
  return a && Evaluate(x, r, a, out);
}

bool Illegal(std::string_view name) {
  FieldExpressionError().Set(exprerr::kIllegalCall, name);
  return false;
}

}  // namespace detail

// Families are asked in a fixed order, and the first that claims the code decides the result
// through `ok`. A code that no family and not the record claims fails here with no message set.
bool CallFunction(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out) {
  bool ok = false;
  if (detail::TextFunction(x, r, n, out, ok)) return ok;
  if (detail::NumericFunction(x, r, n, out, ok)) return ok;
  if (detail::DateFunction(x, r, n, out, ok)) return ok;
  if (detail::SystemFunction(x, r, n, out, ok)) return ok;
  if (r.RelatedFunction(x, n, out, ok)) return ok;
  return false;
}

}  // namespace varo
