// File names as the application composes them, found on a case-sensitive file system.
//
// The configuration, menu, template and report names come from a platform with drive letters,
// backslashes and case-insensitive names: "VARO.INI" must open "varo.ini" and "reports\x.tpt" must
// find "reports/x.tpt". Both separators are accepted; where a name does not exist exactly, each
// part of it is looked up in its folder without regard to letter case (an exact match is always
// preferred; among several case-insensitive matches the first in byte order wins, so the choice
// is stable).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varo::sys {

// The name with every backslash turned into a slash.
std::string NormalizeSeparators(std::string_view name);

// The path of the existing file or folder the name means, or nullopt when there is none.
std::optional<std::string> FindExistingPath(std::string_view name);

// The path to use for the name: the existing one when there is one; otherwise the name with its
// existing leading folders resolved as above and the rest as written (for a file about to be
// created). The empty name gives the empty text.
std::string ResolvePath(std::string_view name);

}  // namespace varo::sys
