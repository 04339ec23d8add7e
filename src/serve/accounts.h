// The team server's accounts file, used when the model has no logins of its own: one line per
// person, "name:hash", the hash in libsodium's crypto_pwhash_str form (Argon2id, memory-hard, with
// its own salt and costs); blank lines and lines starting with '#' are skipped. Names are kept in
// lower case. The file must be owner-only: one that group or others may read is refused, like ssh
// refuses such keys. It is rewritten whole through a temporary file renamed into place.
#pragma once

#include <condition_variable>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace varo::serve {

// 1 to 64 characters of letters, digits, '.', '_', '@' and '-' (a name is also a --user value and
// part of the process list: nothing a reader could mistake).
bool ValidAccountName(std::string_view name);
std::string NormalAccountName(std::string_view name);  // lower case

// Passwords: at least this many characters.
inline constexpr size_t kMinPasswordLength = 8;
inline constexpr size_t kMaxPasswordLength = 1024;

using AccountMap = std::map<std::string, std::string>;  // name -> hash

// False (and *error) when the file cannot be read, is open to group or others, or has a line that
// is not "name:hash". A missing file is an empty one when `missingIsEmpty`.
[[nodiscard]] bool ReadAccounts(const std::string& path, AccountMap* accounts, std::string* error,
                                bool missingIsEmpty = false);
// Writes the file owner-only (temporary file, then rename); false and *error on failure.
[[nodiscard]] bool WriteAccounts(const std::string& path, const AccountMap& accounts, std::string* error);

// libsodium must be initialised once before the functions below (false: it cannot be).
[[nodiscard]] bool InitCrypto();
// The crypto_pwhash_str form of a password (interactive costs); false when out of memory.
[[nodiscard]] bool HashPassword(std::string_view password, std::string* hash);
[[nodiscard]] bool VerifyPassword(const std::string& hash, std::string_view password);

// Checks a name and password against the accounts file, reading it at each check so that
// `varo passwd` takes effect at once. An unknown name is checked against a stand-in hash of the
// same costs, so it takes as long as a wrong password and gives the same answer. At most two
// checks run at once (each takes tens of megabytes); the others wait. Thread-safe.
class AccountChecker {
 public:
  explicit AccountChecker(std::string path);
  [[nodiscard]] bool Check(std::string_view name, std::string_view password, std::ostream& log);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string standIn_;  // the hash of a random password nobody knows
  std::mutex mutex_;
  int running_ = 0;
  std::condition_variable free_;
};

// varo passwd FILE NAME [--delete]: sets a person's password (asked twice on a terminal, else the
// first line of standard input) or removes the person. The exit status (0, 1, 2 for usage).
[[nodiscard]] int RunPasswd(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                            std::ostream& err);

}  // namespace varo::serve
