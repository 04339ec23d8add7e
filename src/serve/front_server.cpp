// The team server's front: sign-in, session cookies and CSRF tokens, forwarding to the sessions.
//
//   1. replies   2. listening and start   3. sign-in and sign-out   4. forwarding   5. routes
#include "serve/front_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "serve/pages.h"
#include "serve/upstream.h"
#include "web/request_guard.h"

namespace varo::serve {

// State shared by Front and the daemon's callbacks. StartFront fills it before the daemon starts,
// and every callback receives a pointer to it as cls, so it must outlive the daemon, which ~Front
// stops.
struct Front::Impl {
  Impl(SessionTable& sessions, Authenticate authenticate) : sessions(sessions), authenticate(std::move(authenticate)) {}
  SessionTable& sessions;
  Authenticate authenticate;
  SignInLimiter limiter;
  FrontOptions options;
  bool secure = false;  // cookies Secure: TLS here or at the proxy
  std::string cookieName = "varo_session";
  std::string tlsCert, tlsKey;
  MHD_Daemon* daemon = nullptr;
  std::atomic<bool> stopping{false};
  std::ostream& Log() { return options.log ? *options.log : std::cerr; }
  // Plain HTTP on loopback: the names a request's Host may give (a page of another site whose
  // name was pointed at this machine names itself). Empty: not checked (TLS binds the name to the
  // certificate; a reverse proxy answers for its own names).
  web::GuardConfig hosts;
  // Set only for plain HTTP without a proxy; see StartFront.
  bool checkHost = false;

