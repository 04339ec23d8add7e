// The ODBC environment and its remembered connection.
#include "db/environment.h"

#include <sql.h>
#include <sqlext.h>

namespace varo {

TSqlEnvironment* TheEnvironment = nullptr;

TSqlEnvironment::TSqlEnvironment() : TSqlHandle(SQL_HANDLE_ENV) {
  // Process-wide: lets the driver manager pool too where it is configured to.
  SQLSetEnvAttr(SQL_NULL_HENV, SQL_ATTR_CONNECTION_POOLING,
                reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(SQL_CP_ONE_PER_HENV)), 0);
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_);
  Record(rc, DiagnosticsWhen::OnFailure);
  if (handle_ != SQL_NULL_HANDLE) {
    rc = SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION,
                       reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(SQL_OV_ODBC3)), 0);
    Record(rc, DiagnosticsWhen::OnFailure);
  }
}

TSqlEnvironment::~TSqlEnvironment() {
  pool_.Clear();
  if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(SQL_HANDLE_ENV, handle_);
  if (TheEnvironment == this) TheEnvironment = nullptr;
}

void TSqlEnvironment::RememberDataSource(std::string dsn, std::string userId, std::string password, unsigned options) {
  dataSourceName_ = std::move(dsn);
  userId_ = std::move(userId);
  password_ = std::move(password);
  options_ = options;
}

void TSqlEnvironment::RememberConnectionString(std::string connectionString, unsigned options) {
  connectionString_ = std::move(connectionString);
  options_ = options;
}

std::string TSqlEnvironment::WorkConnectionKey() const {
  // Unit separators keep the parts apart; the key never leaves the process.
  if (!dataSourceName_.empty()) {
    return "D\x1f" + dataSourceName_ + '\x1f' + userId_ + '\x1f' + password_ + '\x1f' + std::to_string(options_);
  }
  if (!connectionString_.empty()) { return "S\x1f" + connectionString_ + '\x1f' + std::to_string(options_); }
  return {};
}

}  // namespace varo
