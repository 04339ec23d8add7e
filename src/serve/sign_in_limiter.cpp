// Failed sign-ins per address and per account.
#include "serve/sign_in_limiter.h"

#include <algorithm>

namespace varo::serve {

// The caller holds mutex_. An unknown key waits zero, and a key with no failure within kForget is
// erased here as well.
SignInLimiter::Clock::duration SignInLimiter::WaitOf(const std::string& key, Clock::time_point now) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return Clock::duration::zero();
  if (now - it->second.last > kForget) {
    entries_.erase(it);
    return Clock::duration::zero();
  }
  return it->second.next > now ? it->second.next - now : Clock::duration::zero();
}

void SignInLimiter::Count(const std::string& key, Clock::time_point now) {
  // Evicting happens only when a new key would exceed kMaxKeys.
  if (entries_.size() >= kMaxKeys && !entries_.count(key)) {
    // Forgotten keys first; when none, the one whose last failure is oldest.
    for (auto it = entries_.begin(); it != entries_.end();) {
      it = now - it->second.last > kForget ? entries_.erase(it) : std::next(it);
    }
    if (entries_.size() >= kMaxKeys) {
      auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                     [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
      entries_.erase(oldest);
    }
  }
  Entry& e = entries_[key];
  // A stale count starts again, so the first failure after kForget is counted as the first.
  if (e.failures > 0 && now - e.last > kForget) e = Entry{};
  ++e.failures;
  e.last = now;
  // Failures 1 to 3 cost nothing. The 4th waits 1 s, the 5th 2 s, and the 12th 256 s; the 13th
  // would wait 512 s but is capped at 300 s. Capping the shift at 20 keeps it in range.
  const int over = e.failures - kFreeFailures;
  Clock::duration wait = Clock::duration::zero();
  if (over > 0) wait = std::min<Clock::duration>(std::chrono::seconds(1LL << std::min(over - 1, 20)), kMaxWait);
  e.next = now + wait;
}

SignInLimiter::Clock::duration SignInLimiter::WaitBefore(const std::string& address, const std::string& account,
                                                         Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The "a " and "u " prefixes keep addresses and accounts apart in one map, and the longer wait
  // wins.
  return std::max(WaitOf("a " + address, now), WaitOf("u " + account, now));
}

void SignInLimiter::Failed(const std::string& address, const std::string& account, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  Count("a " + address, now);
  Count("u " + account, now);
}

void SignInLimiter::Succeeded(const std::string& account) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the account's key is cleared.
  entries_.erase("u " + account);
}

}  // namespace varo::serve