  // Connections still owing their request (its head and body): one that has not sent it whole
  // within kRequestDeadline of its start, or of its previous request, is shut down. The server's
  // idle time-out alone would let a peer that sends a byte now and then hold a thread for ever.
  // Each connection's socket is kept as a duplicate, so that shutting one down can never reach a
  // descriptor the library has closed and handed out again.
  std::mutex watchMutex;
  std::condition_variable watchWake;
  std::map<MHD_Connection*, int> sockets;              // every open connection's duplicate
  // A connection is in owing from its start, or from the end of its previous request, until its
  // request is whole. Watch removes the entries whose time has passed.
  std::map<MHD_Connection*, Clock::time_point> owing;  // deadlines of requests not yet whole
  std::thread watcher;
  // Set under watchMutex by ~Front; Watch checks it after each wake.
  bool watchStop = false;
};

namespace {

using Impl = Front::Impl;

// The body limit for every path but /input, the sign-in form among them.
constexpr size_t kMaxFormBytes = 8 * 1024;
constexpr size_t kMaxInputBytes = 1024 * 1024;  // the display's own limit on an input body
// The largest non-stream reply read from a session; a larger one makes Forward answer 502.
constexpr size_t kMaxForwardedBody = 64 * 1024 * 1024;
constexpr auto kUpstreamTimeout = std::chrono::seconds(60);
constexpr const char* kSignInCookie = "varo_signin";
constexpr unsigned kConnectionsPerAddress = 128;
constexpr auto kRequestDeadline = std::chrono::seconds(10);

// ---- 1. Replies ------------------------------------------------------------------------------

struct Reply {
  int status = 200;
  std::string body;
  std::string type = "text/html; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  bool pagePolicy = true;  // the front's own page: its Content-Security-Policy
};

// MUST_COPY makes the library copy the body, so the Reply may go out of scope once this returns.
// The response is destroyed right after queueing, as usual with this library.
MHD_Result Send(MHD_Connection* c, const Reply& r) {
  MHD_Response* res =
      MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
  if (!res) return MHD_NO;
  MHD_add_response_header(res, "Content-Type", r.type.c_str());
  MHD_add_response_header(res, "Cache-Control", "no-store");
  MHD_add_response_header(res, "X-Content-Type-Options", "nosniff");
  // Not "no-referrer": with it a browser sends "Origin: null" with the sign-in form, which the origin
  // check must refuse; the address still never leaves this server.
  MHD_add_response_header(res, "Referrer-Policy", "same-origin");
  MHD_add_response_header(res, "X-Frame-Options", "DENY");
  // Off for the script and the event stream, which are not HTML pages.
  if (r.pagePolicy) MHD_add_response_header(res, "Content-Security-Policy", kPagePolicy);
  for (const auto& [name, value] : r.headers) MHD_add_response_header(res, name.c_str(), value.c_str());
  MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(r.status), res);
  MHD_destroy_response(res);
  return ok;
}

MHD_Result Error(MHD_Connection* c, int status, const std::string& why) {
  Reply r;
  r.status = status;
  r.type = "application/json";
  std::string escaped;
  // Only '"' and '\\' are escaped: a"b gives {"error":"a\"b"}.
  for (char ch : why) escaped += ch == '"' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
  r.body = "{\"error\":\"" + escaped + "\"}";
  // Every error reply closes the connection.
  r.headers.emplace_back("Connection", "close");
  return Send(c, r);
}

MHD_Result Notice(MHD_Connection* c, int status, const std::string& heading, const std::string& text,
                  const std::string& link = "Sign in") {
  Reply r;
  r.status = status;
  r.body = NoticePage(heading, text, link);
  return Send(c, r);
}

MHD_Result Redirect(MHD_Connection* c, const std::string& to,
                    std::vector<std::pair<std::string, std::string>> headers = {}) {
  Reply r;
  // 303 makes the browser follow with a GET, so reloading after a POST to /signin or /signout does
  // not send the POST again.
  r.status = 303;
  r.headers = std::move(headers);
  r.headers.emplace_back("Location", to);
  return Send(c, r);
}

std::string Value(MHD_Connection* c, MHD_ValueKind kind, const char* name) {
  const char* v = MHD_lookup_connection_value(c, kind, name);
  return v ? v : "";
}

std::string CookieOf(MHD_Connection* c, const std::string& name) {
  return std::string(web::CookieValue(Value(c, MHD_HEADER_KIND, "Cookie"), name));
}

std::string CookieHeader(const Impl& impl, const std::string& name, const std::string& value, bool remove = false) {
  // HttpOnly hides the cookie from page scripts, and SameSite=Strict stops the browser from
  // sending it with requests started by other sites. Max-Age=0 with an empty value makes the
  // browser drop it.
  std::string h = name + "=" + value + "; Path=/; HttpOnly; SameSite=Strict";
  if (impl.secure) h += "; Secure";
  if (remove) h += "; Max-Age=0";
  return h;
}

// The address a request comes from: the peer, or behind a proxy on this machine its X-Real-IP.
std::string ClientAddress(const Impl& impl, MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  char text[INET6_ADDRSTRLEN] = "";
  if (info && info->client_addr) {
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET)
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    if (a->sa_family == AF_INET6)
      inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
  }
  std::string peer = text;
  // X-Real-IP is believed only when behindProxy is set and the peer is loopback, so a direct
  // client cannot choose the address the limiter sees. Values of 64 bytes or more are ignored.
  if (impl.options.behindProxy && web::IsLoopbackAddress(peer)) {
    std::string real = Value(c, MHD_HEADER_KIND, "X-Real-IP");
    if (!real.empty() && real.size() < 64) return real;
  }
  return peer;
}

// A state-changing request must not come from another site: its Origin, when sent, names this
// server (the scheme the browser used and the Host it asked for).
bool SameOrigin(const Impl& impl, MHD_Connection* c) {
  const char* origin = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Origin");
  // A request without Origin passes here; the CSRF tokens are checked separately.
  if (!origin) return true;
  const std::string host = Value(c, MHD_HEADER_KIND, "Host");
  const bool https = impl.secure;
  return !host.empty() && std::string(origin) == (https ? "https://" : "http://") + host;
}

// ---- 2. Listening ----------------------------------------------------------------------------

