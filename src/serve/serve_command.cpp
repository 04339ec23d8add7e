// The `varo serve` and `varo passwd` subcommands.
#include "serve/serve.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "serve/accounts.h"
#include "serve/front_server.h"
#include "serve/model_login.h"
#include "serve/sessions.h"

namespace varo::serve {
namespace {

// Goes to out for --help, and to err after a usage error.
constexpr const char* kUsage = R"(usage: varo serve FILE.dmd --listen ADDR:PORT [options]

Serves the application of FILE.dmd to a team: people open the address in a browser, sign in, and
each browser session gets its own varo process. With a model that has logins, people sign in with
those; otherwise with the accounts file (varo passwd FILE NAME sets a password).

Options:
  --listen ADDR:PORT        address and port (default 127.0.0.1:8080); any address but loopback
                            needs --tls-cert and --tls-key
  --tls-cert FILE           the server's certificate (PEM) for HTTPS
  --tls-key FILE            its private key (PEM)
  --accounts FILE           the accounts file (for a model without logins)
  --max-sessions N          sessions in all (default 50)
  --max-per-person N        sessions of one person (default 3)
  --idle-minutes N          a session idle this long ends (default 30; fractions allowed)
  --behind-proxy            a reverse proxy on this machine speaks HTTPS to the browsers: cookies
                            are Secure, its X-Real-IP header names the client
  The connection string of the sessions may come from the environment variable VARO_CONNECT.
)";

// The whole text must parse: "80x" stops at 'x' and "" is refused. The bounds are inclusive. An
// overflowing number clamps to LONG_MAX, which lies above every high value given here, so it is
// refused too.
bool ParseCount(const std::string& text, int low, int high, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

// An owner-only folder for the sessions' sockets, under $XDG_RUNTIME_DIR when it is ours.
std::string MakeRunFolder(std::string* error) {
  // Uses /tmp unless XDG_RUNTIME_DIR is an absolute path to a real directory (lstat does not
  // follow a link), owned by this effective user, with no group or other bits set, and shorter
  // than 60 characters, which keeps the socket paths built under it short.
  std::string base = "/tmp";
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    struct stat st {};
    if (runtime[0] == '/' && lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
        (st.st_mode & 077) == 0 && std::string(runtime).size() < 60)
      base = runtime;
  }
  std::string pattern = base + "/varo-serve-XXXXXX";
  // mkdtemp fills in the XXXXXX of pattern in place, and that is why pattern is what gets
  // returned.
  if (!mkdtemp(pattern.data())) {  // mode 0700
    *error = "cannot make a folder for the sessions in " + base;
    return {};
  }
  return pattern;
}

}  // namespace

