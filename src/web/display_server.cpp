// The display's HTTP server (GNU libmicrohttpd, two event-loop threads): routes, the request
// guard, the event streams and the input endpoint.
//
//   1. embedded files and replies   2. listening   3. start and stop   4. connection hooks
//   5. requests: guard and routes   6. the input endpoint   7. the help folder
//
// Bounds (what a peer costs before it has shown the token): the request head must fit in
// kMaxHeadBytes (longer lines or more lines are answered 431 and the connection closed) and
// hold at most kMaxHeaderCount headers; it must arrive within DisplayOptions::headDeadline;
// at most maxPendingConnections connections wait for their head, more are refused at once;
// bodies are counted as they arrive (chunked or not) and a body past kMaxBodyBytes closes the
// connection. Streams hold no thread: see connection_watch.h.
#include "web/display_server.h"

#include <fcntl.h>
#include <microhttpd.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <map>
#include <filesystem>
#include <chrono>
#include <iostream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "web/connection_watch.h"
#include "web/embedded_files.h"
#include "web/request_guard.h"
#include "win/message_queue.h"
#include "win/observe.h"

namespace web {

// ---- 1. Embedded files and replies -----------------------------------------------------------

const EmbeddedFile* FindEmbeddedFile(const std::string& path) {
  std::string p = path == "/" ? "/index.html" : path;
  for (const EmbeddedFile& f : EmbeddedFiles())
    if (p == f.path) return &f;
  return nullptr;
}

struct DisplayServer::Impl {
  Impl(StateHub& hub, WatchLimits limits) : hub(hub), watch(hub, limits) {}
  StateHub& hub;
  ConnectionWatch watch;
  MHD_Daemon* daemon = nullptr;
  GuardConfig guard;
  LaunchCode launch;
  std::mutex postMutex;  // one batch of input enters the queue whole
  std::mutex helpMutex;
  std::string helpFolder;  // empty: no help
  struct Offer {
    std::string path;
    std::chrono::steady_clock::time_point until;
  };
  std::mutex offerMutex;
  std::map<std::string, Offer> offers;  // one-time links: id -> file
};

namespace {

constexpr const char* kPageSecurity =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self' data:; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// One request's state between the library's calls (its body as it arrives).
// The route is chosen (and refusals sent) as soon as the head is there; the answer goes out when
// the request is complete, since answering earlier makes the library close the connection.
struct Request {
  enum class Route { kFile, kState, kEvents, kInput, kHelp, kOffer } route = Route::kFile;
  const EmbeddedFile* file = nullptr;
  bool setCookie = false;  // the page opened with the matching token
  bool tooLarge = false;   // POST /input declared past the limit: read, dropped, answered 413
  std::string body;        // POST /input
  std::string helpName;    // GET /help/NAME
  std::string offerId;     // GET /file/ID/NAME
};

// A body declared larger than kMaxBodyBytes but at most this is read and dropped so that the
// client sees the 413 (a client that is still sending when the connection closes often loses the
// answer); anything larger is answered at once and the connection closed.
constexpr size_t kMaxDroppedBodyBytes = 4 * kMaxBodyBytes;

struct Reply {
  int status = 200;
  std::string body;
  const char* type = "application/json";
  const void* staticData = nullptr;  // an embedded file, sent without a copy
  size_t staticSize = 0;
  std::vector<std::pair<std::string, std::string>> headers;
};

MHD_Result Send(MHD_Connection* c, const Reply& r) {
  MHD_Response* res =
      r.staticData
          ? MHD_create_response_from_buffer(r.staticSize, const_cast<void*>(r.staticData), MHD_RESPMEM_PERSISTENT)
          : MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
  if (!res) return MHD_NO;
  MHD_add_response_header(res, "Content-Type", r.type);
  MHD_add_response_header(res, "Cache-Control", "no-store");
  MHD_add_response_header(res, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(res, "Referrer-Policy", "no-referrer");
  MHD_add_response_header(res, "X-Frame-Options", "DENY");
  for (const auto& [name, value] : r.headers) MHD_add_response_header(res, name.c_str(), value.c_str());
  MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(r.status), res);
  MHD_destroy_response(res);
  return ok;
}

// A refusal closes the connection: a peer that was turned away keeps nothing open.
MHD_Result Refuse(MHD_Connection* c, int status, const std::string& why) {
  Reply r;
  r.status = status;
  r.headers.emplace_back("Connection", "close");
  r.body = nlohmann::json{{"error", why}}.dump();
  return Send(c, r);
}

std::optional<std::string_view> Value(MHD_Connection* c, MHD_ValueKind kind, const char* name) {
  const char* v = MHD_lookup_connection_value(c, kind, name);
  if (!v) return std::nullopt;
  return std::string_view(v);
}

// ---- 2. Listening ----------------------------------------------------------------------------

// A listening socket on address:port (port 0: any free one); -1 and *error when it cannot be had.
int Listen(const std::string& address, int port, int* boundPort, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    *error = "cannot listen on " + address + ":" + service + ": unknown address";
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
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
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  *boundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                 : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return fd;
}

// A listening Unix socket at `path`, owner-only, in a folder that is this user's own and closed to
// everyone else (so no other local user can reach it or put something in its place); an existing
// file there is never replaced. -1 and *error when it cannot be had.
int ListenUnix(const std::string& path, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    *error = "the display socket's path is empty or too long: " + path;
    return -1;
  }
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    *error = "the display socket's folder " + folder + " must be a folder of this user that nobody else may use";
    return -1;
  }
  path.copy(address.sun_path, path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    *error = "cannot listen on " + path + (errno == EADDRINUSE ? ": the file exists" : "");
    if (fd >= 0) close(fd);
    return -1;
  }
  if (chmod(path.c_str(), 0600) != 0 || listen(fd, 128) != 0) {
    *error = "cannot listen on " + path;
    close(fd);
    unlink(path.c_str());
    return -1;
  }
  return fd;
}