int Listen(const std::string& address, int port, int* boundPort, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    *error = "cannot listen on " + address + ":" + service + ": unknown address";
    return -1;
  }
  int fd = -1;
  // Each resolved address is tried in turn until one socket binds and listens; a socket that fails
  // is closed before the next try.
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 128) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) {
    *error = "cannot listen on " + address + ":" + service;
    return -1;
  }
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  // The bound port is read back, so port 0 gives the port the system chose, which Url and the Host
  // check then use.
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  *boundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                 : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return fd;
}

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  // An empty file counts as unreadable.
  return !out->empty();
}

MHD_Result OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char*, const char* upload,
                     size_t* uploadSize, void** state);
void OnDone(void* cls, MHD_Connection*, void** state, MHD_RequestTerminationCode);

void OnConnection(void* cls, MHD_Connection* c, void**, MHD_ConnectionNotificationCode code) {
  auto& impl = *static_cast<Impl*>(cls);
  std::lock_guard<std::mutex> lock(impl.watchMutex);
  // At the start the socket is duplicated with close-on-exec, and if that fails the connection is
  // simply not watched. Any other notification is the connection closing.
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
    const int copy = info ? fcntl(info->connect_fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (copy < 0) return;
    impl.sockets[c] = copy;
    impl.owing[c] = Clock::now() + kRequestDeadline;
    return;
  }
  impl.owing.erase(c);
  auto it = impl.sockets.find(c);
  if (it == impl.sockets.end()) return;
  // Only the duplicate is closed; the library closes its own descriptor.
  close(it->second);
  impl.sockets.erase(it);
}

// The request is whole: the connection owes nothing until its next request begins.
void RequestArrived(Impl& impl, MHD_Connection* c) {
  std::lock_guard<std::mutex> lock(impl.watchMutex);
  impl.owing.erase(c);
}

// A kept-alive connection waits for its next request from now on.
void AwaitNextRequest(Impl& impl, MHD_Connection* c) {
  std::lock_guard<std::mutex> lock(impl.watchMutex);
  // Only a connection still open gets a new deadline, so a request ending on a closed connection
  // adds no entry.
  if (impl.sockets.count(c)) impl.owing[c] = Clock::now() + kRequestDeadline;
}

void Watch(Impl& impl) {
  std::unique_lock<std::mutex> lock(impl.watchMutex);
  while (!impl.watchStop) {
    // Wakes at least every 250 ms, so a deadline is acted on at most about a quarter second late.
    // notify_all from ~Front ends the wait early.
    impl.watchWake.wait_for(lock, std::chrono::milliseconds(250));
    const auto now = Clock::now();
    for (auto it = impl.owing.begin(); it != impl.owing.end();) {
      if (it->second > now) {
        ++it;
        continue;
      }
      auto socket = impl.sockets.find(it->first);
      // shutdown acts on the socket both descriptors share, so the library's reads on it fail and
      // the connection ends. The entry is erased, so each deadline triggers one shutdown.
      if (socket != impl.sockets.end()) shutdown(socket->second, SHUT_RDWR);
      it = impl.owing.erase(it);
    }
  }
}

}  // namespace

Front::~Front() {
  if (impl_) {
    // The watcher is joined before the daemon stops; closing notifications during the stop then
    // only close duplicates under watchMutex.
    impl_->stopping = true;  // streams being forwarded end within half a second
    if (impl_->watcher.joinable()) {
      {
        std::lock_guard<std::mutex> lock(impl_->watchMutex);
        impl_->watchStop = true;
      }
      impl_->watchWake.notify_all();
      impl_->watcher.join();
    }
    if (impl_->daemon) MHD_stop_daemon(impl_->daemon);
  }
}

std::string Front::Url() const {
  const bool v6 = address_.find(':') != std::string::npos;
  return std::string(tls_ ? "https://" : "http://") + (v6 ? "[" + address_ + "]" : address_) + ":" +
         std::to_string(port_) + "/";
}