int RunServe(const std::vector<std::string>& args, const std::string& program, std::ostream& out, std::ostream& err) {
  FrontOptions front;
  front.port = 8080;
  front.log = &err;
  SessionConfig config;
  config.program = program;
  config.log = &err;
  std::string accounts;
  double idle = 30;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument by advancing i; it returns false when the option is the last
    // argument.
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) return false;
      *v = args[++i];
      return true;
    };
    std::string v;
    bool ok = true;
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    } else if (a == "--listen") {
      ok = value(&v);
      // rfind splits at the last colon, so "[::1]:8080" gives "[::1]" and 8080, and the brackets
      // are then stripped to "::1". colon > 0 refuses ":8080". Port 0 is accepted.
      const size_t colon = v.rfind(':');
      ok = ok && colon != std::string::npos && colon > 0 && ParseCount(v.substr(colon + 1), 0, 65535, &front.port);
      if (ok) front.address = v.substr(0, colon);
      if (ok && front.address.size() > 2 && front.address.front() == '[' && front.address.back() == ']')
        front.address = front.address.substr(1, front.address.size() - 2);
    } else if (a == "--tls-cert") {
      ok = value(&front.tlsCertFile);
    } else if (a == "--tls-key") {
      ok = value(&front.tlsKeyFile);
    } else if (a == "--accounts") {
      ok = value(&accounts);
    } else if (a == "--max-sessions") {
      ok = value(&v) && ParseCount(v, 1, 10000, &config.maxSessions);
    } else if (a == "--max-per-person") {
      ok = value(&v) && ParseCount(v, 1, 10000, &config.maxPerPerson);
    } else if (a == "--idle-minutes") {
      char* end = nullptr;
      ok = value(&v) && !v.empty();
      if (ok) idle = std::strtod(v.c_str(), &end);
      // Accepts 0.01 to 10080 minutes (one week), and only when the whole value parses.
      ok = ok && end && !*end && idle >= 0.01 && idle <= 7 * 24 * 60;
    } else if (a == "--behind-proxy") {
      front.behindProxy = true;
    } else if (!a.empty() && a[0] != '-' && config.dmdFile.empty()) {
      config.dmdFile = a;
    } else {
      ok = false;
    }
    if (!ok) {
      err << "varo serve: wrong or incomplete option " << a << "\n" << kUsage;
      return 2;
    }
  }
  if (config.dmdFile.empty()) {
    err << kUsage;
    return 2;
  }
  // For example, 0.5 minutes becomes 30000 ms.
  config.idle = std::chrono::milliseconds(static_cast<long long>(idle * 60000));
  std::error_code ec;
  config.dmdFile = std::filesystem::absolute(config.dmdFile, ec).lexically_normal().string();
  if (!InitCrypto()) {
    err << "varo serve: the cryptography library cannot start\n";
    return 1;
  }
  bool modelLogin = false;
  std::string error;
  // The model's own options decide whether people sign in with its logins or with the accounts
  // file.
  if (!ModelAsksForLogins(config.dmdFile, &modelLogin, &error)) {
    err << "varo serve: " << error << "\n";
    return 1;
  }
  Authenticate authenticate;
  std::unique_ptr<AccountChecker> checker;
  if (modelLogin) {
    // Only a warning: the server still starts with the model's logins.
    if (!accounts.empty()) err << "varo serve: the model has logins of its own; --accounts is not used\n";
    const char* connect = std::getenv("VARO_CONNECT");
    authenticate = PrepareModelLogin(config.dmdFile, connect ? connect : "", &error);
    if (!authenticate) {
      err << "varo serve: " << error << "\n";
      return 1;
    }
    config.passPassword = true;
  } else {
    if (accounts.empty()) {
      err << "varo serve: the model has no logins: give --accounts FILE (varo passwd FILE NAME adds people)\n";
      return 2;
    }
    AccountMap map;
    if (!ReadAccounts(accounts, &map, &error)) {
      err << "varo serve: " << error << "\n";
      return 1;
    }
    if (map.empty()) err << "varo serve: warning: " << accounts << " has no accounts yet; nobody can sign in\n";
    checker = std::make_unique<AccountChecker>(accounts);
    // Captures checker and err by reference. That holds because checker is declared outside the
    // block that owns the server, so it outlives every request.
    authenticate = [&checker, &err](const std::string& name, const std::string& password) {
      return checker->Check(name, password, err);
    };
  }

  // Signals are taken by this thread alone: block them before any thread starts.
  sigset_t signals;
  // Threads inherit the signal mask, so blocking these before StartFront makes sigtimedwait below
  // the only receiver.
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // With SIGPIPE ignored, writing to a closed connection or socket returns an error instead of
  // ending the process.
  signal(SIGPIPE, SIG_IGN);

  config.runFolder = MakeRunFolder(&error);
  if (config.runFolder.empty()) {
    err << "varo serve: " << error << "\n";
    return 1;
  }
  int status = 0;
  {
    SessionTable sessions(config);
    std::unique_ptr<Front> server = StartFront(front, sessions, authenticate, &error);
    if (!server) {
      err << "varo serve: " << error << "\n";
      status = 1;
    } else {
      out << "VARO team server: " << server->Url() << std::endl;
      // The 250 ms timeout wakes the loop four times a second, so Housekeep runs even when no
      // signal arrives.
      timespec tick{0, 250 * 1000 * 1000};
      for (;;) {
        const int sig = sigtimedwait(&signals, nullptr, &tick);
        if (sig == SIGINT || sig == SIGTERM) break;
        sessions.Housekeep(Clock::now());
      }
      err << "varo serve: stopping; ending " << sessions.Running() << " sessions" << std::endl;
      // The server goes before the SessionTable leaves the block, because the front holds a
      // reference to the sessions.
      server.reset();  // no new requests; forwarded streams end
    }
  }  // every session's process ends here
  // Removed only after the SessionTable is gone, so the sockets in the folder are no longer in
  // use.
  std::filesystem::remove_all(config.runFolder, ec);
  return status;
}

int RunPasswdCommand(const std::vector<std::string>& args) { return RunPasswd(args, std::cin, std::cout, std::cerr); }

}  // namespace varo::serve
