// Opening the display's URL in the desktop's browser: xdg-open started directly (no shell), its
// output discarded, reaped in the background so that it never becomes a zombie.
#include <cstdlib>

#include "sys/process.h"
#include "web/display_server.h"

namespace web {

bool OpenInBrowser(const std::string& url) {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!w || !*w)) return false;
  // Through the one place children are started: a clean signal state (the program blocks SIGINT
  // and SIGTERM in its threads) and none of its descriptors (the listening socket) for the browser.
  return varo::sys::StartDetached("xdg-open", {url});
}

}  // namespace web
