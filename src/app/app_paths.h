// The directory rules of start-up: from the model file's name to the application directory, the
// configuration file and the help file.
//
// The rules are the classic ones, written for names with drive letters and backslashes; a slash
// counts as a separator as well, so that Linux paths follow the same rules. The texts are derived
// as written; start-up then makes the directory current (found through the case- and
// separator-tolerant lookup) and uses its absolute path from there on.
#pragma once

#include <string>
#include <string_view>

namespace varo {

struct AppPaths {
  std::string directory;   // the application directory as derived ("" for the current one)
  std::string configPath;  // directory, a separator unless it ends in one, model name, ".INI"
  std::string helpFile;    // model name + ".CHM"
};

// Applies the rules to a model file name and the model's name.
AppPaths DeriveAppPaths(std::string_view dmdFile, std::string_view modelName);

// Joins a directory and a name with one separator (the directory's own kind, "/" by default).
std::string JoinAppPath(std::string_view directory, std::string_view name);

// The file a name from a configuration or menu file means: a name without a colon is taken
// relative to the application directory (a leading backslash dropped); found through the tolerant
// lookup. The name as composed when nothing exists.
std::string ResolveAppFile(std::string_view directory, std::string_view name);

}  // namespace varo
