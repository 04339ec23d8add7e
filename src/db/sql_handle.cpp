// Return codes and diagnostic records of the ODBC wrapper objects.
#include "db/sql_handle.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstring>

#include "db/diagnostics.h"

namespace varo {

// The OnFailure case counts SQL_SUCCESS_WITH_INFO as a success too, so its informational record is
// dropped and the fields are emptied. Always reads record 1 whatever the outcome, which keeps the
// text of a warning.
int32_t TSqlHandle::Record(SQLRETURN rc, DiagnosticsWhen when) {
  returnCode_ = rc;
  if (when == DiagnosticsWhen::OnFailure && SqlSucceeded(rc)) {
    ClearDiagnostics();
  } else {
    ReadDiagnosticRecord(handleType_, handle_, sqlState_, &nativeError_, message_, kMessageSize);
  }
  return returnCode_;
}

int32_t TSqlHandle::RecordOwn(int32_t rc, const char* sqlState, const char* message) {
  returnCode_ = rc;
  nativeError_ = 0;
  // "%s" through snprintf cuts a longer state to five characters and always terminates it, as it
  // does the message below.
  std::snprintf(sqlState_, sizeof sqlState_, "%s", sqlState);
  std::snprintf(message_, sizeof message_, "%s", message);
  return returnCode_;
}

void TSqlHandle::ClearDiagnostics() {
  nativeError_ = 0;
  sqlState_[0] = 0;
  message_[0] = 0;
}

bool SqlSucceeded(const TSqlHandle& object) { return SqlSucceeded(object.ReturnCode()); }

}  // namespace varo
