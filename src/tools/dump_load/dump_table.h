// Dump and load of whole tables (the file format is in dump_format.h).
//
// A dump is written to a temporary file renamed over the dump file once every write and the close
// succeeded: a failing query, a lost connection or a full disk leaves the old file as it was.
// A dump writes the entity's first attribute and every further attribute that is not a shadow.
// A load inserts the records whose key is not stored yet, in transactions of a few hundred lines:
// one query finds which keys of the batch are stored already, and the other lines go in with a few
// inserts of many rows each (values bound). A batch whose keys that query cannot tell apart
// exactly (two lines the database might take as the same key, a null key value) tests and inserts
// line by line. A batch in which a statement fails is rolled back and run again line by line with
// a savepoint around each line, so that only the failing lines are left out; each is listed with
// its reason.
// When the database stops taking lines altogether (a lock held past the busy time-out, a full
// disk, a lost connection), the load stops there and says so.
//
// Messages that need the user (unknown table, a file of another table) go through the message box
// hook; the dialogs, the command runner and the batch subcommands all run these functions.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varo {

struct DumpObserver {
  // Optional: lets the interface handle waiting messages (once per record).
  std::function<void()> pump;
};

// Lines per transaction of a load (a batch that fails is run again line by line).
inline constexpr long kLoadBatchLines = 250;

// What a dump did. `complete` is set only when every record was written and the file is in place;
// otherwise `problem` says why and the file that was there before is untouched.
struct [[nodiscard]] DumpResult {
  long records = 0;  // records written (0 unless complete)
  bool complete = false;
  std::string problem;
  const char* caption = "Dump Table Function!";  // of the box that shows `problem`
};

// What a load did. `complete` is set when every record line of the file was either inserted or
// found stored already; a line refused or not stored is listed in `failures` ("line N: reason",
// N counted from 1 in the file) and counted in `failed`. `problem` says why the load as a whole
// failed or stopped (the file, the table, or the database no longer taking lines).
struct [[nodiscard]] LoadResult {
  long inserted = 0;
  long present = 0;  // lines whose key was stored already (left as they are)
  long failed = 0;
  bool complete = false;
  bool unopened = false;  // the file could not be opened
  std::string problem;
  std::vector<std::string> failures;
  const char* caption = "Load Table Function";
};

// Writes the records of `table` (restricted by `where` when not empty) to `file`, through a
// temporary file renamed into place once complete (tools/replace_file.h).
DumpResult DumpTableFile(const std::string& table, const std::string& file, const std::string& where = "",
                         const DumpObserver& observer = {});
// Inserts the records of `file` into `table`: each line's values are checked against the columns
// (their number, numbers in number columns, text lengths) before anything is stored.
LoadResult LoadTableFile(const std::string& table, const std::string& file, const DumpObserver& observer = {});

// The same for the dialogs and the command runner: the number of records written (inserted), and
// a box that says what failed (a load file that cannot be opened gives 0 without one).
long DumpTable(const std::string& table, const std::string& file, const std::string& where = "",
               const DumpObserver& observer = {});
long LoadTable(const std::string& table, const std::string& file, const DumpObserver& observer = {});

// The text of the box after a load that did not do everything: the problem, then the failed lines
// (at most `lines` of them, then how many more).
std::string LoadFailureText(const std::string& file, const LoadResult& r, size_t lines = 10);

// A where clause holds one condition: false when it holds a ';' (a second statement) or a comment
// outside quotes, or leaves a quote open.
bool IsSingleClause(const std::string& where);

// Every entity of the model in model order with its default file name (taken from `folder` when
// not empty); then the box "%ld records dumped from all tables." ("Dump All Tables"), or the
// loading one. Returns the total.
long DumpAllTables(const std::string& folder = "", const DumpObserver& observer = {});
long LoadAllTables(const std::string& folder = "", const DumpObserver& observer = {});

}  // namespace varo
