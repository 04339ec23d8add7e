// TSqlHandle: what every ODBC wrapper object shares — the owned handle, the last return code and the
// diagnostic record that came with it, and (for statements) the description of the last result set.
//
// Failures never raise: every wrapper call stores the ODBC return code here and leaves the driver's
// diagnostic text beside it, and the caller tests the result with SqlSucceeded.
#pragma once

#include <cstdint>
#include <vector>

#include "db/odbc_types.h"

namespace varo {

// One column of a result set, exactly as SQLDescribeCol describes it.
struct TSqlColumn {
  static constexpr int kNameSize = 80;
  char name[kNameSize] = {};
  int16_t sqlType = 0;
  uint32_t columnSize = 0;
  int16_t decimalDigits = 0;
  int16_t nullable = 0;
};

class TSqlHandle {
 public:
  static constexpr int kMessageSize = 512;

  TSqlHandle(const TSqlHandle&) = delete;
  TSqlHandle& operator=(const TSqlHandle&) = delete;

  odbc::Handle Handle() const { return handle_; }
  odbc::SmallInt HandleType() const { return handleType_; }
  // The last ODBC return code, widened from SQLRETURN.
  int32_t ReturnCode() const { return returnCode_; }
  int32_t NativeError() const { return nativeError_; }
  // The five-character SQLSTATE of the last diagnostic record ("" when there was none).
  const char* SqlState() const { return sqlState_; }
  // The text of the last diagnostic record ("" when there was none).
  const char* Message() const { return message_; }
  // The columns of the last successfully executed statement, in column order (statements only).
  const std::vector<TSqlColumn>& Columns() const { return columns_; }

 protected:
  explicit TSqlHandle(odbc::SmallInt handleType) : handleType_(handleType) {}
  ~TSqlHandle() = default;

  enum class DiagnosticsWhen { OnFailure, Always };
  // Stores `rc` and refreshes the diagnostic fields from record 1 of the handle: always, or only when
  // `rc` is not a success (then a success empties them). Returns `rc` widened.
  int32_t Record(odbc::Return rc, DiagnosticsWhen when);
  // Stores a result this layer produced itself (a database command answered without the driver).
  int32_t RecordOwn(int32_t rc, const char* sqlState, const char* message);
  void ClearDiagnostics();

  odbc::Handle handle_ = nullptr;
  odbc::SmallInt handleType_;
  std::vector<TSqlColumn> columns_;
  int32_t returnCode_ = odbc::kSuccess;
  int32_t nativeError_ = 0;
  char sqlState_[6] = {};
  char message_[kMessageSize] = {};
};

// True when the object's last return code is SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
bool SqlSucceeded(const TSqlHandle& object);
inline bool SqlSucceeded(int32_t returnCode) {
  return returnCode == odbc::kSuccess || returnCode == odbc::kSuccessWithInfo;
}

}  // namespace varo
