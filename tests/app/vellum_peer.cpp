// A stand-in for the report program: listens on the report socket and answers the application's
// requests, one line of JSON each, the way the real program does.
//
//   vellum_peer <socket path> <busy answers> <run result> [silent]
//
// The first <busy answers> VELLUM_ISBUSY requests are answered {"busy":1}, later ones {"busy":0};
// VELLUM_RUN is answered {"result":<run result>} and, when that is 0, followed on the same
// connection by {"message":"VELLUM_ACK","window":H} with the requesting window's handle, after
// which the peer closes the connection and ends. "silent" accepts connections and never answers.
// After listening it writes "ready" to standard output, then every line it received. It ends on
// its own after 30 seconds whatever happens, so that a failing test cannot leave it behind.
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

void Send(int fd, const nlohmann::json& m) {
  const std::string line = m.dump() + "\n";
  (void)!::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: vellum_peer <socket> <busy answers> <run result> [silent]\n");
    return 2;
  }
  ::alarm(30);
  const std::string path = argv[1];
  long busyAnswers = std::strtol(argv[2], nullptr, 10);
  const int result = static_cast<int>(std::strtol(argv[3], nullptr, 10));
  const bool silent = argc > 4 && std::strcmp(argv[4], "silent") == 0;

  int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ::unlink(path.c_str());
  if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(server, 4) != 0) {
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
      if (silent) continue;
      nlohmann::json m = nlohmann::json::parse(line, nullptr, false);
      const std::string message = m.is_object() ? m.value("message", "") : "";
      if (message == "VELLUM_ISBUSY") {
        Send(fd, {{"busy", busyAnswers > 0 ? 1 : 0}});
        if (busyAnswers > 0) --busyAnswers;
      } else if (message == "VELLUM_RUN") {
        Send(fd, {{"result", result}});
        if (result == 0) Send(fd, {{"message", "VELLUM_ACK"}, {"window", m.value("window", 0u)}});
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
