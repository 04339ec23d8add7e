// Process start-up without a shell, and the desktop open and print actions built on it.
#include "sys/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "sys/file_lookup.h"

// The current environment, copied into children by Spawn and passed unchanged when no extra
// variables are given.
extern char** environ;

namespace varo::sys {
namespace {

// How long the open and print actions wait for their helper to report (they normally hand the
// work to another program and end at once).
constexpr auto kHelperTimeout = std::chrono::seconds(10);

// stat follows links. The target must be a regular file that this process may execute, so a folder
// with its execute bit set is rejected.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The dot must match exactly; only the letters ignore case. "x.EXE" matches, while "exe" (under
// four characters) and "x_exe" do not.
bool EndsWithExeNoCase(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'e' &&
         std::tolower(static_cast<unsigned char>(tail[2])) == 'x' &&
         std::tolower(static_cast<unsigned char>(tail[3])) == 'e';
}

// Goes through the case-tolerant lookup, so "Bin/Tool" can find "bin/tool".
std::optional<std::string> FindExecutable(const std::string& path) {
  if (auto found = FindExistingPath(path); found && IsExecutableFile(*found)) return found;
  return std::nullopt;
}

// Relative paths are prefixed with the working folder without normalising, so "./x" becomes
// "<cwd>/./x". If getcwd fails, for example on a folder name over 4096 bytes, the path is returned
// unchanged.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

// A child ended by signal 9 gives 128 + 9 = 137; any other status gives -1.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// A detached thread blocks in waitpid, retrying after EINTR, so the ended child does not stay a
// zombie.
void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  }).detach();
}

