// The link with the running report program.
#include "app/vellum_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/command_runner.h"
#include "app/vellum_protocol.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "sys/user_folders.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;
using win::HWND;
using Clock = std::chrono::steady_clock;

// How long one request waits for the program to take and answer it, all of the answer together:
// a program that accepts the connection and then says nothing, or trickles its answer, must never
// hold the windows. The windows keep working meanwhile.
constexpr auto kAnswerTime = std::chrono::seconds(3);
// How often the wait lets the windows handle their input.
constexpr int kPumpSliceMs = 20;

void Log(const std::string& text) { std::fprintf(stderr, "varo: report program link: %s\n", text.c_str()); }

// The socket's folder, or nullopt when the folder there belongs to someone else or others may
// use it (then nothing found there is trusted).
std::optional<std::string> Folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string dir = runtime && runtime[0] == '/' ? std::string(runtime) + "/varo-vellum"
                                                       : "/tmp/varo-vellum-" + std::to_string(::getuid());
  std::string problem;
  if (!sys::MakeOwnerOnlyFolder(dir, &problem)) {
    Log(problem);
    return std::nullopt;
  }
  return dir;
}

// One connection with the bytes received and not yet taken as a line.
struct Link {
  int fd = -1;
  std::string pending;
};

// Reads one line. With a deadline, waits at most until then, letting the windows work meanwhile
// (`pump`); without one (the acknowledgement watcher, off the window thread) as long as the
// connection lasts.
bool ReadLine(Link& link, std::string* line, std::optional<Clock::time_point> deadline, bool pump) {
  for (;;) {
    const size_t end = link.pending.find('\n');
    if (end != std::string::npos) {
      *line = link.pending.substr(0, end);
      link.pending.erase(0, end + 1);
      return true;
    }
    if (link.pending.size() > vellum::kMaxLineLength) {
      Log("a line longer than " + std::to_string(vellum::kMaxLineLength) + " bytes; connection closed");
      return false;
    }
    int waitMs = -1;
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      waitMs = static_cast<int>(pump ? std::min<long long>(left, kPumpSliceMs) : left);
    }
    pollfd p{link.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, waitMs);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) {
      if (pump) PumpMessages();
      continue;
    }
    char buffer[4096];
    const ssize_t n = ::recv(link.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return false;
    link.pending.append(buffer, static_cast<size_t>(n));
  }
}

// Sends a whole line before the deadline.
bool SendLine(const Link& link, const std::string& line, Clock::time_point deadline) {
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::send(link.fd, line.data() + done, line.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{link.fd, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, kPumpSliceMs))) == 0) PumpMessages();
      continue;
    }
    return false;
  }
  return true;
}

// Sends a request and waits for the answer of the expected kind; lines of another kind are
// dropped (and logged). A Malformed message when nothing usable came within the time.
vellum::Message Ask(Link& link, const std::string& request, vellum::Kind expected) {
  const auto deadline = Clock::now() + kAnswerTime;
  if (!SendLine(link, request, deadline)) return {};
  std::string line;
  while (ReadLine(link, &line, deadline, true)) {
    vellum::Message m = vellum::Decode(line);
    if (m.kind == expected) return m;
    Log("line dropped (" + (m.problem.empty() ? std::string("not the answer asked for") : m.problem) +
        "): " + vellum::ForLog(line));
  }
  return {};
}

