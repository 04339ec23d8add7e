// The DUMP and LOAD commands of the menus: "DUMP" opens the table-selection dialog, "DUMP *" dumps
// every table and "DUMP table" one table (LOAD likewise). The data tools provide the operations.
#pragma once

#include <string>

#include "win/types.h"

namespace varo {

// `argument` is "", "*" or a table name (upper-cased like the whole command). True: recognised.
[[nodiscard]] bool DumpCommand(win::HWND owner, const std::string& argument);
[[nodiscard]] bool LoadCommand(win::HWND owner, const std::string& argument);

}  // namespace varo
