// Diagnostics of ODBC calls: reading the first diagnostic record of a handle, recognising a lost
// connection from its SQLSTATE, and hiding passwords in connection strings before they are shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/odbc_types.h"

namespace varo {

// Reads diagnostic record 1 of `handle` into the five-character state (plus terminator), the native
// error and the message buffer. Without a record (or without a handle) all three are emptied.
void ReadDiagnosticRecord(odbc::SmallInt handleType, odbc::Handle handle, char state[6], int32_t* nativeError,
                          char* message, int messageSize);

// True for the SQLSTATEs that say the connection itself is gone (class 08, and the server-side
// shutdown states 57P01..57P03): such a connection must never be handed out again.
bool IsConnectionLostState(const char* sqlState);

// A copy of an ODBC connection string in which the value of every password key (PWD, Password) is
// replaced by "****". Values in braces are handled; everything else is kept as it is.
std::string MaskConnectionString(std::string_view connectionString);

}  // namespace varo
