// A stand-in for the report program: listens on the report socket and answers the application's
// requests, one line of JSON each, the way the real program does.
//
//   vellum_peer <socket path> <busy answers> <run result> [silent|trickle|garbage]
//   vellum_peer --program <log file> <the report program's arguments...>
//
// The first <busy answers> VELLUM_ISBUSY requests are answered {"busy":1}, later ones {"busy":0};
// VELLUM_RUN is answered {"result":<run result>} and, when that is 0, followed on the same
// connection by {"message":"VELLUM_ACK","window":H} with the requesting window's handle, after
// which the peer closes the connection and ends. "silent" accepts connections and never answers;
// "trickle" sends each answer one byte every 0.7 seconds; "garbage" sends malformed lines (wrong
// types, not JSON, not objects) before the acknowledgement. After listening it writes "ready" to
// standard output, then every line it received.
//
// "--program" is the form the application starts as its report program: the socket is the one of
// $XDG_RUNTIME_DIR, it answers as with 0 busy answers and result 0, and writes its arguments, the
// password it was handed in its environment and the show state it was asked for (VARO_SHOW_STATE)
// into the log file.
//
// It ends on its own after 30 seconds whatever happens, so that a failing test cannot leave it
// behind.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

namespace {

bool ReadLine(int fd, std::string* line) {
  line->clear();
  char c;
  while (::recv(fd, &c, 1, 0) == 1) {
    if (c == '\n') return true;
    *line += c;
  }
  return false;
}

enum class Mode { Normal, Silent, Trickle, Garbage };

void SendText(int fd, const std::string& line, Mode mode) {
  if (mode == Mode::Trickle) {
    for (char c : line) {
      if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1) return;
      ::usleep(700 * 1000);
    }
    return;
  }
  (void)!::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
}

void Send(int fd, const nlohmann::json& m, Mode mode) { SendText(fd, m.dump() + "\n", mode); }

}  // namespace

int main(int argc, char** argv) {
  ::alarm(30);
  std::string path;
  long busyAnswers = 0;
  int result = 0;
  Mode mode = Mode::Normal;
  if (argc >= 3 && std::strcmp(argv[1], "--program") == 0) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    path = std::string(runtime ? runtime : "") + "/varo-vellum/vellum.sock";
    FILE* log = std::fopen(argv[2], "w");
    if (!log) return 1;
    std::string args;
    for (int i = 3; i < argc; ++i) args += (i > 3 ? " " : "") + std::string(argv[i]);
    const char* password = std::getenv("VELLUM_PASSWORD");
    const char* show = std::getenv("VARO_SHOW_STATE");
    std::fprintf(log, "arguments: %s\npassword: %s\nshow: %s\n", args.c_str(), password ? password : "(none)",
                 show ? show : "(none)");
    std::fclose(log);
  } else if (argc >= 4) {
    path = argv[1];
    busyAnswers = std::strtol(argv[2], nullptr, 10);
    result = static_cast<int>(std::strtol(argv[3], nullptr, 10));
    if (argc > 4 && std::strcmp(argv[4], "silent") == 0) mode = Mode::Silent;
    if (argc > 4 && std::strcmp(argv[4], "trickle") == 0) mode = Mode::Trickle;
    if (argc > 4 && std::strcmp(argv[4], "garbage") == 0) mode = Mode::Garbage;
  } else {
    std::fprintf(stderr,
                 "usage: vellum_peer <socket> <busy answers> <run result> [silent|trickle|garbage]\n"
                 "       vellum_peer --program <log file> ARGS...\n");
    return 2;
  }

  int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ::unlink(path.c_str());
  if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(server, 4) != 0) {
    std::perror("vellum_peer");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  while (true) {
    int fd = ::accept(server, nullptr, nullptr);
    if (fd < 0) return 1;
    std::string line;
    bool ran = false;
    while (ReadLine(fd, &line)) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
      if (mode == Mode::Silent) continue;
      nlohmann::json m = nlohmann::json::parse(line, nullptr, false);
      const std::string message = m.is_object() ? m.value("message", "") : "";
      if (message == "VELLUM_ISBUSY") {
        Send(fd, {{"busy", busyAnswers > 0 ? 1 : 0}}, mode);
        if (busyAnswers > 0) --busyAnswers;
      } else if (message == "VELLUM_RUN") {
        Send(fd, {{"result", result}}, mode);
        if (result == 0) {
          if (mode == Mode::Garbage) {
            for (const char* bad :
                 {R"({"message":5})", R"({"message":["VELLUM_ACK"]})", R"({"message":"VELLUM_ACK","window":"1"})",
                  R"({"message":"VELLUM_ACK","window":-1})", R"({"message":"VELLUM_ACK","window":1.5})",
                  R"({"message":"VELLUM_ACK"})", R"({"busy":"x"})", R"([1,2])", "not json", R"({"message":null})"}) {
              SendText(fd, std::string(bad) + "\n", mode);
            }
          }
          Send(fd, {{"message", "VELLUM_ACK"}, {"window", m.value("window", 0u)}}, mode);
        }
        ran = true;
        break;
      }
    }
    ::close(fd);
    if (ran) break;
  }
  ::close(server);
  ::unlink(path.c_str());
  return 0;
}
