// The per-user credentials file.
#include "app/credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sys/profile.h"
#include "sys/user_folders.h"

namespace varo {
namespace {

std::string ConfigFolder() { return sys::UserConfigFolder(); }

// The section of a configuration file: its absolute path, so that two applications never share
// an entry by accident.
std::string SectionOf(std::string_view configPath) {
  // On failure the text is used as given; otherwise the path is absolute and normalised, so from
  // /home/u both "./app.ini" and "app.ini" give the section "/home/u/app.ini".
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(configPath), ec);
  if (ec) return std::string(configPath);
  return p.lexically_normal().string();
}

}  // namespace

std::string CredentialsPath() { return ConfigFolder() + "/credentials"; }

SavedCredentials ReadCredentials(std::string_view configPath, std::string* warning) {
  SavedCredentials out;
  const std::string path = CredentialsPath();
  struct stat st {};
  // A missing credentials file means nothing is saved: found stays false and no warning is given.
  if (::stat(path.c_str(), &st) != 0) return out;
  if (st.st_uid != ::geteuid()) {
    if (warning) *warning = "The credentials file " + path + " belongs to another user; it is ignored.";
    return out;
  }
  // 077 masks the group and other permission bits: a file with mode 0640 leaves 040, so it is
  // ignored.
  if ((st.st_mode & 077) != 0) {
    if (warning) {
      *warning =
          "The credentials file " + path + " can be read by other users; it is ignored until its permissions are 0600.";
    }
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  sys::ProfileDocument doc = sys::ProfileDocument::Parse(text.str());
  const std::string section = SectionOf(configPath);
  auto user = doc.Get(section, "Username");
  auto password = doc.Get(section, "Password");
  // One of the two keys is enough for found; the missing one reads as an empty text.
  if (!user && !password) return out;
  out.found = true;
  out.userName = user.value_or("");
  out.password = password.value_or("");
  return out;
}

bool SaveCredentials(std::string_view configPath, std::string_view userName, std::string_view password) {
  // The file is written only into a folder nobody else can put anything into (a link planted in
  // the temporary file's place would take the password elsewhere).
  const std::string folder = ConfigFolder();
  // Nothing is written unless the folder can be made private first.
  if (!sys::MakePrivateFolder(folder, nullptr)) return false;
  const std::string path = CredentialsPath();
  std::string old;
  {
    // A missing or unreadable old file reads as empty text, so the document starts with no
    // sections.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    old = text.str();
  }
  sys::ProfileDocument doc = sys::ProfileDocument::Parse(old);
  const std::string section = SectionOf(configPath);
  // Two empty texts remove this configuration file's whole section instead of saving empty keys.
  if (userName.empty() && password.empty()) {
    doc.DeleteSection(section);
  } else if (!doc.Set(section, "Username", userName) || !doc.Set(section, "Password", password)) {
    return false;
  }
  const std::string bytes = doc.Serialize();
  // The process number keeps two processes from writing to the same temporary file.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  (void)::unlink(temp.c_str());  // left by an earlier run of the same process number
  // O_EXCL with O_NOFOLLOW makes the open fail when anything is already at the temporary name,
  // including a link.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  size_t done = 0;
  // Partial writes continue from the offset already written, and EINTR retries; any other failure
  // removes the temporary file.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // The data is synced before the rename, so the replaced file never holds a partial copy; on any
  // failure the old file stays in place.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace varo
