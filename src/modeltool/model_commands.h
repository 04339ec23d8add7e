// The commands of the model tool (varo-model). Each takes its arguments after the command name and
// returns the process exit code; output goes to the given streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace varo {

using ToolArgs = std::vector<std::string>;

// build SOURCE.yaml -o FILE.dmd
[[nodiscard]] int ModelBuildCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
// dump FILE.dmd [--resolved]
[[nodiscard]] int ModelDumpCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
// eval FILE.dmd ENTITY 'EXPRESSION' [NAME=VALUE ...] [--type SQLTYPE] [--connect STRING]
[[nodiscard]] int ModelEvalCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
// check FILE.dmd
[[nodiscard]] int ModelCheckCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);

}  // namespace varo
