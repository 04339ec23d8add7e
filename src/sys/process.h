// Starting programs, opening documents with their associated program, and printing files.
//
// Programs are started directly (posix_spawn), never through a shell: the classic command line is
// split here into a program and its arguments, so no outside text is ever interpreted by a shell.
// Command-line rules, as the application's commands are written:
//  - the program is the part up to and including the first ".exe" (case-sensitive), or else up to
//    the first blank; a program written in double quotes is the quoted text;
//  - the arguments are the text after the program and one more character, split by the usual
//    rules (blanks separate; double quotes group and may be embedded; "" inside quotes and \" give
//    a quote; backslashes are literal unless they precede a quote).
// A program name without a folder is looked up on PATH, then in the current folder; a name ending in
// ".exe" that does not exist is also tried without it ("notepad.exe" starts "notepad"), and names
// with folders go through the case-tolerant file lookup.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo::sys {

struct CommandLine {
  std::string program;
  std::vector<std::string> arguments;
};

CommandLine ParseCommandLine(std::string_view commandLine);
std::vector<std::string> SplitArguments(std::string_view text);

// The executable file a program name means, or nullopt.
std::optional<std::string> FindProgram(std::string_view name);

enum class WaitMode { NoWait, UntilExit };

struct [[nodiscard]] ProcessResult {
  bool started = false;
  int exitCode = -1;  // when waited for: the exit status, or 128 + the signal that ended it
  int error = 0;      // errno when the program could not be started (ENOENT when not found)
};

// Starts a program from a classic command line (or from a program and its arguments).
// A program that is not waited for is reaped in the background when it ends. `environment`
// ("NAME=value" each) is added to that child's environment only, replacing variables of the same
// name; this process's own environment is not changed.
[[nodiscard]] ProcessResult StartProgram(std::string_view commandLine, WaitMode wait,
                                         const std::vector<std::string>& environment = {});
[[nodiscard]] ProcessResult StartProcess(std::string_view program, const std::vector<std::string>& arguments,
                                         WaitMode wait, const std::vector<std::string>& environment = {});

// Starts a program detached from this program's streams (standard input, output and error on
// /dev/null), not waited for; like every child here it gets a clean signal state and none of this
// program's other descriptors. True when it started.
[[nodiscard]] bool StartDetached(std::string_view program, const std::vector<std::string>& arguments);

// Starts the program at `path` (no lookup) for a caller that waits for it itself (waitpid on the
// returned process id): standard input and output on /dev/null, standard error this program's,
// `environment` added as for StartProcess. -1 (and *error) when it could not be started.
[[nodiscard]] int StartChild(const std::string& path, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment, int* error = nullptr);

// Runs a program and collects its standard output (standard input and error on /dev/null, at most
// 1 MB kept), waiting at most `timeout` (then it is killed). True when it ran and exited with 0.
[[nodiscard]] bool CaptureOutput(std::string_view program, const std::vector<std::string>& arguments,
                                 std::chrono::milliseconds timeout, std::string* output);

// Opens a file (found with the case-tolerant lookup) or an address ("https://...", "mailto:...")
// with the desktop's associated program (xdg-open). A file goes to the installed file opener first
// (SetFileOpener: the browser display shows it to the person using the program); xdg-open only
// when there is none or it declines. False when the file does not exist, xdg-open is missing or
// reports failure.
[[nodiscard]] bool OpenWithAssociatedProgram(std::string_view target);
// The file opener: given an existing file's absolute path, true when it showed the file.
void SetFileOpener(std::function<bool(const std::string& absolutePath)> opener);

// Hands a file to the system's print queue (lp). False when there is no print queue program, the
// file does not exist, or lp refuses it.
bool PrintQueueAvailable();
[[nodiscard]] bool PrintFile(std::string_view file);

}  // namespace varo::sys