MHD_Result OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char*, const char* upload,
                     size_t* uploadSize, void** requestState);
void OnConnection(void* cls, MHD_Connection* c, void** socketState, MHD_ConnectionNotificationCode event);
void OnRequestDone(void* cls, MHD_Connection* c, void** requestState, MHD_RequestTerminationCode);
MHD_Result OnAccept(void* cls, const sockaddr*, socklen_t);
bool IsHelpFileName(std::string_view name);
std::string UrlName(const std::string& name);

}  // namespace

// ---- 3. Start and stop -----------------------------------------------------------------------

DisplayServer::~DisplayServer() {
  if (observing_) win::SetBatchObserver(nullptr);
  hub_.Close();
  if (impl_) {
    impl_->watch.Stop();                                // streams end, nothing stays suspended, nothing new is accepted
    if (impl_->daemon) MHD_stop_daemon(impl_->daemon);  // closes every connection at once
  }
  if (!socketPath_.empty()) unlink(socketPath_.c_str());
}

std::string DisplayServer::Url() const {
  if (!socketPath_.empty()) return "unix:" + socketPath_;
  bool v6 = address_.find(':') != std::string::npos;
  std::string host = address_ == "0.0.0.0" ? "127.0.0.1"
                     : address_ == "::"    ? "[::1]"
                     : v6                  ? "[" + address_ + "]"
                                           : address_;
  return "http://" + host + ":" + std::to_string(port_) + "/?token=" + token_;
}

std::string DisplayServer::LaunchUrl() {
  std::string url = Url();
  std::string code = impl_->launch.Issue(LaunchCode::Clock::now(), kLaunchCodeLifetime);
  return url.substr(0, url.find("?token=")) + "?code=" + code;
}

void DisplayServer::PublishNow() { hub_.Publish(win::TakeSnapshot()); }

void DisplayServer::SetHelpFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(impl_->helpMutex);
  impl_->helpFolder = folder;
}

void DisplayServer::OpenInNewTab(const std::string& path) {
  hub_.OpenInNewTab(path);
  PublishNow();
}

