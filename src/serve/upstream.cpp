// Requests to a session's display over its Unix socket.
#include "serve/upstream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstring>

namespace varo::serve {
namespace {

constexpr size_t kMaxHead = 64 * 1024;

int Connect(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  path.copy(address.sun_path, path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Waits for the descriptor to be readable (or writable); false past the time.
bool WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd p{fd, events, 0};
  int r;
  while ((r = poll(&p, 1, static_cast<int>(timeout.count()))) < 0 && errno == EINTR) {}
  return r > 0;
}

bool SendAll(int fd, const std::string& data, std::chrono::milliseconds timeout) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(fd, POLLOUT, timeout)) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

ConnectionPool::~ConnectionPool() {
  for (const auto& [fd, since] : idle_) close(fd);
}

int ConnectionPool::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  while (!idle_.empty()) {
    const auto [fd, since] = idle_.back();
    idle_.pop_back();
    if (now - since < kMaxIdle) return fd;
    close(fd);
  }
  return -1;
}

void ConnectionPool::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [fd, since] : idle_) close(fd);
  idle_.clear();
  closed_ = true;
}

void ConnectionPool::Give(int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_ || idle_.size() >= kMaxKept) {
    close(fd);
    return;
  }
  idle_.emplace_back(fd, std::chrono::steady_clock::now());
}

bool SocketAnswers(const std::string& socketPath) {
  int fd = Connect(socketPath);
  if (fd < 0) return false;
  close(fd);
  return true;
}

Upstream::~Upstream() {
  if (fd_ >= 0) close(fd_);
}

bool Upstream::Open(const std::string& socketPath, const UpstreamRequest& r, std::chrono::milliseconds timeout,
                    ConnectionPool* pool) {
  pool_ = pool;
  head_ = r.method == "HEAD";
  bodySent_ = r.hasBody;
  fd_ = pool ? pool->Take() : -1;
  if (fd_ >= 0) {
    // A kept-alive connection the display has closed meanwhile (it closes one after answering a
    // request whose body it did not read, such as a refused content type) fails before any byte
    // of an answer: the request goes once more, on a fresh connection.
    bool answered = false;
    if (Exchange(r, timeout, &answered)) return true;
    if (answered) return false;
    close(fd_);
    headers_.clear();
    pending_.clear();
  }
  fd_ = Connect(socketPath);
  if (fd_ < 0) return false;
  return Exchange(r, timeout, nullptr);
}

bool Upstream::Exchange(const UpstreamRequest& r, std::chrono::milliseconds timeout, bool* answered) {
  const bool pool = pool_ != nullptr;
  std::string head = r.method + " " + r.target + (pool ? " HTTP/1.1" : " HTTP/1.0") +
                     "\r\nHost: localhost\r\nX-Varo-Token: " + r.token + "\r\n";
  if (r.hasBody) {
    if (!r.contentType.empty()) head += "Content-Type: " + r.contentType + "\r\n";
    head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
  }
  head += "\r\n";
  if (r.hasBody) head += r.body;
  // The display may refuse a request on its head and close before the body is sent (a wrong
  // content type): a failed send still reads whatever answer came.
  const bool sent = SendAll(fd_, head, timeout);
  const auto wait = sent ? timeout : std::chrono::milliseconds(1000);
  // The head of the answer.
  std::string data;
  size_t end;
  char buf[16 * 1024];
  while ((end = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHead || !WaitFor(fd_, POLLIN, wait)) return false;
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (answered) *answered = true;
    data.append(buf, static_cast<size_t>(n));
  }
  pending_ = data.substr(end + 4);
  data.resize(end);
  // "HTTP/1.x NNN reason"
  if (data.rfind("HTTP/1.", 0) != 0 || data.size() < 12) return false;
  status_ = std::atoi(data.c_str() + 9);
  if (status_ < 100 || status_ > 599) return false;
  size_t pos = data.find("\r\n");
  while (pos != std::string::npos) {
    size_t next = data.find("\r\n", pos + 2);
    std::string line = data.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      size_t v = colon + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      headers_.emplace_back(Lower(line.substr(0, colon)), line.substr(v));
    }
    pos = next;
  }
  return true;
}

std::string Upstream::Header(const std::string& lowerName) const {
  for (const auto& [name, value] : headers_)
    if (name == lowerName) return value;
  return {};
}

long Upstream::Read(char* buf, size_t max, const std::atomic<bool>* stop) {
  if (!pending_.empty()) {
    size_t n = std::min(max, pending_.size());
    std::memcpy(buf, pending_.data(), n);
    pending_.erase(0, n);
    return static_cast<long>(n);
  }
  for (;;) {
    if (stop && *stop) return -1;
    if (!WaitFor(fd_, POLLIN, std::chrono::milliseconds(500))) continue;
    ssize_t n = recv(fd_, buf, max, 0);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<long>(n);
  }
}

bool Upstream::ReadAll(std::string* body, size_t limit, std::chrono::milliseconds timeout) {
  *body = std::move(pending_);
  pending_.clear();
  // An answer with a Content-Length (or to a HEAD) ends there, whether or not the connection
  // stays open: a display that closes it with part of a refused request's body unread resets it,
  // which must not spoil the answer already read. The connection goes back to the pool unless the
  // display said it closes it, or it refused a request with a body (it may not have read that
  // body, and what is left of it would be taken for the next request).
  const std::string length = Header("content-length");
  const bool framed = head_ || !length.empty();
  const bool reusable = pool_ && framed && Lower(Header("connection")) != "close" && !(bodySent_ && status_ >= 400);
  const size_t expected = head_ || length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10);
  if (framed && expected > limit) return false;
  char buf[64 * 1024];
  for (;;) {
    if (framed && body->size() >= expected) {
      if (body->size() > expected) return false;  // more than announced: never reused
      if (reusable) {
        pool_->Give(fd_);
        fd_ = -1;
      }
      return true;
    }
    if (body->size() > limit) return false;
    if (!WaitFor(fd_, POLLIN, timeout)) return false;
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    body->append(buf, static_cast<size_t>(n));
  }
}

}  // namespace varo::serve
