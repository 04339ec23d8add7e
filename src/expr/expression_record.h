// ExpressionRecord: what the evaluator asks of the record it evaluates for. The record engine
// implements it (TDBRecord, records/record.h), so that expr/ never names the engine and the core is
// a one-way stack: the engine calls the evaluator, the evaluator calls back only through this.
#pragma once

#include <string>

namespace varo {

struct TExpression;
struct TExprNode;
class TExprValue;

class ExpressionRecord {
 public:
  // The current text of the attribute at `attributeIndex` as an operand (a calculated shadow is
  // computed first). `ok` is false when it could not be had; the record's error then says why.
  virtual const std::string& OperandText(int attributeIndex, bool& ok) = 0;
  // The functions that read the database for the record: the relationship and aggregate family
  // (AVG ... GETCURRENTSUM) and NEXTSEQUENCE. True when `call` is one of them, with `ok` the outcome.
  virtual bool RelatedFunction(const TExpression& expression, const TExprNode* call, TExprValue& result, bool& ok) = 0;
  // The value of a relationship path «R:A».
  virtual bool RelatedPath(const TExpression& expression, const TExprNode* path, TExprValue& result) = 0;
  // Something outside the engine is about to write the database (a QUERY statement, an external
  // command): the engine keeps nothing it read before as still true.
  virtual void OutsideWrite() = 0;

 protected:
  ExpressionRecord() = default;
  ExpressionRecord(const ExpressionRecord&) = default;
  ExpressionRecord& operator=(const ExpressionRecord&) = default;
  ~ExpressionRecord() = default;
};

}  // namespace varo