bool DisplayServer::OfferFile(const std::string& absolutePath) {
  if (!impl_ || impl_->watch.Streams() == 0) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file = fs::weakly_canonical(absolutePath, ec);
  if (ec || !fs::is_regular_file(file, ec)) return false;
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(impl_->helpMutex);
    folder = impl_->helpFolder;
  }
  if (!folder.empty()) {  // a page of the help folder opens as the help page it is
    fs::path help = fs::weakly_canonical(folder, ec);
    std::string name = file.filename().string();
    if (!ec && file.parent_path() == help && IsHelpFileName(name)) {
      OpenInNewTab("/help/" + name);
      return true;
    }
  }
  std::string id = MakeToken();
  {
    std::lock_guard<std::mutex> lock(impl_->offerMutex);
    auto now = std::chrono::steady_clock::now();
    std::erase_if(impl_->offers, [&](const auto& o) { return o.second.until < now; });
    impl_->offers[id] = {file.string(), now + kOfferLifetime};
  }
  OpenInNewTab("/file/" + id + "/" + UrlName(file.filename().string()));
  return true;
}

std::unique_ptr<DisplayServer> StartDisplay(const DisplayOptions& options, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  std::unique_ptr<DisplayServer> d(new DisplayServer());
  d->address_ = options.address.empty() ? "127.0.0.1" : options.address;
  d->token_ = options.token.empty() ? MakeToken() : options.token;
  if (options.port < 0 || options.port > 65535) {
    *error = "the port must be between 0 and 65535";
    return nullptr;
  }
  const bool onSocket = !options.socketPath.empty();
  if (onSocket && options.token.empty()) {
    *error = "a display on a Unix socket needs the token of the one who forwards to it";
    return nullptr;
  }
  bool remote = !onSocket && !IsLoopbackAddress(d->address_);
  if (remote && !options.allowRemote) {
    *error = d->address_ +
             " is not a loopback address: the display would be open to the network "
             "(use --allow-remote to allow it)";
    return nullptr;
  }
  WatchLimits limits;
  limits.headDeadline = options.headDeadline;
  limits.maxPending = static_cast<size_t>(std::max(1, options.maxPendingConnections));
  limits.maxStreams = static_cast<size_t>(std::max(1, options.maxStreams));
  d->impl_ = std::make_unique<DisplayServer::Impl>(d->hub_, limits);
  DisplayServer::Impl& impl = *d->impl_;

  int port = 0;
  int fd = onSocket ? ListenUnix(options.socketPath, error) : Listen(d->address_, options.port, &port, error);
  if (fd < 0) return nullptr;
  d->port_ = port;
  if (onSocket) {
    d->socketPath_ = options.socketPath;
    // Whoever reaches the socket came through its owner-only folder; the Host is a fixed name.
    impl.guard.token = d->token_;
    impl.guard.allowedHosts = {"localhost"};
  } else {
    impl.guard = MakeGuardConfig(d->address_, port, d->token_);
  }
  // Every stream may be open, every pending head may wait, and requests of the page in between.
  unsigned connections = static_cast<unsigned>(limits.maxStreams + limits.maxPending + 32);
  impl.daemon = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, OnAccept, &impl, OnRequest, &impl,
      MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(fd), MHD_OPTION_CONNECTION_LIMIT, connections,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(kMaxHeadBytes), MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(kIdleTimeoutSeconds), MHD_OPTION_NOTIFY_CONNECTION, OnConnection, &impl,
      MHD_OPTION_NOTIFY_COMPLETED, OnRequestDone, &impl, MHD_OPTION_THREAD_POOL_SIZE, 2u, MHD_OPTION_END);
  if (!impl.daemon) {
    close(fd);
    *error = onSocket ? "cannot start the display's server on " + options.socketPath
                      : "cannot start the display's server on " + d->address_ + ":" + std::to_string(port);
    return nullptr;  // the destructor removes the socket's file
  }
  impl.watch.Start();

  DisplayServer* self = d.get();
  win::AttachUiThread();
  d->observing_ = true;
  win::SetBatchObserver([self] {
    self->PublishNow();
    // An input reply waits for the next batch: run it now rather than after the idle wait.
    if (self->hub_.WantsAnotherBatch()) win::PostMessageA(0, win::WM_NULL, 0, 0);
  });
  d->PublishNow();

  std::ostream& out = options.announce ? *options.announce : std::cout;
  out << "VARO display: " << d->Url() << std::endl;
  if (remote) {
    std::ostream& warn = options.warnings ? *options.warnings : std::cerr;
    warn << "VARO display: warning: listening on " << d->address_
         << ", reachable from the network; the display is plain HTTP, so its token and everything it "
            "shows travel unencrypted"
         << std::endl;
  }
  // Without a desktop browser the address printed above is the way in.
  if (options.openBrowser && !onSocket) (void)OpenInBrowser(d->LaunchUrl());
  return d;
}

