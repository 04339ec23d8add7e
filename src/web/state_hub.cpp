// The published UI state and its readers.
#include "web/state_hub.h"

#include "web/state_json.h"
#include "win/metrics.h"

namespace web {
namespace {

// The number of diffs kept for Next. A stream more than this many messages behind is sent the
// whole state instead.
constexpr size_t kKeptDiffs = 64;

// Produces compact output (indent -1) and leaves non-ASCII unescaped. The replace handler puts
// U+FFFD in place of invalid UTF-8 instead of throwing.
std::string Dump(const nlohmann::json& j) {
  // Window texts are the program's bytes: invalid UTF-8 is replaced, never thrown over.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The layer's frame and list sizes, which the page draws with (sent with every whole state).
std::string MetricsJson() {
  using namespace win::metrics;
  return nlohmann::json{{"caption", kCaptionHeight}, {"menuBar", kMenuBarHeight},       {"frame", kFrameWidth},
                        {"listRow", kListRowHeight}, {"listHeader", kListHeaderHeight}, {"statusBar", kStatusBarHeight}}
      .dump();
}

}  // namespace

// The snapshot is encoded before the lock is taken. openSeq_ and openUrl_ are still read under the
// lock, because OpenInNewTab writes them from any thread.
void StateHub::Publish(const win::UiSnapshot& snapshot) {
  // Encode outside the lock: the streams keep reading meanwhile.
  nlohmann::json uiJson = InterfaceJson(snapshot);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (openSeq_) uiJson["openUrl"] = {{"seq", openSeq_}, {"url", openUrl_}};
  }
  std::string ui = Dump(uiJson);
  // Each window's text is kept by hwnd, so detecting a change is a plain string comparison against
  // the previous publish.
  std::vector<std::uint32_t> order;
  std::map<std::uint32_t, std::string> windows;
  for (const win::WindowSnapshot& w : snapshot.windows) {
    order.push_back(w.hwnd);
    windows[w.hwnd] = Dump(WindowJson(w));
  }
  auto index = std::make_shared<const InputIndex>(BuildInputIndex(snapshot));

  std::lock_guard<std::mutex> lock(mutex_);
  // batch_ and the input index advance on every call, even when no message follows, so input
  // checks always use the newest windows.
  ++batch_;
  index_ = std::move(index);
  std::map<std::uint32_t, std::string> changed;
  for (auto& [h, text] : windows) {
    auto old = windows_.find(h);
    // Only new or differing windows go into the diff. A window that disappeared appears in no
    // entry and shows only through the changed order.
    if (old == windows_.end() || old->second != text) changed[h] = text;
  }
  bool same = changed.empty() && order == order_ && ui == ui_;
  bool ackDue = ackWanted_ && batch_ >= ackWanted_;
  // Nothing is published when windows, order and ui are unchanged and no reply is waiting. The
  // seq_ > 0 test forces the very first call to publish, even an empty state.
  if (same && !ackDue && seq_ > 0) return;
  if (ackDue) ackWanted_ = 0;
  ++seq_;
  ui_ = std::move(ui);
  order_ = std::move(order);
  windows_ = std::move(windows);
  // Each message rebuilds full_ and stores one diff under the new seq, so the kept diffs always
  // carry consecutive seqs.
  full_ = Compose(true, nullptr);
  diffs_.emplace_back(seq_, Compose(false, &changed));
  while (diffs_.size() > kKeptDiffs) diffs_.pop_front();
  cv_.notify_all();
}

void StateHub::OpenInNewTab(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++openSeq_;
  openUrl_ = path;
}

// changed must be non-null when full is false. A diff looks like
// {"seq":7,"batch":12,"full":false,"ui":{...},"order":[3,5],"windows":{"5":{...}}}; metrics go
// only into full messages.
std::string StateHub::Compose(bool full, const std::map<std::uint32_t, std::string>* changed) const {
  const auto& wins = full ? windows_ : *changed;
  std::string out = "{\"seq\":" + std::to_string(seq_) + ",\"batch\":" + std::to_string(batch_) +
                    ",\"full\":" + (full ? "true" : "false") + ",\"ui\":" + ui_;
  if (full) out += ",\"metrics\":" + MetricsJson();
  out += ",\"order\":[";
  for (size_t i = 0; i < order_.size(); ++i) out += (i ? "," : "") + std::to_string(order_[i]);
  out += "],\"windows\":{";
  bool first = true;
  for (const auto& [h, text] : wins) {
    out += (first ? "\"" : ",\"") + std::to_string(h) + "\":" + text;
    first = false;
  }
  out += "}}";
  return out;
}

std::string StateHub::Next(std::uint64_t* lastSeq, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!cv_.wait_for(lock, timeout, [&] { return closed_ || seq_ > *lastSeq; })) return {};
  if (closed_) return {};
  std::uint64_t want = *lastSeq + 1;
  // The kept diffs have consecutive seqs, so the wanted one sits at want minus the front seq: a
  // front of 10 and lastSeq 12 give diffs_[3], seq 13. A new stream (lastSeq 0), or one whose
  // wanted diff was dropped, gets full_, and lastSeq jumps to seq_.
  if (*lastSeq > 0 && !diffs_.empty() && diffs_.front().first <= want) {
    const auto& d = diffs_[static_cast<size_t>(want - diffs_.front().first)];
    *lastSeq = want;
    return d.second;
  }
  *lastSeq = seq_;
  return full_;
}

std::uint64_t StateHub::WaitForNewer(std::uint64_t seq, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns seq_ whether the wait was satisfied, timed out or ended by Close.
  cv_.wait_for(lock, timeout, [&] { return closed_ || seq_ > seq; });
  return seq_;
}

std::string StateHub::Full(std::uint64_t* seq) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (seq) *seq = seq_;
  return full_;
}

std::shared_ptr<const InputIndex> StateHub::Index() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index_;
}

std::uint64_t StateHub::AckBatchForInputPostedNow() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The batch running now may have missed the input; the one after it has it.
  std::uint64_t ack = batch_ + 2;
  ackWanted_ = std::max(ackWanted_, ack);
  return ack;
}

std::uint64_t StateHub::Batch() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return batch_;
}

bool StateHub::WantsAnotherBatch() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ackWanted_ > batch_;
}

void StateHub::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  // The notify comes after the lock is released. Because closed_ stays true, every wait predicate
  // is satisfied from now on.
  cv_.notify_all();
}

bool StateHub::Closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

size_t StateHub::LastFullBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return full_.size();
}

size_t StateHub::LastDiffBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // 0 before the first message.
  return diffs_.empty() ? 0 : diffs_.back().second.size();
}

}  // namespace web
