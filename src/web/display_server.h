// The web display: an HTTP server on its own thread that shows every top-level window of the
// layer in a browser page and feeds the user's input back into the UI thread's queue.
//
//   auto display = web::StartDisplay(options, &error);   // on the UI thread
//   ... the program's ordinary message loop ...
//
// The server only posts input (win::Post...) and reads the snapshots that the layer's batch
// observer publishes; it never calls into a window. Requests need the per-start token and must
// name this server in Host/Origin (see request_guard.h). Routes:
//   GET  /            the page (index.html; with ?token=... it also sets the page's cookie;
//                     /?code=... with the browser's one-time launch code sets it and redirects)
//   GET  /<file>      the page's script and style, embedded at build time; nothing else
//   GET  /events      the UI state as server-sent events (see state_hub.h for the messages)
//   POST /input       a batch of input events (see input_decoder.h); answers
//                     {"accepted": n, "batch": B, "rejected": [...]}
//   GET  /state       the whole state once (tests and tools)
//   GET  /help/NAME   a file of the help folder (SetHelpFolder), read-only: plain names only
//   GET  /file/ID/NAME a file the program offered (OfferFile), once
//                     (letters, digits, '_', '-', one extension of kHelpExtensions), no links
//                     followed, regular files up to kMaxHelpFileBytes; a missing <number>.html
//                     answers with index.html (the contents)
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "web/state_hub.h"

namespace web {

struct DisplayOptions {
  std::string address = "127.0.0.1";  // listen address; loopback unless told otherwise
  int port = 0;                       // 0 picks a free port
  bool openBrowser = true;            // run xdg-open when a desktop session is present
  std::string token;                  // empty: a fresh random token
  std::ostream* announce = nullptr;   // where the URL line goes (default: stdout)
  int maxStreams = 16;                // concurrent event streams (browser tabs)
  // Listening on anything but loopback exposes the display (plain HTTP) to the network: refused
  // unless this is set, and warned about when it is.
  bool allowRemote = false;
  std::ostream* warnings = nullptr;  // where that warning goes (default: stderr)
  // What a peer that has not shown the token may cost: the whole request head must arrive within
  // headDeadline of the connection (or of the previous request on it), and at most
  // maxPendingConnections connections may be waiting for their head; more are refused at once.
  std::chrono::milliseconds headDeadline{10000};
  int maxPendingConnections = 64;
  // Listen on a Unix socket at this path instead of address:port (a session of the team server,
  // which forwards one person's requests here). Its folder must belong to this user and be closed
  // to everyone else; the socket is made owner-only and removed when the display stops. Requests
  // must name Host "localhost" and carry the token (give one: nobody could learn a fresh one); no
  // browser is opened.
  std::string socketPath;
};

// Bounds of the HTTP server (see docs/web-display.md).
inline constexpr size_t kMaxHeadBytes = 64 * 1024;  // the whole request head, per connection
inline constexpr int kMaxHeaderCount = 100;         // header lines of one request
inline constexpr int kIdleTimeoutSeconds = 10;      // a connection with no traffic is closed
inline constexpr auto kLaunchCodeLifetime = std::chrono::seconds(20);
inline constexpr size_t kMaxHelpFileBytes = 4 * 1024 * 1024;
inline constexpr auto kOfferLifetime = std::chrono::minutes(2);  // an offered file's link

class DisplayServer {
 public:
  ~DisplayServer();  // UI thread: detaches from the layer, stops the server
  DisplayServer(const DisplayServer&) = delete;
  DisplayServer& operator=(const DisplayServer&) = delete;

  int Port() const { return port_; }  // 0 on a Unix socket
  const std::string& Token() const { return token_; }
  std::string Url() const;  // http://ADDRESS:PORT/?token=TOKEN, or unix:PATH on a Unix socket
  // A fresh one-time URL for a browser started by the program: http://ADDRESS:PORT/?code=CODE,
  // usable once within kLaunchCodeLifetime (command lines are visible to other users).
  std::string LaunchUrl();
  StateHub& Hub() { return hub_; }
  // UI thread: takes a snapshot and publishes it now (the batch observer does this after every
  // batch; a program may call it before its loop runs).
  void PublishNow();
  // Any thread. The folder served under /help/ (empty: none, /help/ answers 404).
  void SetHelpFolder(const std::string& folder);
  // UI thread. Asks every page showing the display to open `path` (a path of this server, such
  // as /help/12.html) in a new browser tab, once, and publishes the state now.
  void OpenInNewTab(const std::string& path);
  // Any thread. Shows a file of the program's (an output, a PDF print-out, a report, a help page)
  // to the person using it: a file of the help folder opens as its help page; any other gets a
  // one-time link behind the token (/file/ID/NAME, 128 random bits, served once within two
  // minutes) that the page opens in a new tab. False when no page is connected (the caller falls
  // back to the desktop's program).
  bool OfferFile(const std::string& absolutePath);

  struct Impl;  // the server and its thread (display_server.cpp)

 private:
  friend std::unique_ptr<DisplayServer> StartDisplay(const DisplayOptions&, std::string*);
  DisplayServer() = default;
  StateHub hub_;  // before impl_: the server's threads read it until impl_ is gone
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::string address_, token_;
  std::string socketPath_;  // listening on a Unix socket there (removed at the end)
  bool observing_ = false;  // the layer's batch observer is ours (a failed start never took it)
};

// UI thread. Binds, starts the server thread, attaches to the layer's batch observer, prints
// "VARO display: <url>" and opens the browser when asked and possible (with a launch code, never
// the token). nullptr (and *error) when the address cannot be bound, or is not a loopback address
// and allowRemote is not set.
std::unique_ptr<DisplayServer> StartDisplay(const DisplayOptions& options, std::string* error);

// Opens an URL in the desktop's browser with xdg-open when DISPLAY or WAYLAND_DISPLAY is set.
// Returns false when there is no desktop session or xdg-open could not be started. The URL ends up
// on a command line that every local user can read: pass a launch URL, never one with the token.
[[nodiscard]] bool OpenInBrowser(const std::string& url);

}  // namespace web
