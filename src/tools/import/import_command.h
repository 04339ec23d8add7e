// `varo import FILE.dmd TEMPLATE.tpl`: the import wizard's processing without a window.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace varo {

// Imports with the template file at `templatePath`; the caller has loaded the model and connected
// to the database as the application does (and logged the user in when the model asks for it).
// Prints the progress list's lines to `out` (without the intermediate "lines processed" updates),
// then the number of lines processed and the final counts. Returns 0 when every line was stored;
// 1 when any line failed (listed with its line number and counted out; the others are stored), or
// when the template, its destination or its input file cannot be used or the user may not both
// store and delete in the destination.
[[nodiscard]] int RunImportCommand(const std::string& templatePath, std::ostream& out, std::ostream& err);

// The subcommand's arguments after FILE.dmd: {TEMPLATE.tpl}; any other count is a usage error (2).
[[nodiscard]] int RunImportArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace varo
