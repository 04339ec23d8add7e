// What the display's server knows of its connections beyond the HTTP library's own bookkeeping,
// and the thread that holds them to the display's bounds:
//   * every connection waits for its request head (after accepting, and again after each request
//     on a kept-alive connection); one that has not sent it within the head deadline is shut down,
//     and no more than `maxPending` may wait at once (the server refuses new ones past that);
//   * event streams: a stream with nothing to send is suspended (it holds no thread); the watcher
//     resumes it when the hub publishes, when a keep-alive is due, and when its browser has gone
//     away (found by polling the socket for the peer's close), so a closed tab frees its slot at
//     once instead of at the next write.
// The watcher keeps a duplicate of each socket, so shutting one down can never reach a descriptor
// the library has closed and reused.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "web/state_hub.h"

struct MHD_Connection;

namespace web {

struct WatchLimits {
  std::chrono::milliseconds headDeadline{10000};
  size_t maxPending = 64;
  size_t maxStreams = 16;
  std::chrono::milliseconds keepAlive{10000};
};

class ConnectionWatch {
 public:
  using Clock = std::chrono::steady_clock;
  struct Stream;

  ConnectionWatch(StateHub& hub, WatchLimits limits);
  ~ConnectionWatch();  // Stop()
  ConnectionWatch(const ConnectionWatch&) = delete;
  ConnectionWatch& operator=(const ConnectionWatch&) = delete;

  void Start();  // the watcher thread
  // Ends every stream (resuming the suspended ones so that they finish), waits a moment for them
  // to go, and stops the watcher. Afterwards no connection is suspended and none is accepted.
  void Stop();

  // Server thread: connections. MayAccept is false past maxPending waiting heads and after Stop.
  bool MayAccept() const;
  void Opened(MHD_Connection* c, int fd);
  void HeadArrived(MHD_Connection* c);
  void RequestDone(MHD_Connection* c);  // the connection waits for its next head
  void Closed(MHD_Connection* c);

  // Server thread: event streams. OpenStream is nullptr when every slot is taken (or stopping).
  Stream* OpenStream(MHD_Connection* c);
  // The content reader of a stream's response: the next bytes, 0 after suspending the connection
  // (nothing to send yet), or the library's end-of-stream / error codes.
  ssize_t Read(Stream* s, char* buf, size_t max);
  void CloseStream(Stream* s);  // the response is gone

  size_t Pending() const;
  size_t Streams() const;

 private:
  struct Conn {
    int fd = -1;  // our duplicate of the socket
    bool awaitingHead = true, shut = false;
    Clock::time_point since;
  };
  void Run();
  void Sweep(std::uint64_t seq);

  StateHub& hub_;
  WatchLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable stopCv_;
  bool stopping_ = false, threadStop_ = false;
  size_t pending_ = 0;
  std::map<MHD_Connection*, Conn> conns_;
  std::map<Stream*, std::unique_ptr<Stream>> streams_;
  std::thread thread_;
};

}  // namespace web
