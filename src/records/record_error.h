// The record engine's error record, `RecordErrorText`, and its code table.
#pragma once

#include "config/error_record.h"

namespace varo {

namespace recerr {
inline constexpr int kInvalidField = 101, kSqlExecution = 102, kNoRelatedRecord = 103, kInsertFailed = 104,
                     kRecordMissing = 105, kRelatedFound = 106, kCascadeFailed = 107, kDeleteFailed = 108,
                     kCascadeTooDeep = 109, kMandatory = 110, kChangedByOther = 111, kAlreadyExists = 112,
                     kUpdateFailed = 113, kInvalidData = 114, kInvalidValue = 115, kFieldNotSet = 116;
// The message of this code is its detail alone.
inline constexpr int kDetailOnly = 999;
}  // namespace recerr

// The process-wide record of the record engine's last error ("Database Record Error:").
ErrorRecord& RecordErrorText();

}  // namespace varo