namespace {

// ---- 4. Connection hooks ---------------------------------------------------------------------

// The local address a connection reached, as an IP literal ("" when unknown); an IPv4 client of an
// IPv6 socket is given as IPv4.
std::string LocalAddressOf(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (!info) return {};
  sockaddr_storage local{};
  socklen_t len = sizeof local;
  if (getsockname(info->connect_fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) return {};
  char text[INET6_ADDRSTRLEN] = "";
  if (local.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&local)->sin_addr, text, sizeof text);
  } else if (local.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&local)->sin6_addr, text, sizeof text);
  }
  std::string out = text;
  if (out.rfind("::ffff:", 0) == 0 && out.find('.') != std::string::npos) out = out.substr(7);
  return out;
}

MHD_Result OnAccept(void* cls, const sockaddr*, socklen_t) {
  return static_cast<DisplayServer::Impl*>(cls)->watch.MayAccept() ? MHD_YES : MHD_NO;
}

void OnConnection(void* cls, MHD_Connection* c, void**, MHD_ConnectionNotificationCode event) {
  auto* impl = static_cast<DisplayServer::Impl*>(cls);
  if (event == MHD_CONNECTION_NOTIFY_STARTED) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
    impl->watch.Opened(c, info ? info->connect_fd : -1);
  } else {
    impl->watch.Closed(c);
  }
}

void OnRequestDone(void* cls, MHD_Connection* c, void** requestState, MHD_RequestTerminationCode) {
  delete static_cast<Request*>(*requestState);
  *requestState = nullptr;
  static_cast<DisplayServer::Impl*>(cls)->watch.RequestDone(c);
}

ssize_t ReadStream(void* cls, std::uint64_t, char* buf, size_t max);
void FreeStream(void* cls);
MHD_Result HandleInput(DisplayServer::Impl& impl, MHD_Connection* c, Request& r);
MHD_Result AnswerHelp(DisplayServer::Impl& impl, MHD_Connection* c, const std::string& name);
MHD_Result AnswerOffer(DisplayServer::Impl& impl, MHD_Connection* c, const std::string& id);

// ---- 5. Requests: guard and routes -----------------------------------------------------------

struct StreamContext {
  DisplayServer::Impl* impl;
  ConnectionWatch::Stream* stream;
};

std::string TokenCookie(const DisplayServer::Impl& impl) {
  return TokenCookieName(impl.guard.port) + "=" + impl.guard.token + "; Path=/; HttpOnly; SameSite=Strict";
}

MHD_Result Answer(DisplayServer::Impl& impl, MHD_Connection* c, Request& r);

