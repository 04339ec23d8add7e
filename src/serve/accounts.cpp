// The accounts file and its password hashes (libsodium).
#include "serve/accounts.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace varo::serve {

// A name is refused when it is empty, longer than 64 bytes, holds a byte that std::isalnum rejects
// other than '.', '_', '@' or '-', or starts with '-', the form RunPasswd takes for an option.
bool ValidAccountName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '@' && c != '-') return false;
  }
  return name.front() != '-';
}

// Lowers each byte, so "Admin" and "admin" are one account; ReadAccounts, Check and RunPasswd all
// look accounts up in this form.
std::string NormalAccountName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ReadAccounts(const std::string& path, AccountMap* accounts, std::string* error, bool missingIsEmpty) {
  // Cleared first, so after a failure the caller holds no accounts rather than part of the file.
  accounts->clear();
  // O_NOFOLLOW makes open fail on a symbolic link, so the mode checked below belongs to the file
  // itself.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT && missingIsEmpty) return true;
    *error = "cannot read the accounts file " + path;
    return false;
  }
  struct stat st {};
  // Only a regular file with no group or other permission bits passes: 0600 or 0400 is accepted,
  // 0640 refused.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0) {
    close(fd);
    *error = "the accounts file " + path + " may be read by others: make it owner-only (chmod 600)";
    return false;
  }
  std::string text;
  char buf[8192];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 && text.size() < (16u << 20)) text.append(buf, static_cast<size_t>(n));
  close(fd);
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    const std::string name = colon == std::string::npos ? std::string() : line.substr(0, colon);
    // With no colon the name is empty and ValidAccountName fails first, so the size arithmetic
    // with npos is never reached. The hash must be shorter than crypto_pwhash_STRBYTES, which
    // counts the terminating NUL, and must begin with "$argon2id$".
    if (!ValidAccountName(name) || line.size() - colon - 1 >= crypto_pwhash_STRBYTES ||
        line.compare(colon + 1, 10, "$argon2id$") != 0) {
      *error = "the accounts file " + path + " has a malformed line " + std::to_string(number);
      return false;
    }
    (*accounts)[NormalAccountName(name)] = line.substr(colon + 1);
  }
  return true;
}

bool WriteAccounts(const std::string& path, const AccountMap& accounts, std::string* error) {
  // The temporary name carries the process id, and O_EXCL makes a leftover file of that name fail
  // the write rather than be reused. It is created 0600, so the result passes ReadAccounts' mode
  // check.
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    *error = "cannot write " + temporary;
    return false;
  }
  // The heading starts with '#', so ReadAccounts skips it; the map is ordered, so names are
  // written sorted.
  std::string text = "# varo serve accounts: name:hash (varo passwd FILE NAME changes them)\n";
  for (const auto& [name, hash] : accounts) text += name + ":" + hash + "\n";
  // A single write must take the whole text and fsync must succeed, so the file is replaced only
  // by one whose contents reached the disk.
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  // rename swaps the file in one step, so a reader sees the old file or the new one, never half of
  // one; on any failure the temporary is removed and the old file stays.
  if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    *error = "cannot write the accounts file " + path;
    return false;
  }
  return true;
}

bool InitCrypto() { return sodium_init() >= 0; }

bool HashPassword(std::string_view password, std::string* hash) {
  // The output is a NUL-terminated string that fits in crypto_pwhash_STRBYTES and holds its own
  // salt and costs, so VerifyPassword needs nothing else.
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return false;
  *hash = out;
  return true;
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

AccountChecker::AccountChecker(std::string path) : path_(std::move(path)) {
  // 32 random bytes become 64 hex characters plus the NUL in hex[65]. Hashing them gives a hash of
  // the same costs as a real one, for a password that is never stored. If hashing fails, standIn_
  // stays empty and unknown names fail at once in Check.
  unsigned char secret[32];
  randombytes_buf(secret, sizeof secret);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, secret, sizeof secret);
  if (!HashPassword(hex, &standIn_)) standIn_.clear();
}