std::unique_ptr<Front> StartFront(const FrontOptions& options, SessionTable& sessions, Authenticate authenticate,
                                  std::string* error) {
  std::unique_ptr<Front> f(new Front());
  f->impl_ = std::make_unique<Front::Impl>(sessions, std::move(authenticate));
  Impl& impl = *f->impl_;
  impl.options = options;
  f->address_ = options.address;
  // Giving either file asks for TLS, and the next check requires both.
  const bool tls = !options.tlsCertFile.empty() || !options.tlsKeyFile.empty();
  if (tls && (options.tlsCertFile.empty() || options.tlsKeyFile.empty())) {
    *error = "--tls-cert and --tls-key go together";
    return nullptr;
  }
  if (!tls && !web::IsLoopbackAddress(options.address)) {
    *error = options.address +
             " is not a loopback address: passwords and cookies would cross the network "
             "unencrypted; give --tls-cert and --tls-key, or listen on 127.0.0.1 behind a reverse proxy "
             "that speaks HTTPS (docs/team-server.md)";
    return nullptr;
  }
  if (tls && (!ReadFile(options.tlsCertFile, &impl.tlsCert) || !ReadFile(options.tlsKeyFile, &impl.tlsKey))) {
    *error = "cannot read the certificate " + options.tlsCertFile + " or its key " + options.tlsKeyFile;
    return nullptr;
  }
  if (tls && !MHD_is_feature_supported(MHD_FEATURE_TLS)) {
    *error = "this libmicrohttpd has no HTTPS; run behind a reverse proxy (docs/team-server.md)";
    return nullptr;
  }
  f->tls_ = tls;
  // Behind a proxy cookies are also marked Secure, and origins are expected to be https.
  impl.secure = tls || options.behindProxy;
  int port = 0;
  const int fd = Listen(options.address, options.port, &port, error);
  if (fd < 0) return nullptr;
  f->port_ = port;
  // The Host check is built from the address and the port actually bound.
  impl.checkHost = !tls && !options.behindProxy;
  if (impl.checkHost) impl.hosts = web::MakeGuardConfig(options.address, port, "front");
  const SessionConfig& config = sessions.Config();
  // Each session: its page's stream and a few requests; plus room for sign-ins.
  const unsigned connections = static_cast<unsigned>(config.maxSessions) * 6 + 64;
  // Every connection gets its own thread, so a stream blocked in ReadStream holds only its own.
  unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD;
  if (tls) flags |= MHD_USE_TLS;
  std::vector<MHD_OptionItem> items = {
      {MHD_OPTION_LISTEN_SOCKET, fd, nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, connections, nullptr},
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, 64 * 1024, nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, 30, nullptr},
      {MHD_OPTION_THREAD_STACK_SIZE, 512 * 1024, nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&OnDone), &impl},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&OnConnection), &impl},
  };
  // One address cannot take every connection (idle or dribbling ones included) from the others.
  // Behind a proxy every request comes from it: the proxy bounds its clients instead.
  if (!options.behindProxy) items.push_back({MHD_OPTION_PER_IP_CONNECTION_LIMIT, kConnectionsPerAddress, nullptr});
  if (tls) {
    // The PEM texts are kept in impl, which lives as long as the daemon.
    items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(impl.tlsCert.c_str())});
    items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(impl.tlsKey.c_str())});
  }
  items.push_back({MHD_OPTION_END, 0, nullptr});
  impl.daemon =
      MHD_start_daemon(flags, 0, nullptr, nullptr, &OnRequest, &impl, MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
  if (!impl.daemon) {
    // The daemon did not start, so the listening socket is still open here and is closed.
    close(fd);
    *error = tls ? "cannot start the HTTPS server (is the certificate and its key valid PEM?)"
                 : "cannot start the server on " + options.address;
    return nullptr;
  }
  // The watcher starts only once the daemon runs. ~Front checks joinable, so a Front dropped on an
  // earlier failure needs no join.
  impl.watcher = std::thread(Watch, std::ref(impl));
  return f;
}

