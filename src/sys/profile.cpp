// Profile files on disk: reading, atomic rewriting, and the per-user profile.
#include "sys/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sys/file_lookup.h"

namespace varo::sys {
namespace {

// A function-local static. When set, it is consulted before every block WriteAll writes.
ProfileWriteHook& WriteHook() {
  static ProfileWriteHook hook;
  return hook;
}

// The whole file, or the empty text when it is missing or unreadable.
std::string ReadWholeFile(const std::string& path) {
  // Binary mode hands the bytes, line endings included, to the parser unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ProfileDocument Load(std::string_view fileName) {
  auto path = FindExistingPath(fileName);
  // A missing file parses as an empty document, so reads fall back to their defaults.
  if (!path) return ProfileDocument::Parse("");
  return ProfileDocument::Parse(ReadWholeFile(*path));
}

// The file a write goes to: the existing file (through a symbolic link to its target), or the
// resolved name of a new one.
std::string WriteTarget(std::string_view fileName) {
  std::string path = ResolvePath(fileName);
  char real[PATH_MAX];
  // realpath follows symbolic links, so the rename replaces the link's target and not the link. It
  // fails for a file not yet created, which keeps the resolved name.
  if (::realpath(path.c_str(), real)) return real;
  return path;
}

bool WriteAll(int fd, const std::string& content) {
  constexpr size_t kBlock = 4096;
  size_t done = 0;
  while (done < content.size()) {
    // The hook gets the count of bytes already written; false stops the write with errno set to
    // EIO.
    if (WriteHook() && !WriteHook()(done)) {
      errno = EIO;
      return false;
    }
    // Writes at most 4096 bytes at a time. A short write continues from where it stopped, and
    // EINTR retries.
    size_t n = std::min(kBlock, content.size() - done);
    ssize_t w = ::write(fd, content.data() + done, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// Writes the content to a temporary file beside `path` and renames it into place. The temporary
// file is removed on failure; the old file is never opened for writing.
bool ReplaceFile(const std::string& path, const std::string& content) {
  const size_t slash = path.rfind('/');
  // "/x.ini" gives folder "/", "a/b.ini" gives "a", and "b.ini" gives ".". The temporary file
  // "a/.b.ini.XXXXXX" lies in the same folder, so the rename stays within one file system.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = folder + "/." + base + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;

  // Keep the permissions of the file being replaced; a new file gets the usual 0666 less umask.
  struct stat old;
  mode_t mode;
  if (::stat(path.c_str(), &old) == 0) {
    // Takes all permission bits, including the set-id and sticky bits.
    mode = old.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is set to 0 and restored at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
  // close runs even after an earlier failure, and a failed close also fails the write.
  ok = (::close(fd) == 0) && ok;
  // rename replaces the old file in one step, so readers see either the old content or the new.
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

enum class EditResult { Changed, Unchanged, Refused };

template <typename Edit>
bool EditFile(std::string_view fileName, Edit edit) {
  // Reads the resolved target itself, so the edit starts from what will be replaced. A missing
  // file starts as an empty document.
  const std::string path = WriteTarget(fileName);
  if (path.empty()) return false;
  ProfileDocument doc = ProfileDocument::Parse(ReadWholeFile(path));
  // Unchanged succeeds without rewriting the file; Refused fails without touching it.
  switch (edit(doc)) {
    case EditResult::Refused: return false;
    case EditResult::Unchanged: return true;
    case EditResult::Changed: break;
  }
  return ReplaceFile(path, doc.Serialize());
}

bool MakeFolders(const std::string& path) {
  // Creates every prefix that ends before a slash, then the whole path, each with mode 0700.
  // "/home/u/.config/varo" creates "/home", "/home/u", "/home/u/.config" and then
  // "/home/u/.config/varo". Starting at index 1 skips the empty prefix of an absolute path, and
  // folders that already exist are accepted.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

void SetProfileWriteHook(ProfileWriteHook hook) { WriteHook() = std::move(hook); }

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    std::string_view fileName) {
  // Trailing blanks are removed only from the default, never from a stored value.
  if (auto value = Load(fileName).Get(section, key)) return *value;
  while (!defaultValue.empty() && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
  return std::string(defaultValue);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view fileName) {
  auto value = Load(fileName).Get(section, key);
  if (!value || value->empty()) return defaultValue;
  long long n = 0;
  // Only the leading digits count, clamped at INT_MAX. "42abc" gives 42, while "-5" and " 7" give
  // 0. An empty value gives the default.
  for (char c : *value) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    n = n * 10 + (c - '0');
    if (n > INT_MAX) n = INT_MAX;
  }
  return static_cast<int>(n);
}

std::vector<std::string> GetPrivateProfileSectionNames(std::string_view fileName) {
  return Load(fileName).SectionNames();
}

std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, std::string_view fileName) {
  return Load(fileName).KeyNames(section);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view fileName) {
  return EditFile(fileName, [&](ProfileDocument& doc) {
    // A Set that fails leaves the file untouched and reports false.
    return doc.Set(section, key, value) ? EditResult::Changed : EditResult::Refused;
  });
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key, std::string_view fileName) {
  return EditFile(fileName, [&](ProfileDocument& doc) {
    // Deleting a key that is absent succeeds without rewriting the file.
    return doc.DeleteKey(section, key) ? EditResult::Changed : EditResult::Unchanged;
  });
}

bool DeletePrivateProfileSection(std::string_view section, std::string_view fileName) {
  return EditFile(fileName, [&](ProfileDocument& doc) {
    return doc.DeleteSection(section) ? EditResult::Changed : EditResult::Unchanged;
  });
}

std::string UserProfilePath() {
  std::string base;
  // XDG_CONFIG_HOME is used only when it is absolute; otherwise the home folder (from HOME, then
  // the password entry, then "/tmp") plus "/.config" is used.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : "/tmp";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/varo/profile.ini";
}

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue) {
  return GetPrivateProfileString(section, key, defaultValue, UserProfilePath());
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) {
  return GetPrivateProfileInt(section, key, defaultValue, UserProfilePath());
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string path = UserProfilePath();
  // The folder is created before the write, because ReplaceFile's temporary file needs it to
  // exist.
  if (!MakeFolders(path.substr(0, path.rfind('/')))) return false;
  return WritePrivateProfileString(section, key, value, path);
}

}  // namespace varo::sys
