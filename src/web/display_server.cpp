// The display's HTTP server: routes, the request guard, the event streams and the input endpoint.
//
//   1. embedded files   2. start and stop   3. guard and common headers   4. routes
#include "web/display_server.h"

#include <httplib.h>

#include <atomic>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "web/embedded_files.h"
#include "web/request_guard.h"
#include "win/message_queue.h"
#include "win/observe.h"

namespace web {

// ---- 1. Embedded files -----------------------------------------------------------------------

const EmbeddedFile* FindEmbeddedFile(const std::string& path) {
  std::string p = path == "/" ? "/index.html" : path;
  for (const EmbeddedFile& f : EmbeddedFiles())
    if (p == f.path) return &f;
  return nullptr;
}

// ---- 2. Start and stop -----------------------------------------------------------------------

struct DisplayServer::Impl {
  httplib::Server server;
  std::thread thread;
  GuardConfig guard;
  std::atomic<int> streams{0};
  int maxStreams = 16;
  std::mutex postMutex;  // one batch of input enters the queue whole, even from several tabs
};

namespace {
constexpr auto kKeepAliveInterval = std::chrono::seconds(10);
constexpr const char* kPageSecurity =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self' data:; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

void SetCommonHeaders(httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("X-Frame-Options", "DENY");
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
}

std::optional<std::string_view> Header(const httplib::Request& req, const char* name) {
  auto it = req.headers.find(name);
  if (it == req.headers.end()) return std::nullopt;
  return std::string_view(it->second);
}

void InstallRoutes(DisplayServer::Impl& impl, StateHub& hub);
}  // namespace

DisplayServer::~DisplayServer() {
  win::SetBatchObserver(nullptr);
  hub_.Close();
  if (impl_) {
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
  }
}

std::string DisplayServer::Url() const {
  bool v6 = address_.find(':') != std::string::npos;
  std::string host = address_ == "0.0.0.0" ? "127.0.0.1" : address_ == "::" ? "[::1]" : v6 ? "[" + address_ + "]" : address_;
  return "http://" + host + ":" + std::to_string(port_) + "/?token=" + token_;
}

void DisplayServer::PublishNow() { hub_.Publish(win::TakeSnapshot()); }

std::unique_ptr<DisplayServer> StartDisplay(const DisplayOptions& options, std::string* error) {
  std::unique_ptr<DisplayServer> d(new DisplayServer());
  d->impl_ = std::make_unique<DisplayServer::Impl>();
  DisplayServer::Impl& impl = *d->impl_;
  d->address_ = options.address.empty() ? "127.0.0.1" : options.address;
  d->token_ = options.token.empty() ? MakeToken() : options.token;
  impl.maxStreams = std::max(1, options.maxStreams);
  int threads = impl.maxStreams + 16;  // every stream holds a thread; the rest serve requests
  impl.server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  impl.server.set_tcp_nodelay(true);
  impl.server.set_payload_max_length(kMaxBodyBytes);
  impl.server.set_keep_alive_max_count(10000);
  impl.server.set_keep_alive_timeout(5);
  impl.server.set_read_timeout(5, 0);
  impl.server.set_write_timeout(5, 0);

  int port = options.port;
  if (port < 0 || port > 65535) {
    if (error) *error = "the port must be between 0 and 65535";
    return nullptr;
  }
  bool bound = port == 0 ? (port = impl.server.bind_to_any_port(d->address_)) > 0
                         : impl.server.bind_to_port(d->address_, port);
  if (!bound) {
    if (error) *error = "cannot listen on " + d->address_ + ":" + std::to_string(options.port);
    return nullptr;
  }
  d->port_ = port;
  impl.guard = MakeGuardConfig(d->address_, port, d->token_);
  InstallRoutes(impl, d->hub_);
  impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });

  DisplayServer* self = d.get();
  win::AttachUiThread();
  win::SetBatchObserver([self] {
    self->PublishNow();
    // An input reply waits for the next batch: run it now rather than after the idle wait.
    if (self->hub_.WantsAnotherBatch()) win::PostMessageA(0, win::WM_NULL, 0, 0);
  });
  d->PublishNow();

  std::ostream& out = options.announce ? *options.announce : std::cout;
  out << "VARO display: " << d->Url() << std::endl;
  if (options.openBrowser) OpenInBrowser(d->Url());
  return d;
}