namespace {

// ---- 3. Sign-in and sign-out -----------------------------------------------------------------

struct Request {
  std::string body;
  // Set once received passes limit; the route then answers 413 instead of using the body.
  bool tooLarge = false;
  size_t limit = 0;
  size_t received = 0;  // body bytes read, kept or not
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One field of an application/x-www-form-urlencoded body.
std::string FormValue(const std::string& body, const std::string& name) {
  // Fields are split at '&', and the first whose name matches exactly wins; an absent field gives
  // an empty string. Example: in "name=a%40b&x=1", "name" gives "a@b".
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t end = body.find('&', pos);
    if (end == std::string::npos) end = body.size();
    const std::string part = body.substr(pos, end - pos);
    const size_t eq = part.find('=');
    if (eq != std::string::npos && part.compare(0, eq, name) == 0 && eq == name.size()) {
      std::string out;
      for (size_t i = eq + 1; i < part.size(); ++i) {
        // '+' stands for a space; a '%' without two hex digits after it is kept as it is.
        if (part[i] == '+') {
          out += ' ';
        } else if (part[i] == '%' && i + 2 < part.size() + 0 && HexValue(part[i + 1]) >= 0 &&
                   HexValue(part[i + 2]) >= 0) {
          out += static_cast<char>(HexValue(part[i + 1]) * 16 + HexValue(part[i + 2]));
          i += 2;
        } else {
          out += part[i];
        }
      }
      return out;
    }
    pos = end + 1;
  }
  return {};
}

MHD_Result ShowSignIn(Impl& impl, MHD_Connection* c, int status, const std::string& message) {
  // Each form shown gets a fresh random token, placed both in the page and in the sign-in cookie.
  // SignIn accepts a post only when the two agree.
  const std::string token = RandomHex(16);
  Reply r;
  r.status = status;
  r.body = SignInPage(impl.options.title, token, message);
  r.headers.emplace_back("Set-Cookie", CookieHeader(impl, kSignInCookie, token));
  return Send(c, r);
}

MHD_Result SignIn(Impl& impl, MHD_Connection* c, const Request& req) {
  const std::string formToken = FormValue(req.body, "csrf");
  // Origin and token are checked before the name and password are read, so a post from another
  // site reaches neither the limiter nor the password check.
  if (!SameOrigin(impl, c) || !SameSecret(formToken, CookieOf(c, kSignInCookie)))
    return ShowSignIn(impl, c, 403, "The sign-in form had expired. Please sign in again.");
  const std::string name = FormValue(req.body, "name");
  const std::string password = FormValue(req.body, "password");
  std::string account = name;
  // Lowered byte by byte as NormalAccountName does, so the limiter and the sessions count one
  // person whatever case is typed.
  for (char& ch : account) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::string address = ClientAddress(impl, c);
  auto wait = impl.limiter.WaitBefore(address, account, Clock::now());
  if (wait > Clock::duration::zero()) {
    // One second is added so the wait never shows as 0: a 2.4 s wait reads as 3 seconds.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count() + 1;
    impl.Log() << "varo serve: sign-in from " << address << " held back (" << seconds << " s)" << std::endl;
    return ShowSignIn(impl, c, 429,
                      "Too many failed sign-ins. Wait " + std::to_string(seconds) + " seconds and try again.");
  }
  // An empty name, or one over 64 bytes, or a password over 1024 bytes, fails without calling
  // authenticate and counts as a failure like a wrong password.
  const bool ok = !name.empty() && name.size() <= 64 && password.size() <= 1024 && impl.authenticate(name, password);
  if (!ok) {
    impl.limiter.Failed(address, account, Clock::now());
    impl.Log() << "varo serve: failed sign-in from " << address << std::endl;
    return ShowSignIn(impl, c, 401, "The name or the password is wrong.");
  }
  impl.limiter.Succeeded(account);
  std::string cookie;
  std::shared_ptr<Session> session;
  // Each result other than kOk ends with a notice page and sets no session cookie.
  switch (impl.sessions.Open(account, password, &cookie, &session)) {
    case SessionTable::Opened::kOk: break;
    case SessionTable::Opened::kServerFull:
      return Notice(c, 503, "The server is full",
                    "All " + std::to_string(impl.sessions.Config().maxSessions) +
                        " sessions this server holds are in use. Please try again later.",
                    "Try again");
    case SessionTable::Opened::kPersonFull:
      return Notice(c, 503, "Too many sessions",
                    "You already have " + std::to_string(impl.sessions.Config().maxPerPerson) +
                        " sessions open, the most one person may have. Sign out of one of them (or close it "
                        "and wait until it ends) and try again.",
                    "Try again");
    case SessionTable::Opened::kFailed:
      return Notice(c, 500, "The session could not start", "The program did not start. Please try again later.",
                    "Try again");
  }
  // The same redirect sets the session cookie and removes the sign-in cookie.
  return Redirect(c, "/",
                  {{"Set-Cookie", CookieHeader(impl, impl.cookieName, cookie)},
                   {"Set-Cookie", CookieHeader(impl, kSignInCookie, "", true)}});
}

// ---- 4. Forwarding ---------------------------------------------------------------------------

// What travels back from the display: its type and its own security headers, nothing else (no
// cookie, no framing of the connection).
bool KeepHeader(const std::string& lowerName) {
  // Every other header from the session is dropped, so it cannot set cookies or connection framing
  // on the front's replies.
  for (const char* keep : {"content-type", "cache-control", "content-security-policy", "x-content-type-options",
                           "referrer-policy", "x-frame-options", "x-accel-buffering"})
    if (lowerName == keep) return true;
  return false;
}

// The page gets the session's CSRF token and the front's script before its own.
std::string AddToPage(const std::string& page, const std::string& csrf) {
  const std::string added = "\n<meta name=\"varo-csrf\" content=\"" + csrf + "\">\n<script src=\"/serve.js\"></script>";
  const size_t head = page.find("<head>");
  // A page without "<head>" is passed on unchanged; otherwise the tags go right after the first
  // one, 6 characters in.
  if (head == std::string::npos) return page;
  std::string out = page;
  out.insert(head + 6, added);
  return out;
}

struct StreamContext {
  std::unique_ptr<Upstream> upstream;
  Impl* impl;
};

ssize_t ReadStream(void* cls, uint64_t, char* buf, size_t max) {
  auto* ctx = static_cast<StreamContext*>(cls);
  // The read is handed the front's stopping flag, which ~Front sets when the server shuts down.
  const long n = ctx->upstream->Read(buf, max, &ctx->impl->stopping);
  if (n > 0) return n;
  // A positive count is sent on, 0 ends the stream normally, and a negative value ends it with an
  // error.
  return n == 0 ? MHD_CONTENT_READER_END_OF_STREAM : MHD_CONTENT_READER_END_WITH_ERROR;
}

// Called by the library when the streaming response is freed, and by Forward when the response
// could not be made; the upstream is destroyed with the context.
void FreeStream(void* cls) { delete static_cast<StreamContext*>(cls); }

// The ended notice on the page's stream: the display's own `ended` event.
MHD_Result EndedStream(MHD_Connection* c) {
  Reply r;
  r.type = "text/event-stream";
  r.pagePolicy = false;
  r.body = "event: ended\ndata: {}\n\n";
  return Send(c, r);
}

MHD_Result Forward(Impl& impl, MHD_Connection* c, Session& s, const std::string& method, const std::string& path,
                   const Request& req) {
  UpstreamRequest up;
  up.method = method;
  up.target = path;
  up.token = s.token;
  if (method == "POST") {
    up.hasBody = true;
    up.body = req.body;
    up.contentType = Value(c, MHD_HEADER_KIND, "Content-Type");
  }
  const bool stream = path == "/events";
  auto upstream = std::make_unique<Upstream>();
  // Only non-stream requests pass s.connections, so the long-lived /events stream is not counted
  // there.
  if (!upstream->Open(s.socketPath, up, kUpstreamTimeout, stream ? nullptr : &s.connections)) {
    // After a failed open the table is tidied at once, so a session that has just ended answers
    // 410, or the ended event on /events, rather than 502.
    impl.sessions.Housekeep(Clock::now());  // a process that has just died is noticed now
    if (s.ended) return path == "/events" ? EndedStream(c) : Error(c, 410, "this session has ended");
    return Error(c, 502, "the session does not answer");
  }
  MHD_Response* res = nullptr;
  std::string body;
  // Only a 200 on /events is streamed. Any other answer, from /events or elsewhere, is read whole
  // up to kMaxForwardedBody.
  if (stream && upstream->Status() == 200) {
    auto* ctx = new StreamContext{std::move(upstream), &impl};
    res = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 16 * 1024, ReadStream, ctx, FreeStream);
    if (!res) {
      FreeStream(ctx);
      return MHD_NO;
    }
    for (const auto& [name, value] : ctx->upstream->Headers())
      if (KeepHeader(name)) MHD_add_response_header(res, name.c_str(), value.c_str());
  } else {
    if (!upstream->ReadAll(&body, kMaxForwardedBody, kUpstreamTimeout))
      return Error(c, 502, "the session does not answer");
    const bool page = (path == "/" || path == "/index.html") && upstream->Status() == 200;
    if (page) body = AddToPage(body, s.csrf);
    res = MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
    if (!res) return MHD_NO;
    for (const auto& [name, value] : upstream->Headers())
      if (KeepHeader(name)) MHD_add_response_header(res, name.c_str(), value.c_str());
  }
  // In the stream branch upstream was moved into the context and is null, so 200 is sent, the
  // status it had. Otherwise the session's status is passed on.
  MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(upstream ? upstream->Status() : 200), res);
  MHD_destroy_response(res);
  return ok;
}

