// varo-demo: a small program of the windowing layer shown through the web display. It opens a
// dialog from a template, message boxes and a list view of 10,000 rows; the end-to-end tests and
// the benchmark drive it, and it is handy for trying the display by hand.
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "demo_ui.h"
#include "web/display_server.h"
#include "win/win.h"

namespace {

constexpr const char* kUsage = R"(usage: varo-demo [options]

Shows the demo's windows in a browser. The program prints the URL to open ("VARO display: ...").

Options:
  --address ADDR   address to listen on (default 127.0.0.1; others need --allow-remote)
  --allow-remote   allow a non-loopback address (the display is plain HTTP)
  --port N         port to listen on (default 0: a free port)
  --no-browser     do not open the URL with xdg-open
  --help           show this text
)";

// SIGINT and SIGTERM end the message loop like closing the main window.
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

}  // namespace

int main(int argc, char** argv) {
  web::DisplayOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::cerr << "varo-demo: " << a << " needs " << what << "\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--no-browser") {
      options.openBrowser = false;
    } else if (a == "--address") {
      options.address = value("an address");
    } else if (a == "--allow-remote") {
      options.allowRemote = true;
    } else if (a == "--port") {
      char* end = nullptr;
      const char* v = value("a number");
      long port = std::strtol(v, &end, 10);
      if (!*v || *end || port < 0 || port > 65535) {
        std::cerr << "varo-demo: bad port " << v << "\n";
        return 2;
      }
      options.port = static_cast<int>(port);
    } else {
      std::cerr << "varo-demo: unknown option " << a << "\n" << kUsage;
      return 2;
    }
  }
  WatchSignals();  // before any thread starts, so that all of them block the signals
  win::AttachUiThread();
  std::string error;
  auto display = web::StartDisplay(options, &error);
  if (!display) {
    std::cerr << "varo-demo: " << error << "\n";
    return 1;
  }
  if (!demo::CreateDemoWindows()) {
    std::cerr << "varo-demo: cannot create the windows\n";
    return 1;
  }
  win::MSG m;
  while (win::GetMessageA(&m, 0, 0, 0)) {
    win::HWND customer = demo::CustomerDialog();
    if (customer && win::IsDialogMessageA(customer, &m)) continue;
    win::TranslateMessage(&m);
    win::DispatchMessageA(&m);
  }
  return static_cast<int>(m.wParam);
}
