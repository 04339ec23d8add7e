// Slows failed sign-ins, per address and per account name. The first kFreeFailures failures of a
// key cost nothing; each further one doubles the wait before that key may try again (one second,
// two, four, ... at most kMaxWait). A key forgets its failures after kForget without one. Known
// and unknown names are counted alike, so the waiting tells nobody which names exist. A success
// clears the account's count (not the address's: one good account must not wash an address's
// guessing clean). Bounded: at most kMaxKeys keys, the oldest dropped first. Thread-safe; the time
// is passed in, so tests need no clock.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace varo::serve {

class SignInLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kFreeFailures = 3;
  static constexpr std::chrono::seconds kMaxWait{300};
  static constexpr std::chrono::minutes kForget{15};
  static constexpr size_t kMaxKeys = 100000;

  // How long the address or the account must still wait before a try is checked at all (zero:
  // it may try now).
  Clock::duration WaitBefore(const std::string& address, const std::string& account, Clock::time_point now);
  void Failed(const std::string& address, const std::string& account, Clock::time_point now);
  void Succeeded(const std::string& account);

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point last{}, next{};
  };
  Clock::duration WaitOf(const std::string& key, Clock::time_point now);
  void Count(const std::string& key, Clock::time_point now);
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace varo::serve