// ---- 5. Routes -------------------------------------------------------------------------------

MHD_Result Route(Impl& impl, MHD_Connection* c, const std::string& method, const std::string& path, Request& req) {
  // HEAD is routed like GET.
  const bool get = method == "GET" || method == "HEAD";
  if (path == "/signin") {
    if (get) return ShowSignIn(impl, c, 200, "");
    if (method == "POST") {
      if (req.tooLarge) return Error(c, 413, "the form is too large");
      return SignIn(impl, c, req);
    }
    return Error(c, 405, "method not allowed");
  }
  // Served without a session, so the page can load it; it gets no page policy because it is not
  // HTML.
  if (path == "/serve.js" && get) {
    Reply r;
    r.body = kServeScript;
    r.type = "text/javascript; charset=utf-8";
    r.pagePolicy = false;
    return Send(c, r);
  }
  // The session is found only through its cookie; the sign-in routes and the script above need
  // none.
  std::shared_ptr<Session> s = impl.sessions.Find(CookieOf(c, impl.cookieName));
  const bool page = path == "/" || path == "/index.html";
  if (!s) {
    // A page load without a session goes to the sign-in form; every other path gets a 401 error.
    if (page && get) return Redirect(c, "/signin");
    return Error(c, 401, "not signed in");
  }
  if (path == "/signout") {
    if (method != "POST") return Error(c, 405, "method not allowed");
    // The token may come in the X-Varo-CSRF header or, from a plain form, in its csrf field.
    std::string token = Value(c, MHD_HEADER_KIND, "X-Varo-CSRF");
    if (token.empty()) token = FormValue(req.body, "csrf");
    if (!SameOrigin(impl, c) || !SameSecret(token, s->csrf))
      return Error(c, 403, "the request's CSRF token is missing or wrong");
    impl.Log() << "varo serve: " << s->person << " signed out" << std::endl;
    impl.sessions.End(s, "signed out");
    return Redirect(c, "/signin", {{"Set-Cookie", CookieHeader(impl, impl.cookieName, "", true)}});
  }
  // An ended session still answers: a page load explains why, /events gets the ended event, and
  // anything else gets 410.
  if (s->ended) {
    if (page && get) {
      const std::string why = s->why == "idle"         ? "It was idle too long and was closed."
                              : s->why == "signed out" ? "You signed out."
                                                       : "Its program has ended.";
      return Notice(c, 200, "This session has ended", why, "Sign in again");
    }
    if (path == "/events" && method == "GET") return EndedStream(c);
    return Error(c, 410, "this session has ended");
  }
  if (method == "POST") {
    // Only /input accepts POST, and only from the same origin, with the session's token in
    // X-Varo-CSRF and a body within kMaxInputBytes.
    if (path != "/input") return Error(c, 405, "method not allowed");
    if (!SameOrigin(impl, c)) return Error(c, 403, "requests from other sites are refused");
    if (!SameSecret(Value(c, MHD_HEADER_KIND, "X-Varo-CSRF"), s->csrf))
      return Error(c, 403, "the request's CSRF token is missing or wrong");
    if (req.tooLarge) return Error(c, 413, "the body is too large");
    SessionTable::Touch(*s);
    return Forward(impl, c, *s, method, path, req);
  }
  if (!get) return Error(c, 405, "method not allowed");
  // /events and /state do not call Touch; every other GET does.
  if (path != "/events" && path != "/state") SessionTable::Touch(*s);
  return Forward(impl, c, *s, method, path, req);
}

