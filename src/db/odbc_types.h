// The ODBC types and result codes that this layer's headers name, as aliases of our own for the
// same types (db/odbc_types.cpp checks them against the driver manager's headers). <sql.h> defines
// BOOL, HWND, DWORD and the like, which clash with the windowing layer's, so only db/*.cpp
// include it; everything above db/ speaks of handles and results through these.
#pragma once

namespace varo::odbc {

using Handle = void*;              // SQLHANDLE: an environment, connection or statement handle
using Return = short;              // SQLRETURN
using SmallInt = short;            // SQLSMALLINT
using USmallInt = unsigned short;  // SQLUSMALLINT
using Integer = int;               // SQLINTEGER
using Len = long;                  // SQLLEN
using ULen = unsigned long;        // SQLULEN

// Result codes (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA, SQL_ERROR).
inline constexpr Return kSuccess = 0;
inline constexpr Return kSuccessWithInfo = 1;
inline constexpr Return kNoData = 100;
inline constexpr Return kError = -1;

}  // namespace varo::odbc
