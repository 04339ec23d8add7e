// Functions that read other records of the database for an expression: the relationship path, the
// aggregates over related records and the current-entity queries, and NEXTSEQUENCE; SENDMAIL sends
// mail. They belong to the record engine and the mail service.
#include "expr/expr_error.h"
#include "expr/functions.h"
#include "expr/symbols.h"

namespace varo {

bool RelatedRecordFunction(const TExpression&, TDBRecord&, const TExprNode* n, TExprValue&, bool& ok) {
  switch (n->op) {
    case op::kAvg: case op::kCount: case op::kMax: case op::kMin: case op::kSum:
    case op::kGetChildField: case op::kGetPartialSum: case op::kGetPartialCount:
    case op::kGetCurrentField: case op::kGetCurrentCount: case op::kGetCurrentSum:
    case op::kNextSequence: case op::kSendMail:
      // Not available in this build of the engine: refused with a message, never a wrong value.
      ok = detail::Illegal(SymbolAt(n->op).name);
      return true;
    default:
      return false;
  }
}

bool ReadPathValue(const TExpression&, TDBRecord&, const TExprNode*, TExprValue&) {
  return detail::Illegal(":");
}

}  // namespace varo