bool AccountChecker::Check(std::string_view name, std::string_view password, std::ostream& log) {
  AccountMap accounts;
  std::string error;
  const bool readable = ReadAccounts(path_, &accounts, &error);
  if (!readable) log << "varo serve: " << error << std::endl;
  auto found = readable && ValidAccountName(name) ? accounts.find(NormalAccountName(name)) : accounts.end();
  const std::string& hash = found != accounts.end() ? found->second : standIn_;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A counting gate: at most two verifications hold running_ at once, and the others block here
    // until notify_one below.
    free_.wait(lock, [this] { return running_ < 2; });
    ++running_;
  }
  // The stand-in is checked too, so an unknown name costs what a wrong password does.
  const bool match = !hash.empty() && password.size() <= kMaxPasswordLength && VerifyPassword(hash, password);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
  }
  free_.notify_one();
  return match && found != accounts.end();
}

namespace {

// One line from the terminal without echo; false at the end of input.
bool AskHidden(const char* prompt, std::string* line) {
  std::cerr << prompt << std::flush;
  termios old{};
  // tcgetattr succeeds only when standard input is a terminal; otherwise the line is read with
  // echo left as it is.
  const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
  if (tty) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards any input typed before the prompt.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool ok = static_cast<bool>(std::getline(std::cin, *line));
  if (tty) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  std::cerr << "\n";
  return ok;
}

}  // namespace

int RunPasswd(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  std::string file, name;
  bool remove = false;
  // --delete may stand anywhere. Any other argument starting with '-', or a third plain argument,
  // clears file, so the usage text is shown with status 2.
  for (const std::string& a : args) {
    if (a == "--delete") {
      remove = true;
    } else if (!a.empty() && a[0] == '-') {
      file.clear();
      break;
    } else if (file.empty()) {
      file = a;
    } else if (name.empty()) {
      name = a;
    } else {
      file.clear();
      break;
    }
  }
  if (file.empty() || name.empty()) {
    err << "usage: varo passwd FILE NAME [--delete]\n"
           "  sets NAME's password in the team server's accounts file FILE (asked on the terminal,\n"
           "  or the first line of standard input), or removes NAME with --delete\n";
    return 2;
  }
  if (!ValidAccountName(name)) {
    err << "varo passwd: a name is 1 to 64 letters, digits, '.', '_', '@' or '-'\n";
    return 2;
  }
  if (!InitCrypto()) {
    err << "varo passwd: the cryptography library cannot start\n";
    return 1;
  }
  AccountMap accounts;
  std::string error;
  // A missing file reads as empty, so the first password set creates it.
  if (!ReadAccounts(file, &accounts, &error, /*missingIsEmpty*/ true)) {
    err << "varo passwd: " << error << "\n";
    return 1;
  }
  const std::string key = NormalAccountName(name);
  if (remove) {
    if (accounts.erase(key) == 0) {
      err << "varo passwd: " << key << " has no account in " << file << "\n";
      return 1;
    }
  } else {
    std::string password, again;
    // The password is asked twice without echo only when `in` is the process's own standard input
    // and that is a terminal. Otherwise one line of `in` is taken, so a script can pipe it in.
    if (&in == &std::cin && isatty(STDIN_FILENO)) {
      if (!AskHidden("New password: ", &password) || !AskHidden("Again: ", &again)) return 1;
      if (password != again) {
        err << "varo passwd: the two passwords differ\n";
        return 1;
      }
    } else if (!std::getline(in, password)) {
      err << "varo passwd: no password on standard input\n";
      return 1;
    }
    // The carriage return of a CRLF line is dropped before the length check, so "12345678\r"
    // counts as 8 characters.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength) {
      err << "varo passwd: a password has " << kMinPasswordLength << " to " << kMaxPasswordLength << " characters\n";
      return 1;
    }
    std::string hash;
    if (!HashPassword(password, &hash)) {
      err << "varo passwd: not enough memory to hash the password\n";
      return 1;
    }
    accounts[key] = hash;
  }
  if (!WriteAccounts(file, accounts, &error)) {
    err << "varo passwd: " << error << "\n";
    return 1;
  }
  out << (remove ? "Removed " : "Set the password of ") << key << " in " << file << ".\n";
  return 0;
}

}  // namespace varo::serve
