// Who may talk to the display: every request must carry the secret token made at start (in the
// query, the X-Varo-Token header or the page's cookie) and name the server itself in Host (and in
// Origin when the browser sends one). This keeps other local users' pages, DNS-rebinding pages
// and cross-site forms away from the program's windows. Pure functions, no sockets.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// A fresh random token: 32 hex digits from the system's random source.
std::string MakeToken();
// Equal strings, compared in time independent of where they differ.
bool TokenEquals(std::string_view a, std::string_view b);

struct GuardConfig {
  std::string token;
  int port = 0;
  // "host:port" forms the Host header may take (the bound address, and the loopback names when
  // the server listens on loopback).
  std::vector<std::string> allowedHosts;
  // Listening on every address (0.0.0.0 or ::): a request may also name the address its own
  // connection reached (RequestFacts::localAddress), the one actually listened on for it.
  bool anyAddress = false;
};
// The Host forms for a server bound to `address` on `port`.
GuardConfig MakeGuardConfig(const std::string& address, int port, const std::string& token);
// The cookie the page gets when it is opened with the token (one per port: cookies ignore ports).
std::string TokenCookieName(int port);

struct RequestFacts {
  std::string_view host;
  std::optional<std::string_view> origin;  // absent when the browser sent none
  std::optional<std::string_view> queryToken, headerToken;
  std::string_view cookieHeader;
  // The local address of the request's connection (an IP literal, IPv4-mapped forms as IPv4);
  // used when the server listens on every address.
  std::string_view localAddress;
};

enum class Verdict { kAllowed, kBadHost, kBadOrigin, kNoToken };
Verdict CheckRequest(const GuardConfig& config, const RequestFacts& request);
const char* VerdictText(Verdict v);

// The value of one cookie in a Cookie header; empty when absent.
std::string_view CookieValue(std::string_view cookieHeader, std::string_view name);

// True when a Content-Type header names exactly application/json (any case, parameters such as
// charset allowed after ';').
bool IsJsonContentType(std::string_view contentType);

// True for addresses that only this machine reaches: 127.0.0.0/8, ::1 (also IPv4-mapped) and the
// name localhost. Anything else (0.0.0.0, ::, a network address) exposes the display.
bool IsLoopbackAddress(std::string_view address);

// The code in the URL the browser is started with. Command lines are visible to every user of the
// machine, so the browser gets this instead of the token: it works once, within seconds, and the
// server answers it with the token's cookie. Thread-safe.
class LaunchCode {
 public:
  using Clock = std::chrono::steady_clock;
  // A fresh code (128 random bits), replacing any earlier one.
  std::string Issue(Clock::time_point now, std::chrono::milliseconds lifetime);
  // True exactly once for the current code, before it expires; compared in constant time.
  bool Redeem(std::string_view code, Clock::time_point now);

 private:
  std::mutex mutex_;
  std::string code_;
  Clock::time_point expires_{};
};

}  // namespace web
