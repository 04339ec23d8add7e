// The expression error table.
#include "expr/expr_error.h"

namespace varo {
namespace {

// Each entry pairs one of the exprerr codes with its message; the texts ending in ": " are the
// ones callers set together with a detail, such as the entity name passed by Compile or the
// function name from an illegal call.
const ErrorText kExprErrorTable[] = {
    {200, "Invalid symbol encountered: "},
    {201, "Misplaced symbol encountered: "},
    {202, "Extra symbols encountered starting with: "},
    {203, "Unfinished expression"},
    {204, "BETWEEN operator without AND"},
    {205, "Field name expected after : operator"},
    {206, "Undefined function: "},
    {207, "Incorrect number of parameters for function: "},
    {208, "Undefined attribute: "},
    {209, "Undefined relationship: "},
    {210, "Relationship is not to-many: "},
    {211, "Relationship is not to-one: "},
    {212, "Incorrect relationship expression"},
    {213, "Undefined entity: "},
    {214, "Divide by zero"},
    {215, "Illegal function call for: "},
    {216, "Unknown SQL data type: "},
    {217, "SQL execution problem"},
    {218, "Invalid Data Type"},
    // Not raised by the compiler: a calculated attribute whose value depends on itself.
    {219, "Calculation refers to itself: "},
};

}  // namespace

ErrorRecord& FieldExpressionError() {
  // A function-local static is built on the first call, with thread-safe initialization, and lives
  // for the whole process, so the compiler, the evaluator and every function family write to and
  // read from this one record.
  static ErrorRecord record(kExprErrorTable);
  return record;
}

}  // namespace varo
