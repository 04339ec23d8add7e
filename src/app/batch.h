// The batch subcommands: `varo SUBCOMMAND FILE.dmd ARGS...` loads the model and connects exactly
// as the application does (configuration file beside the model, "Network" keys, saved
// credentials; --connect STRING replaces the connection string), logs in with --user NAME when
// the model asks for logins (the password from VARO_PASSWORD or a prompt on the terminal), runs
// the subcommand and opens no window. Messages that would be boxes go to standard error as
// "CAPTION: text"; the exit status is 0 on success, 1 on failure, 2 on a usage error. A missing
// database is an error here, not a question.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace varo {

class Application;
struct ApplicationOptions;

struct BatchSession {
  std::string dmdFile;
  std::string userId;  // the logged-in user (empty without logins)
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
};

// A subcommand: given the session (model loaded, database connected, user logged in) and the
// arguments after FILE.dmd (common options removed); returns the exit status.
using BatchFunction = int (*)(BatchSession& session, const std::vector<std::string>& args, std::ostream& out,
                              std::ostream& err);
struct BatchCommand {
  const char* name;
  BatchFunction function;
  const char* usage;  // the arguments after FILE.dmd, for --help
};

// The table of subcommands (batch_commands.cpp).
const std::vector<BatchCommand>& BatchCommands();
const BatchCommand* FindBatchCommand(const std::string& name);

// Runs `varo NAME ARGS...` (args[0] is the subcommand's name); the exit status.
[[nodiscard]] int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The application of a batch run of the subcommand `command` (its name, for messages), built as
// RunBatch builds it: boxes on `err`, no window, the --user login. Destroying it ends the run.
std::unique_ptr<Application> BuildBatchApplication(const std::string& command, const ApplicationOptions& options,
                                                   std::ostream& err);

// The subcommands of this folder.
[[nodiscard]] int BatchScript(BatchSession& session, const std::vector<std::string>& args, std::ostream& out,
                              std::ostream& err);

}  // namespace varo
