// `varo serve` and `varo passwd`: the team server (one browser address for everyone, one varo
// process per signed-in browser session) and its accounts file. See docs/team-server.md.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace varo::serve {

// varo serve FILE.dmd --listen ADDR:PORT [options]: runs until SIGINT or SIGTERM; the exit status
// (0, 1 on failure, 2 on a usage error). `program` is the varo executable started per session.
[[nodiscard]] int RunServe(const std::vector<std::string>& args, const std::string& program, std::ostream& out,
                           std::ostream& err);

// varo passwd FILE NAME [--delete] (accounts.h).
[[nodiscard]] int RunPasswdCommand(const std::vector<std::string>& args);

}  // namespace varo::serve