MHD_Result OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char*, const char* upload,
                     size_t* uploadSize, void** requestState) {
  auto& impl = *static_cast<DisplayServer::Impl*>(cls);
  if (auto* r = static_cast<Request*>(*requestState)) {
    if (*uploadSize == 0) return Answer(impl, c, *r);
    // Only POST /input has a body, counted as it arrives: chunked bodies meet the same limit.
    if (r->route != Request::Route::kInput) return MHD_NO;
    if (!r->tooLarge) {
      if (r->body.size() + *uploadSize > kMaxBodyBytes) return MHD_NO;  // closes the connection
      r->body.append(upload, *uploadSize);
    }
    *uploadSize = 0;
    return MHD_YES;
  }
  impl.watch.HeadArrived(c);
  auto* r = new Request();
  *requestState = r;

  if (MHD_get_connection_values(c, MHD_HEADER_KIND, nullptr, nullptr) > kMaxHeaderCount)
    return Refuse(c, MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE, "too many header lines");
  RequestFacts facts;
  facts.host = Value(c, MHD_HEADER_KIND, "Host").value_or("");
  facts.origin = Value(c, MHD_HEADER_KIND, "Origin");
  facts.queryToken = Value(c, MHD_GET_ARGUMENT_KIND, "token");
  facts.headerToken = Value(c, MHD_HEADER_KIND, "X-Varo-Token");
  facts.cookieHeader = Value(c, MHD_HEADER_KIND, "Cookie").value_or("");
  const std::string local = impl.guard.anyAddress ? LocalAddressOf(c) : std::string();
  facts.localAddress = local;
  Verdict v = CheckRequest(impl.guard, facts);

  std::string path = url ? url : "";
  std::string_view verb = method ? method : "";
  bool get = verb == "GET" || verb == "HEAD";
  r->file = get ? FindEmbeddedFile(path) : nullptr;
  bool page = r->file && std::string_view(r->file->path) == "/index.html";

  // A browser started by the program comes with the one-time launch code instead of the token:
  // it gets the cookie and is sent on to the page (which then has no secret in its address).
  auto code = Value(c, MHD_GET_ARGUMENT_KIND, "code");
  if (v == Verdict::kNoToken && page && code) {
    if (!impl.launch.Redeem(*code, LaunchCode::Clock::now()))
      return Refuse(c, 401, "this launch link has been used or has expired; open the URL the program printed");
    Reply redirect;
    redirect.status = 303;
    redirect.headers = {{"Location", "/"}, {"Set-Cookie", TokenCookie(impl)}, {"Connection", "close"}};
    return Send(c, redirect);
  }
  if (v != Verdict::kAllowed) return Refuse(c, v == Verdict::kNoToken ? 401 : 403, VerdictText(v));

  if (r->file) {
    // Only a matching query token sets the cookie (never text from the request).
    r->setCookie = page && facts.queryToken && TokenEquals(*facts.queryToken, impl.guard.token);
    return MHD_YES;
  }
  if (path == "/state" && get) {
    r->route = Request::Route::kState;
    return MHD_YES;
  }
  if (path == "/events" && verb == "GET") {
    r->route = Request::Route::kEvents;
    return MHD_YES;
  }
  if (path.starts_with("/file/") && get) {
    r->offerId = path.substr(6, path.find('/', 6) == std::string::npos ? std::string::npos : path.find('/', 6) - 6);
    r->route = Request::Route::kOffer;
    return MHD_YES;
  }
  if (path.starts_with("/help/") && get) {
    r->helpName = path.substr(6);
    if (!IsHelpFileName(r->helpName)) return Refuse(c, 404, "not found");
    r->route = Request::Route::kHelp;
    return MHD_YES;
  }
  if (path == "/input" && verb == "POST") {
    if (!IsJsonContentType(Value(c, MHD_HEADER_KIND, "Content-Type").value_or("")))
      return Refuse(c, 415, "input must be application/json");
    if (auto length = Value(c, MHD_HEADER_KIND, "Content-Length")) {
      size_t n = 0;
      for (char ch : *length)
        n = ch >= '0' && ch <= '9' && n <= kMaxDroppedBodyBytes ? n * 10 + static_cast<size_t>(ch - '0')
                                                                : kMaxDroppedBodyBytes + 1;
      if (n > kMaxDroppedBodyBytes) return Refuse(c, 413, "the body is too large");
      r->tooLarge = n > kMaxBodyBytes;
    }
    r->route = Request::Route::kInput;
    return MHD_YES;  // the body follows
  }
  if (path == "/input" || path == "/state" || path == "/events" || FindEmbeddedFile(path))
    return Refuse(c, 405, "method not allowed");
  return Refuse(c, 404, "not found");
}

