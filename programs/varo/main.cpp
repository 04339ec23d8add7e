// varo: runs the application on a model file (default varo.dmd in the current directory) with
// the web display, or one of the batch subcommands (varo script FILE.dmd SCRIPT.sql, ...).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/batch.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "sys/process.h"
#include "win/win.h"
#ifdef VARO_HAVE_WEB_DISPLAY
#include "serve/serve.h"
#include "web/display_server.h"
#endif

namespace {

// Printed by PrintUsage, which adds one line per batch command after this text, so the text must
// end with the Subcommands heading.
constexpr const char* kUsage = R"(usage: varo [options] [FILE.dmd]
       varo SUBCOMMAND FILE.dmd [--connect STRING] [--user NAME] ARGS...

Runs the application of a model file (default: varo.dmd in the current directory). Its windows
are shown in a browser: the program prints the address to open ("VARO display: ...") and opens
it itself when a desktop session is there and standard output is a terminal.

Options:
  --listen ADDR:PORT  address and port of the display (default 127.0.0.1 and a free port);
                      an address other machines reach needs --allow-remote
  --allow-remote      allow a non-loopback address: the display is plain HTTP, guarded by its
                      token, so use it only on a network you trust
  --no-browser        do not open the address in a browser
  --connect STRING    connect with this ODBC connection string instead of the "Network" keys
                      (the batch subcommands also take it from the environment variable
                      VARO_CONNECT, which keeps a password out of the process list)
  --display-socket PATH  show the display on a Unix socket instead (a session of varo serve;
                      its token comes from the environment variable VARO_DISPLAY_TOKEN)
  --user NAME         with a model that has logins: log in as NAME with the password of the
                      environment variable VARO_PASSWORD instead of the login dialog
  --help              show this text
  --version           show the version

Team server (docs/team-server.md):
  varo serve FILE.dmd --listen ADDR:PORT [--tls-cert F --tls-key F] [--accounts FILE]
             [--max-sessions N] [--max-per-person N] [--idle-minutes N] [--behind-proxy]
  varo passwd FILE NAME [--delete]

Subcommands (no window; messages on standard error, exit status 0, 1, or 2 for usage errors):
)";

// Blocks SIGINT and SIGTERM in the calling thread. A detached thread then waits for either with
// sigwait and posts a quit message to the UI loop. Threads created later inherit the blocked mask,
// so only the waiting thread takes these signals. That thread ends after the first signal, so a
// second one stays blocked.
void WatchSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    int sig = 0;
    sigwait(&set, &sig);
    win::PostQuitMessage(0);
  }).detach();
}

