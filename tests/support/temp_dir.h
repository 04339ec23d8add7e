// Test support: a fresh temporary folder (varo-test-XXXXXX in the system's temporary folder, made
// with mkdtemp: only its owner may use it), removed with its contents at the end of the test. The
// one such helper the tests use; path() is empty when the folder could not be made.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace varo::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varo-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` (which may hold folders) in the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return File(name); }
  // Writes a file, making the folders of its name, and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path p = File(name);
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return p.string();
  }
  std::string Read(const std::string& name) const { return ReadFile(File(name)); }
  // The bytes of any file ("" when it cannot be read).
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

}  // namespace varo::test
