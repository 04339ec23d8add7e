// Running SQL script files: RunScriptFile with its progress window, and the "RunScript" window of
// the FUNCTION RunScript command.
//
// A script is read line by line (each line whole, whatever its length) and each line is appended to
// the statement text without a separator (lines that are wholly "--" comments are left out); a line ending in ";"
// executes the text as it stands (semicolon included), and so does a non-empty text left at the end of the file. Each
// execution is written to the log with "Success" or "Error Returned: <error>", and a failing statement does not stop
// the run.
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

namespace varo {

struct [[nodiscard]] ScriptRunResult {
  bool opened = false;  // false: the script could not be opened and nothing ran
  int statements = 0;
  int failures = 0;
};

// Runs the script on a work connection of the application database. `logFile` empty: no log. The
// progress window is shown when the program has a main window (not in batch runs).
// `each` (optional) hears every statement with its outcome.
using ScriptStatementObserver = std::function<void(const std::string& statement, bool ok, const std::string& error)>;
ScriptRunResult RunScriptFile(win::HWND owner, const std::string& scriptFile, const std::string& logFile,
                              const ScriptStatementObserver& each = {});

// The "Run Database Script" window (modal).
void RunScriptDialog(win::HWND owner);

}  // namespace varo