MHD_Result Answer(DisplayServer::Impl& impl, MHD_Connection* c, Request& r) {
  switch (r.route) {
    case Request::Route::kFile: {
      Reply reply;
      reply.staticData = r.file->data;
      reply.staticSize = r.file->size;
      reply.type = r.file->contentType;
      if (std::string_view(r.file->path) == "/index.html") {
        reply.headers.emplace_back("Content-Security-Policy", kPageSecurity);
        // The page's own requests (scripts, the stream, input) carry the token as a cookie; the
        // page then takes the token out of the address bar.
        if (r.setCookie) reply.headers.emplace_back("Set-Cookie", TokenCookie(impl));
      }
      return Send(c, reply);
    }
    case Request::Route::kState: {
      Reply reply;
      reply.body = impl.hub.Full();
      return Send(c, reply);
    }
    case Request::Route::kEvents: {
      ConnectionWatch::Stream* stream = impl.watch.OpenStream(c);
      if (!stream) return Refuse(c, 503, "too many open displays");
      auto* ctx = new StreamContext{&impl, stream};
      MHD_Response* res = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 16 * 1024, ReadStream, ctx, FreeStream);
      if (!res) {
        FreeStream(ctx);
        return MHD_NO;
      }
      MHD_add_response_header(res, "Content-Type", "text/event-stream");
      MHD_add_response_header(res, "Cache-Control", "no-store");
      MHD_add_response_header(res, "X-Content-Type-Options", "nosniff");
      MHD_add_response_header(res, "X-Accel-Buffering", "no");
      MHD_Result ok = MHD_queue_response(c, 200, res);
      MHD_destroy_response(res);
      return ok;
    }
    case Request::Route::kHelp: return AnswerHelp(impl, c, r.helpName);
    case Request::Route::kOffer: return AnswerOffer(impl, c, r.offerId);
    case Request::Route::kInput:
      if (r.tooLarge) return Refuse(c, 413, "the body is too large");
      return HandleInput(impl, c, r);
  }
  return MHD_NO;
}

ssize_t ReadStream(void* cls, std::uint64_t, char* buf, size_t max) {
  auto* ctx = static_cast<StreamContext*>(cls);
  return ctx->impl->watch.Read(ctx->stream, buf, max);
}

void FreeStream(void* cls) {
  auto* ctx = static_cast<StreamContext*>(cls);
  ctx->impl->watch.CloseStream(ctx->stream);
  delete ctx;
}

// ---- 6. The input endpoint -------------------------------------------------------------------

MHD_Result HandleInput(DisplayServer::Impl& impl, MHD_Connection* c, Request& r) {
  DecodeResult decoded = DecodeInput(r.body, *impl.hub.Index());
  if (!decoded.ok) return Refuse(c, 400, decoded.error);
  std::uint64_t ack;
  {
    std::lock_guard<std::mutex> lock(impl.postMutex);
    PostInput(decoded.events);
    ack = impl.hub.AckBatchForInputPostedNow();
  }
  nlohmann::json out{{"accepted", decoded.events.size()}, {"batch", ack}};
  Reply reply;
  if (!decoded.rejected.empty()) {
    nlohmann::json rejected = nlohmann::json::array();
    for (const auto& [i, why] : decoded.rejected) rejected.push_back({{"index", i}, {"error", why}});
    out["rejected"] = std::move(rejected);
    reply.status = 400;
  }
  reply.body = out.dump();
  return Send(c, reply);
}

// ---- 7. The help folder and offered files ------------------------------------------------------

// Help pages are documents, never programs: no scripts, nothing from elsewhere.
constexpr const char* kHelpSecurity =
    "default-src 'none'; style-src 'self' 'unsafe-inline'; img-src 'self'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

struct HelpType {
  const char* extension;
  const char* contentType;
};
constexpr HelpType kHelpTypes[] = {{".html", "text/html; charset=utf-8"},
                                   {".css", "text/css; charset=utf-8"},
                                   {".png", "image/png"},
                                   {".jpg", "image/jpeg"},
                                   {".gif", "image/gif"}};

const char* HelpContentType(std::string_view name) {
  for (const HelpType& t : kHelpTypes)
    if (name.ends_with(t.extension)) return t.contentType;
  return nullptr;
}

// [A-Za-z0-9_-]+ and one known extension: no '/', no "..", no hidden files.
bool IsHelpFileName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || name.find('.', dot + 1) != std::string_view::npos) return false;
  for (char ch : name.substr(0, dot))
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-'))
      return false;
  return HelpContentType(name) != nullptr;
}

// A topic is <number>.html; a missing one shows the contents.
bool IsTopicName(std::string_view name) {
  if (!name.ends_with(".html") || name.size() == 5) return false;
  for (char ch : name.substr(0, name.size() - 5))
    if (ch < '0' || ch > '9') return false;
  return true;
}

