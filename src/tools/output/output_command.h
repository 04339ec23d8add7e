// `varo output FILE.dmd ENTITY -o FILE [--format txt|csv|htm] [--no-headings] [--all-fields]
// [--where CLAUSE]`: the records of an entity (all of them, or those the clause selects) written as
// the Output Records dialog writes a list's rows; "Output %ld records to the file %s." on success.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace varo {

[[nodiscard]] int RunOutputArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace varo