MHD_Result OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char*, const char* upload,
                     size_t* uploadSize, void** state) {
  auto& impl = *static_cast<Impl*>(cls);
  const std::string verb = method ? method : "";
  const std::string path = url ? url : "";
  auto* req = static_cast<Request*>(*state);
  // The first call for a request has no state yet: the headers are checked and the Request is
  // made, and no body has been read so far.
  if (!req) {
    req = new Request();
    req->limit = path == "/input" ? kMaxInputBytes : kMaxFormBytes;
    *state = req;
    if (MHD_get_connection_values(c, MHD_HEADER_KIND, nullptr, nullptr) > 100)
      return Error(c, 431, "too many header lines");
    if (impl.checkHost) {
      web::RequestFacts facts;
      const std::string host = Value(c, MHD_HEADER_KIND, "Host");
      facts.host = host;
      facts.headerToken = impl.hosts.token;
      if (web::CheckRequest(impl.hosts, facts) == web::Verdict::kBadHost)
        return Error(c, 403, "the request's Host does not name this server");
    }
    // A body declared past the limit is refused before any of it is read.
    const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Length");
    // An unparsable Content-Length reads as 0 here and passes, but the byte count below still
    // applies.
    if (length && std::strtoull(length, nullptr, 10) > req->limit) return Error(c, 413, "the body is too large");
    return MHD_YES;
  }
  if (*uploadSize > 0) {
    // Counted as read, kept only up to the limit: a body without end (chunked) closes the
    // connection once it has sent a few times the limit.
    req->received += *uploadSize;
    // Example with the 8 KiB limit: a 20 KiB body sets tooLarge and keeps only the chunks that fit
    // before the limit was crossed. Past 32 KiB the connection closes.
    if (req->received > req->limit) {
      req->tooLarge = true;
      if (req->received > 4 * req->limit) return MHD_NO;  // closes the connection
    } else {
      req->body.append(upload, *uploadSize);
    }
    *uploadSize = 0;
    return MHD_YES;
  }
  // A later call with no upload data means the body is complete, so the request's deadline ends
  // here.
  RequestArrived(impl, c);
  return Route(impl, c, verb, path, *req);
}

void OnDone(void* cls, MHD_Connection* c, void** state, MHD_RequestTerminationCode) {
  // Runs once each request ends, whether it was answered or not; the next request's deadline
  // starts here.
  delete static_cast<Request*>(*state);
  *state = nullptr;
  AwaitNextRequest(*static_cast<Impl*>(cls), c);
}

}  // namespace
}  // namespace varo::serve
