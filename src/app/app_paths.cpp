// The directory rules of start-up.
#include "app/app_paths.h"

#include "sys/file_lookup.h"

namespace varo {

AppPaths DeriveAppPaths(std::string_view dmdFile, std::string_view modelName) {
  AppPaths p;
  const size_t cut = dmdFile.find_last_of("\\/");
  if (cut != std::string_view::npos) {
    // The directory of "C:\varo.dmd" is "C:\" and of "\varo.dmd" is "\": the separator stays when
    // it is the first character or follows the drive's colon.
    const bool keep = cut == 0 || dmdFile[cut - 1] == ':';
    p.directory = std::string(dmdFile.substr(0, keep ? cut + 1 : cut));
  }
  p.configPath = JoinAppPath(p.directory, std::string(modelName) + ".INI");
  p.helpFile = std::string(modelName) + ".CHM";
  return p;
}

std::string JoinAppPath(std::string_view directory, std::string_view name) {
  std::string out(directory);
  if (!out.empty() && out.back() != '\\' && out.back() != '/') {
    out += out.find('\\') != std::string::npos && out.find('/') == std::string::npos ? '\\' : '/';
  }
  out += name;
  return out;
}

std::string ResolveAppFile(std::string_view directory, std::string_view name) {
  std::string composed;
  if (name.find(':') != std::string_view::npos || (!name.empty() && name.front() == '/')) {
    composed = std::string(name);
  } else {
    if (!name.empty() && name.front() == '\\') name.remove_prefix(1);
    composed = JoinAppPath(directory, name);
  }
  if (auto found = sys::FindExistingPath(composed)) return *found;
  return sys::ResolvePath(composed);
}

}  // namespace varo
