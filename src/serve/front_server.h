// The team server's front: an HTTP(S) server (GNU libmicrohttpd, a thread per connection, since
// forwarding waits on the session's display) that signs people in and forwards each signed-in
// browser's requests to its own session's display (sessions.h).
//
//   GET  /signin            the sign-in form (with a form token in a cookie and a hidden field)
//   POST /signin            name, password, csrf: a session, its cookie, 303 to /
//   POST /signout           ends the session (X-Varo-CSRF or a csrf field), 303 to /signin
//   GET  /serve.js          the script added to the display's page (pages.h)
//   GET  /, /NAME.EXT, /state, /events, /help/NAME     forwarded to the session's display
//   POST /input             forwarded, with the session's CSRF token required (X-Varo-CSRF)
//
// Without a session, / goes to the sign-in form and everything else is refused (401). For an
// ended session, / and /events say "This session has ended" (the page's stream gets its `ended`
// event, and the added script words the notice and links to the sign-in), the rest answer 410.
// Cookies are HttpOnly and SameSite=Strict, and Secure whenever the browser reaches the server
// over TLS (ours or a proxy's). A request that changes something must come from this server's own
// pages: a foreign Origin is refused besides the token.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "serve/sessions.h"
#include "serve/sign_in_limiter.h"

namespace varo::serve {

struct FrontOptions {
  std::string address = "127.0.0.1";
  int port = 0;
  std::string tlsCertFile, tlsKeyFile;  // PEM files; both or neither
  // A reverse proxy on this machine terminates TLS: cookies are Secure and the address of a
  // request is the proxy's X-Real-IP header (only believed from a loopback peer).
  bool behindProxy = false;
  std::string title = "VARO";
  std::ostream* log = nullptr;
};

// Checks a name and password; thread-safe.
using Authenticate = std::function<bool(const std::string& name, const std::string& password)>;

class Front {
 public:
  ~Front();
  Front(const Front&) = delete;
  Front& operator=(const Front&) = delete;
  int Port() const { return port_; }
  std::string Url() const;
  struct Impl;

 private:
  friend std::unique_ptr<Front> StartFront(const FrontOptions&, SessionTable&, Authenticate, std::string*);
  Front() = default;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::string address_;
  bool tls_ = false;
};

// Listens and starts serving; nullptr and *error when the address cannot be had, a certificate
// cannot be read, or the address is not loopback and no certificate is given (passwords and
// cookies never travel in the clear over a network).
std::unique_ptr<Front> StartFront(const FrontOptions& options, SessionTable& sessions, Authenticate authenticate,
                                  std::string* error);

}  // namespace varo::serve