// An offered file's name in its link: letters, digits, '.', '_' and '-'; anything else '_'.
std::string UrlName(const std::string& name) {
  std::string out;
  for (char ch : name)
    out += (std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_') && (ch & 0x80) == 0
               ? ch
               : '_';
  return out.empty() || out[0] == '.' ? "file" + out : out;
}

// How an offered file is shown: documents the browser shows safely in a tab, the rest downloaded.
// Pages and texts are sandboxed (no script of theirs runs in the display's origin).
struct OfferType {
  const char* extension;
  const char* contentType;
  bool inlineShown;
};
constexpr OfferType kOfferTypes[] = {{".pdf", "application/pdf", true},
                                     {".htm", "text/html; charset=utf-8", true},
                                     {".html", "text/html; charset=utf-8", true},
                                     {".txt", "text/plain; charset=utf-8", true},
                                     {".csv", "text/plain; charset=utf-8", true},
                                     {".log", "text/plain; charset=utf-8", true},
                                     {".png", "image/png", true},
                                     {".jpg", "image/jpeg", true}};
constexpr const char* kOfferSecurity = "sandbox; default-src 'none'; style-src 'unsafe-inline'; img-src data:";

MHD_Result AnswerOffer(DisplayServer::Impl& impl, MHD_Connection* c, const std::string& id) {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(impl.offerMutex);
    auto it = impl.offers.find(id);
    if (it == impl.offers.end()) return Refuse(c, 404, "not found");
    bool fresh = it->second.until >= std::chrono::steady_clock::now();
    path = it->second.path;
    impl.offers.erase(it);  // once
    if (!fresh) return Refuse(c, 404, "not found");
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    return Refuse(c, 404, "not found");
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string lower = path;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const OfferType* type = nullptr;
  for (const OfferType& t : kOfferTypes)
    if (lower.ends_with(t.extension)) type = &t;
  MHD_Response* res = MHD_create_response_from_fd(static_cast<std::uint64_t>(st.st_size), fd);  // closes fd
  if (!res) {
    close(fd);
    return MHD_NO;
  }
  std::string name = UrlName(path.substr(path.rfind('/') + 1));
  MHD_add_response_header(res, "Content-Type", type ? type->contentType : "application/octet-stream");
  MHD_add_response_header(
      res, "Content-Disposition",
      ((type && type->inlineShown ? "inline; filename=\"" : "attachment; filename=\"") + name + "\"").c_str());
  MHD_add_response_header(res, "Cache-Control", "no-store");
  MHD_add_response_header(res, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(res, "Referrer-Policy", "no-referrer");
  if (!type || std::string_view(type->contentType) != "application/pdf")
    MHD_add_response_header(res, "Content-Security-Policy", kOfferSecurity);
  MHD_Result ok = MHD_queue_response(c, 200, res);
  MHD_destroy_response(res);
  return ok;
}

enum class HelpRead { kOk, kMissing, kRefused };

// Reads `name` in the folder: never through a symbolic link, only a regular file within the size
// limit.
HelpRead ReadHelpFile(int dir, const std::string& name, std::string* out) {
  int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? HelpRead::kMissing : HelpRead::kRefused;
  struct stat st {};
  HelpRead result = HelpRead::kRefused;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kMaxHelpFileBytes) {
    out->clear();
    char buf[16 * 1024];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 && out->size() + static_cast<size_t>(n) <= kMaxHelpFileBytes)
      out->append(buf, static_cast<size_t>(n));
    if (n == 0) result = HelpRead::kOk;
  }
  close(fd);
  return result;
}

MHD_Result AnswerHelp(DisplayServer::Impl& impl, MHD_Connection* c, const std::string& name) {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(impl.helpMutex);
    folder = impl.helpFolder;
  }
  if (folder.empty()) return Refuse(c, 404, "not found");
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Refuse(c, 404, "not found");
  Reply reply;
  std::string served = name;
  HelpRead got = ReadHelpFile(dir, served, &reply.body);
  if (got == HelpRead::kMissing && IsTopicName(name)) {
    served = "index.html";
    got = ReadHelpFile(dir, served, &reply.body);
  }
  close(dir);
  if (got != HelpRead::kOk) return Refuse(c, 404, "not found");
  reply.type = HelpContentType(served);
  reply.headers.emplace_back("Content-Security-Policy", kHelpSecurity);
  return Send(c, reply);
}

}  // namespace
}  // namespace web
