// The display's connection bookkeeping and its watcher thread.
//
//   1. connections   2. event streams   3. the watcher
#include "web/connection_watch.h"

#include <fcntl.h>
#include <microhttpd.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace web {

struct ConnectionWatch::Stream {
  MHD_Connection* conn = nullptr;
  std::uint64_t lastSeq = 0;  // the hub message the stream has sent last
  std::string pending;        // the frame being sent
  size_t offset = 0;
  bool suspended = false, dead = false;
  bool endSent = false;  // the page was told that the display ends
  Clock::time_point lastWrite;
};

ConnectionWatch::ConnectionWatch(StateHub& hub, WatchLimits limits) : hub_(hub), limits_(limits) {}

ConnectionWatch::~ConnectionWatch() {
  Stop();
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [c, k] : conns_)
    if (k.fd >= 0) close(k.fd);
  conns_.clear();
}

// ---- 1. Connections --------------------------------------------------------------------------

bool ConnectionWatch::MayAccept() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !stopping_ && pending_ < limits_.maxPending;
}

void ConnectionWatch::Opened(MHD_Connection* c, int fd) {
  int copy = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  std::lock_guard<std::mutex> lock(mutex_);
  auto [it, fresh] = conns_.try_emplace(c);
  if (!fresh) {
    if (it->second.fd >= 0) close(it->second.fd);
    if (it->second.awaitingHead) --pending_;
  }
  it->second = Conn{copy, true, false, Clock::now()};
  ++pending_;
}

void ConnectionWatch::HeadArrived(MHD_Connection* c) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = conns_.find(c);
  if (it == conns_.end() || !it->second.awaitingHead) return;
  it->second.awaitingHead = false;
  --pending_;
}

void ConnectionWatch::RequestDone(MHD_Connection* c) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = conns_.find(c);
  if (it == conns_.end() || it->second.awaitingHead) return;
  it->second.awaitingHead = true;
  it->second.since = Clock::now();
  ++pending_;
}

void ConnectionWatch::Closed(MHD_Connection* c) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = conns_.find(c);
  if (it == conns_.end()) return;
  if (it->second.awaitingHead) --pending_;
  if (it->second.fd >= 0) close(it->second.fd);
  conns_.erase(it);
}

size_t ConnectionWatch::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

// ---- 2. Event streams ------------------------------------------------------------------------

ConnectionWatch::Stream* ConnectionWatch::OpenStream(MHD_Connection* c) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_ || streams_.size() >= limits_.maxStreams) return nullptr;
  auto s = std::make_unique<Stream>();
  s->conn = c;
  s->lastWrite = Clock::now();
  Stream* p = s.get();
  streams_[p] = std::move(s);
  return p;
}

ssize_t ConnectionWatch::Read(Stream* s, char* buf, size_t max) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (s->dead) return MHD_CONTENT_READER_END_WITH_ERROR;
  if (s->offset >= s->pending.size()) {
    s->pending.clear();
    s->offset = 0;
    bool ending = stopping_ || hub_.Closed();
    if (ending && s->endSent) return MHD_CONTENT_READER_END_OF_STREAM;
    std::string msg = ending ? std::string() : hub_.Next(&s->lastSeq, std::chrono::milliseconds(0));
    Clock::time_point now = Clock::now();
    if (ending) {
      // The program ends: the page shows that instead of trying to reconnect.
      s->pending = "event: ended\ndata: {}\n\n";
      s->endSent = true;
    } else if (!msg.empty()) {
      s->pending = "data: " + msg + "\n\n";
    } else if (now - s->lastWrite >= limits_.keepAlive) {
      s->pending = ": keep-alive\n\n";  // a comment line: keeps proxies and the browser content
    } else {
      // Nothing to send: leave the event loop until the watcher resumes the stream. Under the
      // lock, so that the watcher never resumes a stream that is not suspended yet.
      s->suspended = true;
      MHD_suspend_connection(s->conn);
      return 0;
    }
    s->lastWrite = now;
  }
  size_t n = std::min(max, s->pending.size() - s->offset);
  std::memcpy(buf, s->pending.data() + s->offset, n);
  s->offset += n;
  return static_cast<ssize_t>(n);
}

void ConnectionWatch::CloseStream(Stream* s) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    streams_.erase(s);
  }
  stopCv_.notify_all();
}

size_t ConnectionWatch::Streams() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return streams_.size();
}

// ---- 3. The watcher --------------------------------------------------------------------------

namespace {
constexpr auto kTick = std::chrono::milliseconds(100);
constexpr auto kStopWait = std::chrono::milliseconds(500);
}  // namespace

void ConnectionWatch::Start() {
  thread_ = std::thread([this] { Run(); });
}

void ConnectionWatch::Run() {
  std::uint64_t seq = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (threadStop_) return;
      if (hub_.Closed()) stopCv_.wait_for(lock, kTick, [this] { return threadStop_; });
      if (threadStop_) return;
    }
    if (!hub_.Closed()) seq = hub_.WaitForNewer(seq, kTick);
    Sweep(seq);
  }
}

void ConnectionWatch::Sweep(std::uint64_t seq) {
  Clock::time_point now = Clock::now();
  std::vector<MHD_Connection*> resume;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [c, k] : conns_) {
      if (k.awaitingHead && !k.shut && k.fd >= 0 && now - k.since >= limits_.headDeadline) {
        shutdown(k.fd, SHUT_RDWR);  // the library sees the end of the connection and closes it
        k.shut = true;
      }
    }
    // A browser that closed its tab has sent FIN: the stream is dead even while suspended.
    std::vector<pollfd> fds;
    std::vector<Stream*> who;
    for (auto& [p, s] : streams_) {
      auto it = conns_.find(s->conn);
      if (s->dead || it == conns_.end() || it->second.fd < 0) continue;
      fds.push_back(pollfd{it->second.fd, POLLRDHUP, 0});
      who.push_back(p);
    }
    if (!fds.empty() && poll(fds.data(), fds.size(), 0) > 0) {
      for (size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) who[i]->dead = true;
    }
    for (auto& [p, s] : streams_) {
      if (!s->suspended) continue;
      if (s->dead || stopping_ || hub_.Closed() || seq > s->lastSeq || now - s->lastWrite >= limits_.keepAlive) {
        s->suspended = false;
        resume.push_back(s->conn);
      }
    }
  }
  // Outside the lock: the library takes its own locks here, and calls back into ours.
  for (MHD_Connection* c : resume) MHD_resume_connection(c);
}

void ConnectionWatch::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  Sweep(0);  // resumes every suspended stream; each ends at its next read
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stopCv_.wait_for(lock, kStopWait, [this] { return streams_.empty(); });
    threadStop_ = true;
  }
  stopCv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace web
