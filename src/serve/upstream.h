// The front's side of one request to a session's display: a connection to its Unix socket, the
// request written as HTTP/1.0 (so the answer ends when the connection does, the event stream
// included), the answer's head read and parsed, the body read as it comes. The display protocol
// itself is untouched: the front only adds the session's token and a fixed Host.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace varo::serve {

struct UpstreamRequest {
  std::string method = "GET";
  std::string target = "/";  // path and query
  std::string token;         // the session display's token (X-Varo-Token)
  std::string contentType;   // with a body
  std::string body;
  bool hasBody = false;
};

// Kept-alive connections to one display, reused by the next request (a new connection costs the
// display more than the request itself). A connection idle longer than kMaxIdle is closed rather
// than reused: the display closes idle connections after ten seconds, and a request must never
// meet one that is closing. Thread-safe.
class ConnectionPool {
 public:
  static constexpr auto kMaxIdle = std::chrono::seconds(4);
  static constexpr size_t kMaxKept = 4;
  ConnectionPool() = default;
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;
  int Take();  // an idle connection, or -1
  void Give(int fd);
  void Clear();  // closes every idle connection and keeps no more (the display has ended)

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, std::chrono::steady_clock::time_point>> idle_;
  bool closed_ = false;
};

class Upstream {
 public:
  Upstream() = default;
  ~Upstream();
  Upstream(const Upstream&) = delete;
  Upstream& operator=(const Upstream&) = delete;

  // Connects, sends the request and reads the answer's head, waiting at most `timeout` for each
  // step. False when the display does not answer (no socket, refused, closed, garbled or late).
  // With a pool, the request goes over HTTP/1.1 on a kept-alive connection, which ReadAll gives
  // back after a complete answer; without one (the event stream) over HTTP/1.0, ending with the
  // connection.
  [[nodiscard]] bool Open(const std::string& socketPath, const UpstreamRequest& request,
                          std::chrono::milliseconds timeout, ConnectionPool* pool = nullptr);
  int Status() const { return status_; }
  const std::vector<std::pair<std::string, std::string>>& Headers() const { return headers_; }
  std::string Header(const std::string& lowerName) const;
  // Up to `max` bytes of the body, waiting for them: > 0 bytes, 0 at its end, -1 on an error or
  // when `stop` becomes true (looked at twice a second).
  long Read(char* buf, size_t max, const std::atomic<bool>* stop = nullptr);
  // The whole body, at most `limit` bytes (false past it, on an error or past `timeout`).
  [[nodiscard]] bool ReadAll(std::string* body, size_t limit, std::chrono::milliseconds timeout);

 private:
  // Sends the request on fd_ and reads the answer's head; *answered (when given) tells whether any
  // byte of an answer came.
  [[nodiscard]] bool Exchange(const UpstreamRequest& request, std::chrono::milliseconds timeout, bool* answered);
  int fd_ = -1;
  int status_ = 0;
  ConnectionPool* pool_ = nullptr;
  bool head_ = false;                                         // a HEAD request: no body follows
  bool bodySent_ = false;                                     // the request had a body
  std::vector<std::pair<std::string, std::string>> headers_;  // names in lower case
  std::string pending_;                                       // body bytes read with the head
};

// True when something listens on the socket (a display that has started).
bool SocketAnswers(const std::string& socketPath);

}  // namespace varo::serve
