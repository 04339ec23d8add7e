// The reads of other records that an expression asks of the record it is evaluated for: the
// relationship path «R:A», the aggregate family (AVG ... GETCURRENTSUM) and NEXTSEQUENCE. TDBRecord
// answers ExpressionRecord's RelatedFunction and RelatedPath with these.
#pragma once

namespace varo {

struct TExpression;
struct TExprNode;
class TExprValue;
class TDBRecord;

// Evaluates `call` when it is one of the family into `result`: true when it handled the code, with
// `ok` the outcome.
bool RelatedRecordFunction(const TExpression& x, TDBRecord& record, const TExprNode* call, TExprValue& result,
                           bool& ok);
// Evaluates a relationship path «R:A» into `result`.
[[nodiscard]] bool ReadPathValue(const TExpression& x, TDBRecord& record, const TExprNode* path, TExprValue& result);

}  // namespace varo
