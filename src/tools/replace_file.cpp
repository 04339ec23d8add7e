// Files replaced only when complete (see replace_file.h).
#include "tools/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace varo {

namespace {

// The process's umask, read without changing it (umask() sets while it reads, which would race
// with files another thread creates meanwhile).
mode_t CurrentUmask() {
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(mask);
  }
  return 022;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Names written in place rather than replaced: anything that is not a regular file, anything in
// /dev or /proc, and a link into them (/dev/stdout names /proc/self/fd/1, which names whatever the
// descriptor is, a regular file too when the output is redirected).
bool InPlace(const std::string& path, const struct stat* st) {
  if (st && !S_ISREG(st->st_mode)) return true;
  if (StartsWith(path, "/dev/") || StartsWith(path, "/proc/")) return true;
  std::vector<char> link(4096);
  const ssize_t n = ::readlink(path.c_str(), link.data(), link.size() - 1);
  if (n > 0) {
    const std::string target(link.data(), static_cast<size_t>(n));
    if (StartsWith(target, "/dev/") || StartsWith(target, "/proc/")) return true;
  }
  return false;
}

}  // namespace

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Fail(const char* what, int error) {
  if (problem_.empty()) problem_ = std::string(what) + " " + path_ + ": " + std::strerror(error);
  return false;
}

bool ReplacementFile::Open(const std::string& path) {
  Discard();
  problem_.clear();
  path_ = path;
  direct_ = false;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Fail("Could not create the file", EISDIR);
  if (InPlace(path, exists ? &st : nullptr)) {
    // A device, a pipe or a process's descriptor (/dev/stdout, a FIFO) is written as it is: there
    // is nothing to keep, and a file renamed over its name would replace the device itself.
    direct_ = true;
    file_ = std::fopen(path.c_str(), "wb");
    return file_ ? true : Fail("Could not create the file", errno);
  }
  // A symbolic link stays: the file it points to is the one replaced.
  std::string target = path;
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  final_ = target;
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return Fail("Could not create the file", EISDIR);
  // mkostemp creates the name with O_CREAT | O_EXCL and mode 0600.
  std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return Fail("Could not create the file", errno);
  temporary_ = buffer.data();
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return Fail("Could not create the file", error);
  }
  return true;
}

bool ReplacementFile::Write(std::string_view text) {
  if (!Ok()) return false;
  if (text.empty()) return true;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) return Fail("Could not write the file", errno);
  return true;
}

bool ReplacementFile::Commit() {
  if (!file_) return false;
  if (!problem_.empty()) {
    Discard();
    return false;
  }
  if (direct_) {
    std::FILE* f = file_;
    file_ = nullptr;
    bool ok = std::fflush(f) == 0 || Fail("Could not write the file", errno);
    if (std::fclose(f) != 0 && ok) ok = Fail("Could not write the file", errno);
    return ok;
  }
  const int fd = ::fileno(file_);
  bool ok = true;
  if (std::fflush(file_) != 0) ok = Fail("Could not write the file", errno);
  if (ok && ::fsync(fd) != 0) ok = Fail("Could not write the file", errno);
  // The replaced file's permissions stay; a new file gets those of an ordinary creation.
  mode_t mode = 0;
  struct stat st {};
  if (::stat(final_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    mode = st.st_mode & 07777;
  } else {
    mode = 0666 & ~CurrentUmask();
  }
  if (ok && ::fchmod(fd, mode) != 0) ok = Fail("Could not write the file", errno);
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0 && ok) ok = Fail("Could not write the file", errno);
  if (ok && ::rename(temporary_.c_str(), final_.c_str()) != 0) ok = Fail("Could not replace the file", errno);
  if (!ok) ::unlink(temporary_.c_str());
  temporary_.clear();
  return ok;
}

void ReplacementFile::Discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace varo