namespace {

// ---- 3 and 4. Guard, headers and routes ------------------------------------------------------

void InstallRoutes(DisplayServer::Impl& impl, StateHub& hub) {
  httplib::Server& s = impl.server;
  DisplayServer::Impl* ip = &impl;

  s.set_pre_routing_handler([ip](const httplib::Request& req, httplib::Response& res) {
    SetCommonHeaders(res);
    RequestFacts facts;
    facts.host = Header(req, "Host").value_or("");
    facts.origin = Header(req, "Origin");
    std::string queryToken = req.get_param_value("token");  // kept alive for the view below
    if (req.has_param("token")) facts.queryToken = queryToken;
    facts.headerToken = Header(req, "X-Varo-Token");
    facts.cookieHeader = Header(req, "Cookie").value_or("");
    Verdict v = CheckRequest(ip->guard, facts);
    if (v == Verdict::kAllowed) return httplib::Server::HandlerResponse::Unhandled;
    Refuse(res, v == Verdict::kNoToken ? 401 : 403, VerdictText(v));
    return httplib::Server::HandlerResponse::Handled;
  });

  s.Get(R"(/|/[A-Za-z0-9_\-]+\.(html|js|css|svg))", [ip](const httplib::Request& req, httplib::Response& res) {
    const EmbeddedFile* f = FindEmbeddedFile(req.path);
    if (!f) return Refuse(res, 404, "not found");
    res.set_content(reinterpret_cast<const char*>(f->data), f->size, f->contentType);
    if (std::string_view(f->path) == "/index.html") {
      res.set_header("Content-Security-Policy", kPageSecurity);
      // The page's own requests (scripts, the stream, input) carry the token as a cookie; the
      // page then takes the token out of the address bar.
      if (req.has_param("token"))
        res.set_header("Set-Cookie", TokenCookieName(ip->guard.port) + "=" + req.get_param_value("token") +
                                         "; Path=/; HttpOnly; SameSite=Strict");
    }
  });

  s.Get("/state", [&hub](const httplib::Request&, httplib::Response& res) {
    res.set_content(hub.Full(), "application/json");
  });

  s.Get("/events", [ip, &hub](const httplib::Request&, httplib::Response& res) {
    if (ip->streams.fetch_add(1) >= ip->maxStreams) {
      ip->streams.fetch_sub(1);
      return Refuse(res, 503, "too many open displays");
    }
    auto last = std::make_shared<std::uint64_t>(0);
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [&hub, last](size_t, httplib::DataSink& sink) {
          std::string msg = hub.Next(last.get(), std::chrono::duration_cast<std::chrono::milliseconds>(kKeepAliveInterval));
          if (hub.Closed()) {
            sink.done();
            return true;
          }
          // A comment line keeps the connection alive and finds browsers that went away.
          std::string frame = msg.empty() ? std::string(": keep-alive\n\n") : "data: " + msg + "\n\n";
          return sink.write(frame.data(), frame.size());
        },
        [ip](bool) { ip->streams.fetch_sub(1); });
  });

  s.Post("/input", [ip, &hub](const httplib::Request& req, httplib::Response& res) {
    std::string type = req.get_header_value("Content-Type");
    if (type.rfind("application/json", 0) != 0) return Refuse(res, 415, "input must be application/json");
    DecodeResult r = DecodeInput(req.body, *hub.Index());
    if (!r.ok) return Refuse(res, 400, r.error);
    std::uint64_t ack;
    {
      std::lock_guard<std::mutex> lock(ip->postMutex);
      PostInput(r.events);
      ack = hub.AckBatchForInputPostedNow();
    }
    nlohmann::json out{{"accepted", r.events.size()}, {"batch", ack}};
    if (!r.rejected.empty()) {
      nlohmann::json rejected = nlohmann::json::array();
      for (const auto& [i, why] : r.rejected) rejected.push_back({{"index", i}, {"error", why}});
      out["rejected"] = std::move(rejected);
      res.status = 400;
    }
    res.set_content(out.dump(), "application/json");
  });

  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      SetCommonHeaders(res);
      res.set_content(nlohmann::json{{"error", "HTTP status " + std::to_string(res.status)}}.dump(), "application/json");
    }
  });
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Refuse(res, 500, "internal error");
  });
}

}  // namespace
}  // namespace web
