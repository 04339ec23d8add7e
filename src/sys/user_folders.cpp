// The user's own folders.
#include "sys/user_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace varo::sys {
namespace {

// Stores the text only when the caller gave a place for it, so callers may pass null when they do
// not need the reason.
void Say(std::string* problem, const std::string& text) {
  if (problem) *problem = text;
}

// An unset or relative HOME is passed over for the password entry of the real user; when that has
// no folder either, /tmp is used as the home.
std::string Home() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "/tmp";
}

}  // namespace

std::string UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME counts: XDG_CONFIG_HOME=/c gives /c/varo, while an unset or
  // relative one with HOME=/home/u gives /home/u/.config/varo.
  const std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : Home() + "/.config";
  return base + "/varo";
}

bool MakeOwnerOnlyFolder(const std::string& path, std::string* problem) {
  // EEXIST is not a failure: whatever already has that name goes on to the checks below, which
  // decide whether it may be used.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    Say(problem, "the folder " + path + " cannot be created: " + std::strerror(errno));
    return false;
  }
  // Opened without following a link, so that the checks and the change of mode concern the same
  // folder whatever happens to the name meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  // A failed open covers both a link (O_NOFOLLOW) and something that is not a folder
  // (O_DIRECTORY), so both get the same message.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    Say(problem, "the folder " + path + " is not a folder (perhaps a link); it is not used");
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    ::close(fd);
    Say(problem, "the folder " + path + " belongs to another user; it is not used");
    return false;
  }
  // Any group or other permission bit triggers the change to 0700 through the descriptor; a folder
  // with none, such as 0500, is left as it is.
  if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
    ::close(fd);
    Say(problem, "the folder " + path + " is open to other users and cannot be made owner-only");
    return false;
  }
  ::close(fd);
  return true;
}

bool MakePrivateFolder(const std::string& path, std::string* problem) {
  // Creates each prefix that ends just before a '/' and then the whole path: for /a/b it tries /a
  // and then /a/b. Starting at 1 skips the root, and existing prefixes are accepted whatever they
  // are.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      Say(problem, "the folder " + part + " cannot be created: " + std::strerror(errno));
      return false;
    }
  }
  struct stat st {};
  // stat follows links, so unlike MakeOwnerOnlyFolder a link to a folder of the user's passes
  // these checks.
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Say(problem, path + " is not a folder");
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    Say(problem, "the folder " + path + " belongs to another user");
    return false;
  }
  // Only the group and other write bits fail here; a folder such as 0755 is accepted and its mode
  // is not changed.
  if ((st.st_mode & 022) != 0) {
    Say(problem, "the folder " + path + " can be written by other users");
    return false;
  }
  return true;
}

std::optional<std::string> UserRuntimeFolder(std::string* problem) {
  // lstat does not follow links, so XDG_RUNTIME_DIR is used only when it names a real folder owned
  // by the effective user with no group or other bits; anything else falls through to the fallback
  // without a message.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    struct stat st {};
    if (::lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) {
      return std::string(runtime);
    }
  }
  // The name uses the real uid, e.g. /tmp/varo-1000; MakeOwnerOnlyFolder creates it or vets the
  // one already there, and its message is what `problem` holds on failure.
  const std::string fallback = "/tmp/varo-" + std::to_string(::getuid());
  if (!MakeOwnerOnlyFolder(fallback, problem)) return std::nullopt;
  return fallback;
}

}  // namespace varo::sys
