// The table of batch subcommands. Each entry is {name, function, usage}; the function has the
// signature
//   int Function(BatchSession& session, const std::vector<std::string>& args,
//                std::ostream& out, std::ostream& err)
// and is called with the model loaded, the database connected and the user logged in; `args` are
// the arguments after FILE.dmd with --connect and --user removed. It returns 0 on success, 1 on
// failure and 2 on a usage error. Add a subcommand with one line here.
#include "app/batch.h"

#include "sys/text_compare.h"
#include "tools/import/import_command.h"
#include "tools/dump_load/dump_command.h"
#include "tools/output/output_command.h"

namespace varo {

namespace {

// A data tool's command as a table entry: the tools know nothing of the batch run (they sit below
// the application), and need nothing of it beyond what it set up before calling them.
template <int (*Command)(const std::vector<std::string>&, std::ostream&, std::ostream&)>
int ToolCommand(BatchSession&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Command(args, out, err);
}

}  // namespace

const std::vector<BatchCommand>& BatchCommands() {
  static const std::vector<BatchCommand> commands = {
      {"script", &BatchScript, "SCRIPT.sql [--log FILE]"},
      {"import", &ToolCommand<RunImportArguments>, "TEMPLATE.tpl"},
      {"dump", &ToolCommand<RunDumpArguments>, "TABLE|'*' [-o FILE] [--where CLAUSE]"},
      {"load", &ToolCommand<RunLoadArguments>, "TABLE|'*' [-i FILE]"},
      {"output", &ToolCommand<RunOutputArguments>,
       "ENTITY -o FILE [--format txt|csv|htm] [--no-headings] [--all-fields] [--where CLAUSE]"},
  };
  return commands;
}

const BatchCommand* FindBatchCommand(const std::string& name) {
  for (const BatchCommand& c : BatchCommands()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

}  // namespace varo
