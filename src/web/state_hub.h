// Between the UI thread and the server's threads: the UI thread publishes each snapshot here (as
// per-window JSON, a diff against the previous one, and the index the input checks use); every
// event stream of every browser tab reads the messages in order. A stream that has fallen behind
// (or a new one) gets the whole state in one message, so slow or vanished browsers hold nothing
// up and cost nothing.
//
// Message format (one JSON object per message):
//   {"seq": S, "batch": B, "full": true|false, "ui": {...}, "order": [hwnd, ...],
//    "windows": {"hwnd": {...}, ...}}
// "order" lists every top-level window, topmost first; "windows" holds all of them in a full
// message and only the changed ones in a diff. "batch" counts the layer's batches of messages: an
// input reply names the batch after which its events are reflected. "ui" carries
// "openUrl": {"seq": N, "url": PATH} once the program asked to open a page in a new tab; a page
// opens each N once and only those that arrive after it connected.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "web/input_decoder.h"
#include "win/snapshot.h"

namespace web {

class StateHub {
 public:
  StateHub() = default;
  StateHub(const StateHub&) = delete;
  StateHub& operator=(const StateHub&) = delete;

  // UI thread, after every batch. Publishes a message when anything changed (or when an input
  // reply waits for this batch).
  void Publish(const win::UiSnapshot& snapshot);
  // Any thread. The pages are to open `path` (a path of this server) in a new tab; goes out with
  // the next Publish.
  void OpenInNewTab(const std::string& path);

  // Any thread. Waits up to `timeout` for a message newer than *lastSeq and returns it: the next
  // diff when the caller is up to date with the one before, else the whole state. Empty on
  // timeout or Close(); *lastSeq is advanced.
  std::string Next(std::uint64_t* lastSeq, std::chrono::milliseconds timeout);
  // Any thread. Waits up to `timeout` until a message newer than `seq` is published or the hub is
  // closed; returns the latest message's seq (the event streams' watcher sleeps here).
  std::uint64_t WaitForNewer(std::uint64_t seq, std::chrono::milliseconds timeout);
  // The latest whole state (empty before the first publish).
  std::string Full(std::uint64_t* seq = nullptr) const;
  std::shared_ptr<const InputIndex> Index() const;
  // The batch after which input posted now is reflected in the published state; asks for a
  // message at that batch even when nothing changes (the page waits for it to release its edits).
  std::uint64_t AckBatchForInputPostedNow();
  std::uint64_t Batch() const;
  // UI thread, after Publish: true when an input reply waits for a later batch, so the loop
  // should run one more (the display posts itself an empty message) instead of idling.
  bool WantsAnotherBatch() const;
  // Wakes every waiting stream for good (server shutdown).
  void Close();
  bool Closed() const;

  // Size of the last full message and of the last diff, for the benchmark.
  size_t LastFullBytes() const;
  size_t LastDiffBytes() const;

 private:
  std::string Compose(bool full, const std::map<std::uint32_t, std::string>* changed) const;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool closed_ = false;
  std::uint64_t seq_ = 0, batch_ = 0, ackWanted_ = 0;
  std::string ui_;
  std::uint64_t openSeq_ = 0;
  std::string openUrl_;
  std::vector<std::uint32_t> order_;
  std::map<std::uint32_t, std::string> windows_;  // hwnd -> JSON text
  std::string full_;
  std::deque<std::pair<std::uint64_t, std::string>> diffs_;  // the latest diffs, by seq
  std::shared_ptr<const InputIndex> index_ = std::make_shared<InputIndex>();
};

}  // namespace web
