// The team server's sessions: one ordinary varo process per signed-in browser session, its
// display on a Unix socket in the server's owner-only folder, reached with a token of its own
// that travels in the child's environment (never its command line). The browser holds only a
// random session id in a cookie; the table keeps a hash of it, so a look-up takes the same time
// whatever the id, and a memory dump shows no usable cookie.
//
// A session ends when its person signs out, when it sat idle for the set time, when its process
// ends (File, Exit, or a crash) or when the server stops. Its process gets SIGTERM (an orderly
// end) and SIGKILL kKillAfter later if it is still there. An ended session is remembered for a
// while so that its browser is told "This session has ended" instead of being sent to sign in
// without a word. One session's process never touches another's.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "serve/upstream.h"

namespace varo::serve {

using Clock = std::chrono::steady_clock;

struct SessionConfig {
  std::string program;    // the varo executable started for each session
  std::string dmdFile;    // the model, an absolute path
  std::string runFolder;  // owner-only folder of the display sockets
  int maxSessions = 50;   // in total
  int maxPerPerson = 3;
  std::chrono::milliseconds idle{30 * 60 * 1000};
  std::chrono::seconds startTimeout{60};
  bool passPassword = false;  // the model logs in itself: its session gets the password
  std::ostream* log = nullptr;
};

struct Session {
  std::string key;   // hash of the cookie's id
  std::string csrf;  // required on every state-changing request
  std::string person;
  std::string socketPath, token;
  pid_t pid = -1;
  bool reaped = false;  // (the table's lock)
  std::atomic<bool> ended{false};
  std::string why;  // "signed out", "idle", "ended", "stopped" (the table's lock)
  std::atomic<Clock::rep> lastActive{0};
  Clock::time_point endedAt{}, killAt{};  // (the table's lock)
  ConnectionPool connections;             // kept-alive connections to its display
};

class SessionTable {
 public:
  static constexpr auto kKillAfter = std::chrono::seconds(5);
  static constexpr auto kRemember = std::chrono::minutes(60);
  static constexpr size_t kMaxRemembered = 2000;

  explicit SessionTable(SessionConfig config);
  ~SessionTable();  // ends every session (EndAll)

  enum class Opened { kOk, kServerFull, kPersonFull, kFailed };
  // Starts a session for `person` and waits until its display answers. *cookie gets the id the
  // browser keeps.
  Opened Open(const std::string& person, const std::string& password, std::string* cookie,
              std::shared_ptr<Session>* session);
  // The session of a cookie's id (ended ones too while remembered), or nullptr.
  std::shared_ptr<Session> Find(std::string_view cookie);
  static void Touch(Session& s);
  // Ends the session (SIGTERM to its process); `why` is kept.
  void End(const std::shared_ptr<Session>& s, const char* why);
  // Reaps ended processes, ends idle sessions, escalates to SIGKILL, forgets old sessions. Called
  // a few times a second by the server's main thread.
  void Housekeep(Clock::time_point now);
  // Ends every session and waits (up to kKillAfter, then SIGKILL) for their processes.
  void EndAll();
  size_t Running();
  size_t RunningOf(const std::string& person);
  const SessionConfig& Config() const { return config_; }

 private:
  void EndLocked(Session& s, const char* why, Clock::time_point now);
  SessionConfig config_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;  // by key
  unsigned long counter_ = 0;
};

// 32 random bytes as hex, and the hash the table keeps of such an id.
std::string RandomHex(size_t bytes);
std::string HashId(std::string_view id);
// Equal strings, in time independent of where they differ.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace varo::serve