void PrintUsage(std::ostream& out) {
  out << kUsage;
  for (const varo::BatchCommand& c : varo::BatchCommands()) {
    out << "  varo " << c.name << " FILE.dmd " << c.usage << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Subcommands are recognised only as the first argument, before any option is parsed. The batch
  // runner gets the whole list, including the subcommand name.
  if (!args.empty() && varo::FindBatchCommand(args[0])) return varo::RunBatch(args, std::cout, std::cerr);
#ifdef VARO_HAVE_WEB_DISPLAY
  if (!args.empty() && args[0] == "serve") {
    std::error_code ec;
    // The server gets the path of this executable from /proc/self/exe. When that link cannot be
    // read, the path is empty and argv[0] is used instead.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    return varo::serve::RunServe({args.begin() + 1, args.end()}, self.empty() ? argv[0] : self, std::cout, std::cerr);
  }
  if (!args.empty() && args[0] == "passwd") return varo::serve::RunPasswdCommand({args.begin() + 1, args.end()});
#endif

  varo::StartOptions options;
  bool openBrowser = true, haveFile = false, allowRemote = false;
  std::string address = "127.0.0.1", socketPath;
  int port = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after an option and moves i past it. An option that comes last in the
    // list ends the program with status 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        std::cerr << "varo: " << a << " needs a value\n";
        std::exit(2);
      }
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      PrintUsage(std::cout);
      return 0;
    } else if (a == "--version") {
      std::cout << "varo " << VARO_VERSION << "\n";
      return 0;
    } else if (a == "--no-browser") {
      openBrowser = false;
    } else if (a == "--allow-remote") {
      allowRemote = true;
    } else if (a == "--connect") {
      options.connect = value();
    } else if (a == "--display-socket") {
      socketPath = value();
    } else if (a == "--user") {
      options.user = value();
    } else if (a == "--listen") {
      const std::string v = value();
      const size_t colon = v.rfind(':');
      char* end = nullptr;
      const long p = colon == std::string::npos ? -1 : std::strtol(v.c_str() + colon + 1, &end, 10);
      if (colon == std::string::npos || colon == 0 || !end || *end || p < 0 || p > 65535) {
        std::cerr << "varo: --listen needs ADDRESS:PORT, not " << v << "\n";
        return 2;
      }
      address = v.substr(0, colon);
      port = static_cast<int>(p);
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "varo: unknown option " << a << "\n";
      PrintUsage(std::cerr);
      return 2;
    } else if (!haveFile) {
      options.dmdFile = a;
      haveFile = true;
    } else {
      std::cerr << "varo: unknown subcommand or second model file " << a << "\n";
      PrintUsage(std::cerr);
      return 2;
    }
  }

  // Secrets handed over in the environment are taken out of it at once: children never see them,
  // and their text is wiped where /proc/PID/environ would still show it.
  auto takeSecret = [](const char* name, std::string* out) {
    // Copies the value, then overwrites the environment's own bytes with NULs before unsetting it;
    // unsetenv runs even when the variable is absent.
    if (char* value = std::getenv(name)) {
      *out = value;
      std::fill(value, value + out->size(), '\0');
    }
    ::unsetenv(name);
  };
  // The password is taken only with --user; otherwise VARO_PASSWORD is left in the environment.
  if (!options.user.empty()) takeSecret("VARO_PASSWORD", &options.password);
  std::string displayToken;
  // The display token is always removed from the environment, but it is used only with
  // --display-socket.
  takeSecret("VARO_DISPLAY_TOKEN", &displayToken);
  // VARO_CONNECT is read here only for a socket session without --connect, and it stays in the
  // environment.
  if (!socketPath.empty() && options.connect.empty()) {
    if (const char* connect = std::getenv("VARO_CONNECT")) options.connect = connect;
  }

  WatchSignals();  // before any thread starts, so that all of them block the signals
  win::AttachUiThread();
#ifdef VARO_HAVE_WEB_DISPLAY
  web::DisplayOptions display;
  display.address = address;
  display.port = port;
  display.allowRemote = allowRemote;
  // The browser opens only when it is not turned off and standard output is a terminal.
  display.openBrowser = openBrowser && ::isatty(STDOUT_FILENO);
  display.socketPath = socketPath;
  if (!socketPath.empty()) display.token = displayToken;
  std::string error;
  std::unique_ptr<web::DisplayServer> server = web::StartDisplay(display, &error);
  if (!server) {
    std::cerr << "varo: " << error << "\n";
    return 1;
  }
  std::cout.flush();
  // Help pages are served by the display and opened in a new tab of the browser.
  web::DisplayServer* shown = server.get();
  // Both callbacks hold a raw pointer to the server, so they must be cleared before the server is
  // destroyed.
  varo::SetHelpViewer({[shown](const std::string& folder) { shown->SetHelpFolder(folder); },
                       [shown](const std::string& page) { shown->OpenInNewTab("/help/" + page); }});
  // Files opened for the person (outputs, print-outs, reports) are shown by the browser too.
  varo::sys::SetFileOpener([shown](const std::string& path) { return shown->OfferFile(path); });
#else
  (void)openBrowser;
  (void)port;
  (void)allowRemote;
  (void)socketPath;
  // Without the web display the program stops here with status 1, and the options parsed above go
  // unused.
  std::cerr << "varo: this build has no web display; nothing can show the windows\n";
  return 1;
#endif
  // Runs the application until it ends, for example after WatchSignals posts its quit message; its
  // result becomes the exit status.
  const int code = varo::RunApplication(options);
#ifdef VARO_HAVE_WEB_DISPLAY
  // Unhooked before the reset below, so no help page or opened file can reach a destroyed server.
  varo::SetHelpViewer({});
  varo::sys::SetFileOpener({});
  server.reset();
#endif
  return code;
}