// Waits up to `timeout`; a program still running then is left to run and reaped later.
ProcessResult WaitWithTimeout(pid_t pid, std::chrono::milliseconds timeout) {
  ProcessResult result;
  result.started = true;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status;
    // Polls with WNOHANG every 10 ms instead of blocking, so the deadline can be checked.
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      result.exitCode = ExitCodeOf(status);
      return result;
    }
    // A waitpid failure other than EINTR returns started with exitCode still -1.
    if (r < 0 && errno != EINTR) return result;
    // A helper still running at the deadline counts as success (exit code 0) and is reaped by a
    // background thread.
    if (std::chrono::steady_clock::now() >= deadline) {
      ReapInBackground(pid);
      result.exitCode = 0;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Spawns the program with a clean signal state and only the standard descriptors; returns the
// pid or -1 with `error` set.
// How a child's standard streams are set: inherited, all on /dev/null, or standard output into
// a descriptor (the others on /dev/null).
struct Streams {
  bool quiet = false;
  // -1 leaves standard output unredirected. A descriptor of 0 or more becomes the child's standard
  // output and puts standard input on /dev/null.
  int output = -1;
  bool keepError = false;  // with quiet: standard error stays this program's
};

// argv0 is passed separately from the executable path, so the child sees the name the caller used.
// Defaulted arguments mean the inherited environment and inherited streams.
pid_t Spawn(const std::string& path, const std::string& argv0, const std::vector<std::string>& arguments, int& error,
            const std::vector<std::string>& environment = {}, Streams streams = {}) {
  // The child's environment: ours, with the given variables replacing those of the same name.
  std::vector<char*> envp;
  if (!environment.empty()) {
    for (char** e = environ; e && *e; ++e) {
      const std::string_view entry(*e);
      // The variable name is the text before '='; an entry without '=' is compared whole.
      const std::string_view name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const std::string& extra : environment) {
        // Matches by name only, so "PATH=/opt/bin" drops the inherited PATH entry whatever its
        // value. The pointers refer to the caller's strings, which stay alive until posix_spawn
        // returns.
        replaced = replaced || std::string_view(extra).substr(0, extra.find('=')) == name;
      }
      if (!replaced) envp.push_back(*e);
    }
    for (const std::string& extra : environment) envp.push_back(const_cast<char*>(extra.c_str()));
    envp.push_back(nullptr);
  }
  std::vector<char*> argv;
  // posix_spawn takes an array of non-const char pointers, hence the casts; argv ends with the
  // null pointer exec requires.
  argv.push_back(const_cast<char*>(argv0.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);  // a server ignoring SIGPIPE must not pass that on
  // An empty mask keeps signals this process blocks from staying blocked in the child. The flags
  // set on the next lines are what make the mask and default settings take effect.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Quiet and output mode both put standard input on /dev/null. Output mode then duplicates the
  // descriptor onto 1; otherwise 1 goes to /dev/null as well.
  if (streams.quiet || streams.output >= 0) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (streams.output >= 0)
      posix_spawn_file_actions_adddup2(&actions, streams.output, 1);
    else
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // keepError leaves descriptor 2 inherited.
    if (!streams.keepError) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Sockets and files of ours stay ours.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno; it is stored in `error` for the
  // caller.
  error = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environment.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return error == 0 ? pid : -1;
}

}  // namespace

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = text.size();
  for (;;) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Text that is empty or only blanks gives no arguments, while `""` alone gives one empty
    // argument.
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n) {
      char c = text[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t slashes = 0;
        while (i < n && text[i] == '\\') ++slashes, ++i;
        if (i < n && text[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg += '"';
            ++i;
          }
          // An even count leaves the quote to be read as a delimiter below.
        } else {
          // Backslashes not before a quote stay literal, so `C:\dir\x` passes unchanged.
          arg.append(slashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        // A doubled quote inside quotes gives one literal quote. `"say ""hi"""` gives `say "hi"`:
        // the last quote has nothing after it, so it closes the group.
        if (quoted && i + 1 < n && text[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

CommandLine ParseCommandLine(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  CommandLine result;
  std::string_view rest;
  if (!line.empty() && line.front() == '"') {
    // A quote with no closing partner makes the rest of the line the program, with no arguments.
    size_t close = line.find('"', 1);
    if (close == std::string_view::npos) close = line.size();
    result.program = std::string(line.substr(1, close - 1));
    rest = close + 1 < line.size() ? line.substr(close + 1) : std::string_view();
  } else {
    // ".exe" is searched case-sensitively anywhere in the line, so a program with blanks needs no
    // quotes. `C:\Program Files\Ed.exe a.txt` gives program `C:\Program Files\Ed.exe` and argument
    // `a.txt`.
    size_t exe = line.find(".exe");
    size_t end = exe != std::string_view::npos ? exe + 4 : line.find(' ');
    if (end == std::string_view::npos) end = line.size();
    result.program = std::string(line.substr(0, end));
    // The arguments begin one character after the program (the blank that separates them).
    rest = end + 1 < line.size() ? line.substr(end + 1) : std::string_view();
  }
  result.arguments = SplitArguments(rest);
  return result;
}

std::optional<std::string> FindProgram(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::vector<std::string> candidates{std::string(name)};
  // "notepad.exe" is tried as written first, then as "notepad".
  if (EndsWithExeNoCase(name)) candidates.emplace_back(name.substr(0, name.size() - 4));
  const bool hasFolder = name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos;
  for (const std::string& candidate : candidates) {
    if (hasFolder) {
      if (auto found = FindExecutable(candidate)) return found;
      continue;
    }
    const char* path = std::getenv("PATH");
    // When PATH is unset, these three folders are searched. A set but empty PATH yields one empty
    // entry, which is skipped.
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string_view::npos) end = dirs.size();
      std::string dir(dirs.substr(start, end - start));
      if (!dir.empty() && dir[0] == '/') {  // relative PATH entries would depend on the cwd
        if (auto found = FindExecutable(dir + "/" + candidate)) return found;
      }
      start = end + 1;
    }
  }
  // The current folder is tried last, also for names with a folder ("bin/tool" tries
  // "./bin/tool"). The result is returned as an absolute path.
  for (const std::string& candidate : candidates)
    if (auto found = FindExecutable("./" + candidate)) return Absolute(*found);
  return std::nullopt;
}

ProcessResult StartProcess(std::string_view program, const std::vector<std::string>& arguments, WaitMode wait,
                           const std::vector<std::string>& environment) {
  ProcessResult result;
  auto path = FindProgram(program);
  if (!path) {
    result.error = ENOENT;
    return result;
  }
  // The child's argv[0] is the name as the caller wrote it, not the path that was found.
  pid_t pid = Spawn(*path, std::string(program), arguments, result.error, environment);
  if (pid < 0) return result;
  result.started = true;
  if (wait == WaitMode::NoWait) {
    ReapInBackground(pid);
    return result;
  }
  int status;
  pid_t r;
  // A waitpid failure other than EINTR leaves exitCode at -1 while started stays true.
  while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {}
  if (r == pid) result.exitCode = ExitCodeOf(status);
  return result;
}

ProcessResult StartProgram(std::string_view commandLine, WaitMode wait, const std::vector<std::string>& environment) {
  CommandLine parsed = ParseCommandLine(commandLine);
  return StartProcess(parsed.program, parsed.arguments, wait, environment);
}

namespace {
// A function-local static, created on first use; it stays empty until SetFileOpener installs one.
std::function<bool(const std::string&)>& FileOpener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}
}  // namespace

void SetFileOpener(std::function<bool(const std::string& absolutePath)> opener) { FileOpener() = std::move(opener); }

bool OpenWithAssociatedProgram(std::string_view target) {
  if (target.empty()) return false;
  // An address has a scheme of two or more letters ("C:\x" is a file with a drive letter).
  size_t colon = target.find(':');
  bool isAddress = colon != std::string_view::npos && colon >= 2 && std::isalpha(static_cast<unsigned char>(target[0]));
  for (size_t i = 0; isAddress && i < colon; ++i) {
    char c = target[i];
    // Every character before the colon must be a letter, digit, '+', '-' or '.'. "notes 2:x.txt"
    // has a blank there, so it is treated as a file name.
    isAddress = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  }
  std::string argument;
  if (isAddress) {
    argument = std::string(target);
  } else {
    auto file = FindExistingPath(target);
    if (!file) return false;
    argument = Absolute(*file);  // never begins with "-", so never read as an option
    // An opener that returns false falls through to xdg-open. Addresses never reach the opener.
    if (FileOpener() && FileOpener()(argument)) return true;
  }
  auto opener = FindProgram("xdg-open");
  if (!opener) return false;
  int error = 0;
  // The argument is passed as one argument, with no shell. xdg-open keeps this program's standard
  // streams.
  pid_t pid = Spawn(*opener, "xdg-open", {argument}, error);
  if (pid < 0) return false;
  // Exit code 0, or still running after ten seconds, counts as opened.
  return WaitWithTimeout(pid, kHelperTimeout).exitCode == 0;
}

bool StartDetached(std::string_view program, const std::vector<std::string>& arguments) {
  auto path = FindProgram(program);
  if (!path) return false;
  int error = 0;
  Streams quiet;
  quiet.quiet = true;
  // The empty environment list means the child inherits this program's environment unchanged.
  pid_t pid = Spawn(*path, std::string(program), arguments, error, {}, quiet);
  if (pid < 0) return false;
  ReapInBackground(pid);
  return true;
}

int StartChild(const std::string& path, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, int* error) {
  int ignored = 0;
  Streams streams;
  streams.quiet = true;
  streams.keepError = true;
  // The path is used as argv[0] too. A null `error` sends the error number to a local that is
  // discarded.
  return Spawn(path, path, arguments, error ? *error : ignored, environment, streams);
}

bool CaptureOutput(std::string_view program, const std::vector<std::string>& arguments,
                   std::chrono::milliseconds timeout, std::string* output) {
  auto path = FindProgram(program);
  if (!path) return false;
  int fds[2];
  // Close-on-exec keeps the read end out of the child; the duplicated write end on descriptor 1
  // does not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  int error = 0;
  Streams capture;
  capture.output = fds[1];
  // This process closes its write end right after the spawn, so read returns 0 once the child
  // exits. An open copy here would keep the loop waiting until the timeout.
  const pid_t pid = Spawn(*path, std::string(program), arguments, error, {}, capture);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    // The remaining time is recomputed on each pass, so repeated reads cannot stretch the total
    // wait beyond `timeout`.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Only poll's expiry marks a timeout. Other poll errors end the reading without killing the
      // child.
      timedOut = n == 0;
      break;
    }
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // End of file or a read error ends the loop, and the child is then waited for.
    if (got <= 0) break;
    // Output past the cap is still read and discarded, so the child never blocks on a full pipe.
    // The size is checked before each append, so up to 1 MB + 4095 bytes are kept.
    if (output && output->size() < (1u << 20)) output->append(buffer, static_cast<size_t>(got));
  }
  ::close(fds[0]);
  // Only a timed-out child is killed. Either way it is reaped below, so no zombie remains.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // True only when the child exited normally with status 0 before the deadline.
  return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PrintQueueAvailable() { return FindProgram("lp").has_value(); }

bool PrintFile(std::string_view file) {
  auto path = FindExistingPath(file);
  auto lp = FindProgram("lp");
  if (!path || !lp) return false;
  int error = 0;
  pid_t pid = Spawn(*lp, "lp", {Absolute(*path)}, error);
  if (pid < 0) return false;
  // Same rule as opening: success when lp exits with 0 or is still running after ten seconds.
  return WaitWithTimeout(pid, kHelperTimeout).exitCode == 0;
}

}  // namespace varo::sys
