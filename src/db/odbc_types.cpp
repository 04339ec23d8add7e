// Checks that the aliases of db/odbc_types.h are the driver manager's own types and codes.
#include "db/odbc_types.h"

#include <sql.h>
#include <sqlext.h>

#include <type_traits>

namespace varo::odbc {

static_assert(std::is_same_v<Handle, SQLHANDLE> && std::is_same_v<Handle, SQLHSTMT> &&
              std::is_same_v<Handle, SQLHDBC> && std::is_same_v<Handle, SQLHENV>);
static_assert(std::is_same_v<Return, SQLRETURN> && std::is_same_v<SmallInt, SQLSMALLINT> &&
              std::is_same_v<USmallInt, SQLUSMALLINT> && std::is_same_v<Integer, SQLINTEGER> &&
              std::is_same_v<Len, SQLLEN> && std::is_same_v<ULen, SQLULEN>);
static_assert(kSuccess == SQL_SUCCESS && kSuccessWithInfo == SQL_SUCCESS_WITH_INFO && kNoData == SQL_NO_DATA &&
              kError == SQL_ERROR);

}  // namespace varo::odbc
