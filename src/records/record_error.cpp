// The record engine's error table.
#include "records/record_error.h"

namespace varo {
namespace {

// Each code matches the recerr constant of the same number. Callers pass a detail with the code,
// such as the relationship name with 106 or a field label with 116.
const ErrorText kRecordErrorTable[] = {
    {101, "Invalid field name: "},
    {102, "SQL execution error"},
    {103, "No related record for relationship: "},
    {104, "Insert failed"},
    {105, "Record does not exist"},
    {106, "Related record(s) found for relationship: "},
    {107, "Cascade failed with relationship: "},
    {108, "Delete failed"},
    {109, "Cascade too deep - possible infinite loop"},
    {110, "Mandatory field not filled out: "},
    {111, "Record has been changed by another user"},
    {112, "Record already exists"},
    {113, "Update failed"},
    {114, "Invalid Field Data : "},
    {115, "Invalid value entered for field "},
    {116, "Field not set: "},
};

}  // namespace

// Built once on first call. kDetailOnly is the code whose message is its detail alone.
ErrorRecord& RecordErrorText() {
  static ErrorRecord record(kRecordErrorTable, recerr::kDetailOnly);
  return record;
}

}  // namespace varo
