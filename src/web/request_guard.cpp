// Token, Host and Origin checks of the display's requests.
#include "web/request_guard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

#include "sys/text_compare.h"

namespace web {
namespace {

// Lowers ASCII letters only, so Host, Origin and the configured names compare without regard to
// the case of letters.
std::string Lower(std::string_view s) { return varo::sys::LowerAscii(s); }

std::string WithPort(const std::string& host, int port) {
  bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

// Four 32-bit draws, each printed as exactly eight zero-padded hex digits, make 32 characters. hex
// holds the eight digits plus the terminating NUL that snprintf writes.
std::string MakeToken() {
  std::random_device rd;  // /dev/urandom on Linux
  std::string out;
  char hex[9];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(rd()));
    out += hex;
  }
  return out;
}

// Unequal lengths and an empty value fail at once, so an empty supplied token never matches.
// Otherwise every byte pair is XORed into diff with no early exit, and only a zero diff means
// equal.
bool TokenEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

GuardConfig MakeGuardConfig(const std::string& address, int port, const std::string& token) {
  GuardConfig c;
  c.token = token;
  c.port = port;
  c.allowedHosts.push_back(Lower(WithPort(address, port)));
  c.anyAddress = address == "0.0.0.0" || address == "::";
  if (IsLoopbackAddress(address) || c.anyAddress) {
    for (const char* h : {"127.0.0.1", "localhost", "::1"}) c.allowedHosts.push_back(WithPort(h, port));
  }
  return c;
}

std::string TokenCookieName(int port) { return "varo_display_" + std::to_string(port); }

// Splits on ';', drops the leading spaces of each part and returns what follows the first '=' of
// the first part whose name matches exactly. For "a=1; b=2" and name b, the part " b=2" becomes
// "b=2" and "2" is returned.
std::string_view CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t end = header.find(';');
    std::string_view part = header.substr(0, end);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    size_t eq = part.find('=');
    if (eq != std::string_view::npos && part.substr(0, eq) == name) return part.substr(eq + 1);
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return {};
}

Verdict CheckRequest(const GuardConfig& config, const RequestFacts& r) {
  // The names of this server: the configured ones and, listening on every address, the address
  // this connection actually reached (a remote client names the machine's address it used). A
  // name that only resolves to the machine (DNS rebinding) is never among them.
  std::vector<std::string> hosts = config.allowedHosts;
  // The per-connection address goes into this copy, so the shared config never changes between
  // requests.
  if (config.anyAddress && !r.localAddress.empty())
    hosts.push_back(Lower(WithPort(std::string(r.localAddress), config.port)));
  auto known = [&](const std::string& h) { return std::find(hosts.begin(), hosts.end(), h) != hosts.end(); };
  // The checks run in a fixed order: Host, then Origin, then the token. A request with the right
  // token but a foreign Host still gets kBadHost.
  if (!known(Lower(r.host))) return Verdict::kBadHost;
  if (r.origin) {
    std::string origin = Lower(*r.origin);
    bool ok = origin.rfind("http://", 0) == 0 && known(origin.substr(7));
    if (!ok) return Verdict::kBadOrigin;
  }
  // Any one place carrying the right token is enough. A wrong query token does not stop the header
  // and then the cookie from being tried.
  if (r.queryToken && TokenEquals(*r.queryToken, config.token)) return Verdict::kAllowed;
  if (r.headerToken && TokenEquals(*r.headerToken, config.token)) return Verdict::kAllowed;
  // The cookie is looked up under the name made for this port.
  if (TokenEquals(CookieValue(r.cookieHeader, TokenCookieName(config.port)), config.token)) return Verdict::kAllowed;
  return Verdict::kNoToken;
}

bool IsJsonContentType(std::string_view type) {
  // Parameters after ';' and surrounding blanks are dropped: "Application/JSON; charset=utf-8"
  // becomes "Application/JSON", which matches once lowered.
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  return Lower(type) == "application/json";
}

bool IsLoopbackAddress(std::string_view address) {
  std::string a = Lower(address);
  if (a.size() > 2 && a.front() == '[' && a.back() == ']') a = a.substr(1, a.size() - 2);
  if (a == "localhost" || a == "::1" || a == "0:0:0:0:0:0:0:1") return true;
  if (a.rfind("::ffff:", 0) == 0) a = a.substr(7);
  in_addr v4{};
  return inet_pton(AF_INET, a.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

// Overwrites any earlier code and its expiry, so only the latest issued code can be redeemed.
std::string LaunchCode::Issue(Clock::time_point now, std::chrono::milliseconds lifetime) {
  std::lock_guard<std::mutex> lock(mutex_);
  code_ = MakeToken();
  expires_ = now + lifetime;
  return code_;
}

bool LaunchCode::Redeem(std::string_view code, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A wrong code leaves the current one in place. A matching code is cleared before the expiry
  // test, so a late attempt also spends it.
  if (code_.empty() || !TokenEquals(code, code_)) return false;
  code_.clear();  // spent, whether or not it was still in time
  return now < expires_;
}

const char* VerdictText(Verdict v) {
  switch (v) {
    case Verdict::kAllowed: return "allowed";
    case Verdict::kBadHost: return "the Host header does not name this display";
    case Verdict::kBadOrigin: return "requests from other sites are refused";
    case Verdict::kNoToken: return "the display's token is missing or wrong";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

}  // namespace web
