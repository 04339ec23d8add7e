// The table-selection dialog "DumpDatabaseTables", for dumping ("Dump Database Tables") and for
// loading ("Load Database Tables"): a check box and a file name per table, a progress bar, and the
// total in a box at the end.
#pragma once

#include "win/types.h"

namespace varo {

// Runs the dialog modally; 1 after "OK", 0 after "Cancel".
int OpenDumpTablesDialog(win::HWND owner, bool dump);

}  // namespace varo
