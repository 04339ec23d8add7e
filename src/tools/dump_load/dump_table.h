// Dump and load of whole tables (the file format is in dump_format.h).
//
// A dump writes the entity's first attribute and every further attribute that is not a shadow.
// A load inserts the records whose key is not stored yet: one prepared existence test and one
// prepared insert, with the line's values bound, reused for every line, in transactions of a few
// hundred lines. A batch in which a statement fails is rolled back and run again with a savepoint
// around each line, so that only the failing lines are left out (and not counted).
//
// Messages that need the user (unknown table, a file of another table) go through the message box
// hook; the dialogs, the command runner and the batch subcommands all run these functions.
#pragma once

#include <functional>
#include <string>

namespace varo {

struct DumpObserver {
  // Optional: lets the interface handle waiting messages (once per record).
  std::function<void()> pump;
};

// Lines per transaction of a load.
inline constexpr long kLoadBatchLines = 250;

// Writes the records of `table` (restricted by `where` when not empty) to `file`; the number of
// records written (0 for an unknown table or a file that cannot be created).
long DumpTable(const std::string& table, const std::string& file, const std::string& where = "",
               const DumpObserver& observer = {});
// Inserts the records of `file` into `table`; the number of records inserted.
long LoadTable(const std::string& table, const std::string& file, const DumpObserver& observer = {});

// Every entity of the model in model order with its default file name (taken from `folder` when
// not empty); then the box "%ld records dumped from all tables." ("Dump All Tables"), or the
// loading one. Returns the total.
long DumpAllTables(const std::string& folder = "", const DumpObserver& observer = {});
long LoadAllTables(const std::string& folder = "", const DumpObserver& observer = {});

}  // namespace varo
