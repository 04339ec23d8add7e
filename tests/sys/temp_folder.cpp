// Scratch folders for the sys tests.
#include "temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace varo::testing {

// mkdtemp replaces the trailing XXXXXX in place and makes the folder owner-only; if it fails,
// path_ stays empty.
TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varo-test-XXXXXX").string();
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps remove_all from throwing out of the destructor; an empty path_
  // is skipped.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::Write(const std::string& name, const std::string& content) const {
  std::filesystem::path p = std::filesystem::path(path_) / name;
  // Lets a name like "a/b.txt" create its subfolders.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
  return p.string();
}

std::string TempFolder::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace varo::testing
