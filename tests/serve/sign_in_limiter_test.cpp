// The sign-in limiter: free failures, doubling waits up to the cap, per address and per account,
// known and unknown names alike, forgetting, and what a success clears.
#include "serve/sign_in_limiter.h"

#include <gtest/gtest.h>

namespace varo::serve {
namespace {

using std::chrono::seconds;
using Clock = SignInLimiter::Clock;

TEST(SignInLimiter, WaitsDoubleAfterTheFreeFailuresUpToTheCap) {
  SignInLimiter limiter;
  const Clock::time_point t0{};
  struct Row {
    int failures;
    long long wait;  // seconds after the last failure
  };
  const Row rows[] = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 2}, {6, 4}, {7, 8}, {12, 256}, {13, 300}, {30, 300}};
  int done = 0;
  Clock::time_point now = t0;
  for (const Row& r : rows) {
    while (done < r.failures) {
      now += seconds(1);
      limiter.Failed("10.0.0.1", "alice", now);
      ++done;
    }
    EXPECT_EQ(limiter.WaitBefore("10.0.0.1", "alice", now), seconds(r.wait)) << r.failures << " failures";
  }
}

TEST(SignInLimiter, AddressAndAccountCountApart) {
  SignInLimiter limiter;
  Clock::time_point now{};
  for (int i = 0; i < 4; ++i) limiter.Failed("10.0.0.1", "u" + std::to_string(i), now);
  // The address is held back for any name; another address with a fresh name is not.
  EXPECT_GT(limiter.WaitBefore("10.0.0.1", "bob", now), Clock::duration::zero());
  EXPECT_EQ(limiter.WaitBefore("10.0.0.2", "bob", now), Clock::duration::zero());
  // An account guessed from many addresses is held back from every address, existing or not.
  for (const char* account : {"carol", "no-such-person"}) {
    for (int i = 0; i < 4; ++i) limiter.Failed("10.1.0." + std::to_string(i), account, now);
    EXPECT_GT(limiter.WaitBefore("10.9.9.9", account, now), Clock::duration::zero()) << account;
  }
}

TEST(SignInLimiter, ForgetsAfterAQuietSpellAndASuccessClearsOnlyTheAccount) {
  SignInLimiter limiter;
  Clock::time_point now{};
  for (int i = 0; i < 6; ++i) limiter.Failed("10.0.0.1", "alice", now);
  EXPECT_GT(limiter.WaitBefore("10.0.0.2", "alice", now), Clock::duration::zero());
  limiter.Succeeded("alice");
  EXPECT_EQ(limiter.WaitBefore("10.0.0.2", "alice", now), Clock::duration::zero());
  EXPECT_GT(limiter.WaitBefore("10.0.0.1", "bob", now), Clock::duration::zero()) << "the address stays held back";
  now += SignInLimiter::kForget + seconds(1);
  EXPECT_EQ(limiter.WaitBefore("10.0.0.1", "bob", now), Clock::duration::zero());
  // Counting starts again from nothing: three more failures are free.
  for (int i = 0; i < 3; ++i) limiter.Failed("10.0.0.1", "bob", now);
  EXPECT_EQ(limiter.WaitBefore("10.0.0.1", "bob", now), Clock::duration::zero());
}

}  // namespace
}  // namespace varo::serve
