// The web display: an HTTP server on its own thread that shows every top-level window of the
// layer in a browser page and feeds the user's input back into the UI thread's queue.
//
//   auto display = web::StartDisplay(options, &error);   // on the UI thread
//   ... the program's ordinary message loop ...
//
// The server only posts input (win::Post...) and reads the snapshots that the layer's batch
// observer publishes; it never calls into a window. Requests need the per-start token and must
// name this server in Host/Origin (see request_guard.h). Routes:
//   GET  /            the page (index.html; with ?token=... it also sets the page's cookie)
//   GET  /<file>      the page's script and style, embedded at build time; nothing else
//   GET  /events      the UI state as server-sent events (see state_hub.h for the messages)
//   POST /input       a batch of input events (see input_decoder.h); answers
//                     {"accepted": n, "batch": B, "rejected": [...]}
//   GET  /state       the whole state once (tests and tools)
#pragma once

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
};

class DisplayServer {
 public:
  ~DisplayServer();  // UI thread: detaches from the layer, stops the server
  DisplayServer(const DisplayServer&) = delete;
  DisplayServer& operator=(const DisplayServer&) = delete;

  int Port() const { return port_; }
  const std::string& Token() const { return token_; }
  std::string Url() const;  // http://ADDRESS:PORT/?token=TOKEN
  StateHub& Hub() { return hub_; }
  // UI thread: takes a snapshot and publishes it now (the batch observer does this after every
  // batch; a program may call it before its loop runs).
  void PublishNow();

  struct Impl;  // the server and its thread (display_server.cpp)

 private:
  friend std::unique_ptr<DisplayServer> StartDisplay(const DisplayOptions&, std::string*);
  DisplayServer() = default;
  std::unique_ptr<Impl> impl_;
  StateHub hub_;
  int port_ = 0;
  std::string address_, token_;
};

// UI thread. Binds, starts the server thread, attaches to the layer's batch observer, prints
// "VARO display: <url>" and opens the browser when asked and possible. nullptr (and *error) when
// the address cannot be bound.
std::unique_ptr<DisplayServer> StartDisplay(const DisplayOptions& options, std::string* error);

// Opens an URL in the desktop's browser with xdg-open when DISPLAY or WAYLAND_DISPLAY is set.
// Returns false when there is no desktop session or xdg-open could not be started.
bool OpenInBrowser(const std::string& url);

}  // namespace web
