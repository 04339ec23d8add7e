// `varo dump FILE.dmd TABLE|'*' [-o FILE] [--where CLAUSE]` and
// `varo load FILE.dmd TABLE|'*' [-i FILE]`: dump and load without a window. With '*' every table
// goes to (comes from) its default file, in the folder given by -o (-i) when there is one.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace varo {

[[nodiscard]] int RunDumpArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
[[nodiscard]] int RunLoadArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The dump file of an entity: its default name, or the entity's name + ".dmp" without a dumpFile.
struct Entity;
std::string EntityDumpFile(const Entity& e);

}  // namespace varo