// Connects; -1 with `exists` telling whether the socket file was there at all. A folder that is
// not the user's own counts as a socket that is there but unusable.
int Connect(bool* exists) {
  const std::optional<std::string> folder = Folder();
  if (!folder) {
    *exists = true;
    return -1;
  }
  const std::string path = *folder + "/vellum.sock";
  struct stat st {};
  *exists = ::lstat(path.c_str(), &st) == 0;
  if (!*exists) return -1;
  if (path.size() >= sizeof(sockaddr_un::sun_path)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // A Unix socket connects at once or not at all; a full backlog counts as not answering.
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

// The busy answer: 1 busy, 0 (or any other number) free, -1 no usable answer in time.
int Busy(Link& link) {
  const vellum::Message m = Ask(link, vellum::IsBusyRequest(), vellum::Kind::Busy);
  if (m.kind != vellum::Kind::Busy) return -1;
  return m.value == 1 ? 1 : 0;
}

// After a RUN the connection stays open for the program's acknowledgements, which are posted to
// the requesting window as the registered VELLUM_ACK message. The watcher runs off the window
// thread, so it may wait as long as the program keeps the connection; a line that is not a
// well-formed acknowledgement is dropped and logged, and one naming any other window than the one
// that asked is ignored. Nothing it meets may end the program.
void WatchAcks(Link link, HWND owner) {
  const UINT ack = App().msgVellumAck;
  try {
    std::thread([link = std::move(link), ack, owner]() mutable {
      try {
        std::string line;
        while (ReadLine(link, &line, std::nullopt, false)) {
          const vellum::Message m = vellum::Decode(line);
          if (m.kind == vellum::Kind::Ack) {
            if (m.window == owner) PostMessageA(owner, ack, 0, 0);
          } else {
            Log("line dropped (" + (m.problem.empty() ? std::string("not an acknowledgement") : m.problem) +
                "): " + vellum::ForLog(line));
          }
        }
      } catch (const std::exception& e) {
        Log(std::string("acknowledgements no longer read: ") + e.what());
      } catch (...) { Log("acknowledgements no longer read"); }
      ::close(link.fd);
    }).detach();
  } catch (const std::exception& e) {
    // No thread to be had: the run was handed over, only its acknowledgements are lost.
    Log(std::string("acknowledgements cannot be watched: ") + e.what());
    ::close(link.fd);
  }
}

void Refuse(HWND owner, const char* text, const char* caption) {
  MessageBoxA(owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// One request at a time: the wait lets the windows work, so a second run could be asked for
// meanwhile; it is told the program is busy.
bool g_inRequest = false;

struct RequestScope {
  RequestScope() { g_inRequest = true; }
  ~RequestScope() { g_inRequest = false; }
};

bool RunThroughProgram(HWND owner, const std::string& report, bool moreFollow) {
  bool exists = false;
  int fd = Connect(&exists);
  if (fd < 0 && !exists) {
    if (!LaunchReportProgram(ReportCommandLine(report))) {
      Refuse(owner, "VELLUM could not be run", "Cannot run command");
      return false;
    }
    if (moreFollow) {
      // Wait until the program listens and is no longer busy, keeping the windows alive.
      for (int tries = 0; tries < 600; ++tries) {
        PumpMessages();
        const int probe = Connect(&exists);
        if (probe >= 0) {
          Link link{probe, {}};
          const int busy = Busy(link);
          ::close(probe);
          if (busy == 0) break;
        }
        ::usleep(100 * 1000);
      }
    }
    return true;
  }
  if (fd < 0) {
    Refuse(owner, "Unable to locate VELLUM main window", "Run");
    return false;
  }
  Link link{fd, {}};
  const int busy = Busy(link);
  if (busy < 0) {
    // Listening but not answering within the time: no usable program.
    ::close(fd);
    Refuse(owner, "Unable to locate VELLUM main window", "Run");
    return false;
  }
  if (busy == 1) {
    ::close(fd);
    Refuse(owner, "VELLUM is busy running another program", "Run cancelled");
    return false;
  }
  const Settings& s = GlobalSettings();
  const vellum::Message answer =
      Ask(link, vellum::RunRequest(owner, s.vellumOptions + " /D " + App().dmdFile + " " + report, App().appDirectory),
          vellum::Kind::Result);
  const int result = answer.kind == vellum::Kind::Result ? answer.value : -1;
  if (result != 0) {
    ::close(fd);
    char text[96];
    std::snprintf(text, sizeof text, "Could not run VELLUM (Error code %d returned)", result);
    Refuse(owner, text, "Cannot run command");
    return false;
  }
  WatchAcks(std::move(link), owner);
  return true;
}

}  // namespace

std::string VellumSocketPath() {
  const std::optional<std::string> folder = Folder();
  return folder ? *folder + "/vellum.sock" : std::string();
}

bool RunReportThroughProgram(HWND owner, const std::string& report, bool moreFollow) {
  if (g_inRequest) {
    Refuse(owner, "VELLUM is busy running another program", "Run cancelled");
    return false;
  }
  RequestScope scope;
  try {
    return RunThroughProgram(owner, report, moreFollow);
  } catch (const std::exception& e) { Log(std::string("the run failed: ") + e.what()); }
  return false;
}

}  // namespace varo
