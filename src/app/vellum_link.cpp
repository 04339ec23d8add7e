// The link with the running report program.
#include "app/vellum_link.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/app_state.h"
#include "app/command_runner.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;
using win::HWND;
using nlohmann::json;

// How long one request waits for the program to take or answer it: a program that accepts the
// connection and then says nothing must never hold the windows.
constexpr int kAnswerSeconds = 3;

void SetTimeouts(int fd, int seconds) {
  timeval tv{};
  tv.tv_sec = seconds;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

std::string Folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = runtime && *runtime ? std::string(runtime) + "/varo-vellum"
                                        : "/tmp/varo-vellum-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

// Connects; -1 with `exists` telling whether the socket file was there at all.
int Connect(bool* exists) {
  const std::string path = VellumSocketPath();
  struct stat st {};
  *exists = ::lstat(path.c_str(), &st) == 0;
  if (!*exists) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  SetTimeouts(fd, kAnswerSeconds);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  // Only a report program of this user may take the program's requests.
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool SendLine(int fd, const json& message) {
  std::string line = message.dump() + "\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadLine(int fd, std::string* line) {
  line->clear();
  char c;
  while (true) {
    ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    if (line->size() > 65536) return false;
    *line += c;
  }
}

json Ask(int fd, const json& message) {
  std::string line;
  if (!SendLine(fd, message) || !ReadLine(fd, &line)) return json();
  return json::parse(line, nullptr, false);
}

int Busy(int fd) {
  json answer = Ask(fd, {{"message", "VELLUM_ISBUSY"}});
  if (!answer.is_object() || !answer.contains("busy") || !answer["busy"].is_number_integer()) return -1;
  return answer["busy"].get<int>();
}

// After a RUN the connection stays open for the program's acknowledgements, which are posted to
// the requesting window as the registered VELLUM_ACK message. The watcher runs off the UI thread,
// so it may wait as long as the program keeps the connection; an ACK naming any other window than
// the one that asked is ignored.
void WatchAcks(int fd, HWND owner) {
  const UINT ack = App().msgVellumAck;
  SetTimeouts(fd, 0);
  std::thread([fd, ack, owner] {
    std::string line;
    while (ReadLine(fd, &line)) {
      json m = json::parse(line, nullptr, false);
      if (m.is_object() && m.value("message", "") == "VELLUM_ACK" && m.contains("window") &&
          m["window"].is_number_unsigned() && m["window"].get<std::uint64_t>() == owner) {
        PostMessageA(owner, ack, 0, 0);
      }
    }
    ::close(fd);
  }).detach();
}

}  // namespace

std::string VellumSocketPath() { return Folder() + "/vellum.sock"; }

bool RunReportThroughProgram(HWND owner, const std::string& report, bool moreFollow) {
  bool exists = false;
  int fd = Connect(&exists);
  if (fd < 0 && !exists) {
    if (!Launchers().startProgram(ReportCommandLine(report), GlobalSettings().vellumShow)) {
      MessageBoxA(owner, "VELLUM could not be run", "Cannot run command", MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    if (moreFollow) {
      // Wait until the program listens and is no longer busy, keeping the windows alive.
      for (int tries = 0; tries < 600; ++tries) {
        PumpMessages();
        int probe = Connect(&exists);
        if (probe >= 0) {
          const int busy = Busy(probe);
          ::close(probe);
          if (busy == 0) break;
        }
        ::usleep(100 * 1000);
      }
    }
    return true;
  }
  if (fd < 0) {
    MessageBoxA(owner, "Unable to locate VELLUM main window", "Run", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  const int busy = Busy(fd);
  if (busy < 0) {
    // Listening but not answering within the time: no usable program.
    ::close(fd);
    MessageBoxA(owner, "Unable to locate VELLUM main window", "Run", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (busy == 1) {
    ::close(fd);
    MessageBoxA(owner, "VELLUM is busy running another program", "Run cancelled", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  const Settings& s = GlobalSettings();
  json run = {{"message", "VELLUM_RUN"},
              {"window", owner},
              {"command", s.vellumOptions + " /D " + App().dmdFile + " " + report},
              {"directory", App().appDirectory}};
  json answer = Ask(fd, run);
  const int result = answer.is_object() && answer.contains("result") && answer["result"].is_number_integer()
                         ? answer["result"].get<int>()
                         : -1;
  if (result != 0) {
    ::close(fd);
    char text[96];
    std::snprintf(text, sizeof text, "Could not run VELLUM (Error code %d returned)", result);
    MessageBoxA(owner, text, "Cannot run command", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  WatchAcks(fd, owner);
  return true;
}

}  // namespace varo
