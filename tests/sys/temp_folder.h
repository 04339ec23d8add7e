// A scratch folder for one test, removed with everything in it at the end.
#pragma once

#include <string>

namespace varo::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file (creating its folders) and returns its path.
  std::string Write(const std::string& name, const std::string& content) const;
  static std::string Read(const std::string& path);

 private:
  std::string path_;
};

}  // namespace varo::testing
