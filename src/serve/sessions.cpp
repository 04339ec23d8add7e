// Session processes: start, look-up, idle end, reaping.
#include "serve/sessions.h"

#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <thread>

#include "serve/upstream.h"
#include "sys/process.h"

namespace varo::serve {

// Returns twice `bytes` hex characters: the buffer holds one more for the terminator that
// sodium_bin2hex writes, and pop_back drops it. For example, 32 bytes give a 65-character buffer
// and a 64-character id.
std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

// Hashes the id unkeyed to 32 bytes and returns 64 hex characters; the 65th array slot is the
// terminator where the string ends.
std::string HashId(std::string_view id) {
  unsigned char hash[32];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(id.data()), id.size(), nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return hex;
}

bool SameSecret(std::string_view a, std::string_view b) {
  // Two empty strings never count as equal. Strings of different lengths fail at once, so only the
  // length, not the content, affects the time taken.
  if (a.size() != b.size() || a.empty()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

SessionTable::SessionTable(SessionConfig config) : config_(std::move(config)) {}

SessionTable::~SessionTable() { EndAll(); }

// Stores raw steady_clock ticks in the atomic, so any thread can touch a session without the table
// lock. Housekeep turns the ticks back into a time point.
void SessionTable::Touch(Session& s) { s.lastActive = Clock::now().time_since_epoch().count(); }

size_t SessionTable::Running() {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  // Ended sessions still remembered in the table are not counted.
  for (const auto& [key, s] : sessions_) n += s->ended ? 0 : 1;
  return n;
}

size_t SessionTable::RunningOf(const std::string& person) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const auto& [key, s] : sessions_) n += !s->ended && s->person == person ? 1 : 0;
  return n;
}

// The cookie goes only to the caller; the table keys the session by its hash. The slot is reserved
// under the lock, the child is started outside it, and then the socket is polled. *out is set only
// on kOk.
SessionTable::Opened SessionTable::Open(const std::string& person, const std::string& password, std::string* cookie,
                                        std::shared_ptr<Session>* out) {
  std::ostream& log = config_.log ? *config_.log : std::cerr;
  auto s = std::make_shared<Session>();
  *cookie = RandomHex(32);
  s->key = HashId(*cookie);
  s->csrf = RandomHex(32);
  s->person = person;
  s->token = RandomHex(16);
  Touch(*s);
  {
    // The slot is taken before the process starts, so that concurrent sign-ins cannot pass the
    // limits together.
    std::lock_guard<std::mutex> lock(mutex_);
    int total = 0, mine = 0;
    for (const auto& [key, other] : sessions_) {
      if (other->ended) continue;
      ++total;
      mine += other->person == person ? 1 : 0;
    }
    // A refusal here comes before the session is inserted, so nothing needs undoing. For example,
    // 50 running sessions with maxSessions 50 give kServerFull.
    if (total >= config_.maxSessions) return Opened::kServerFull;
    if (mine >= config_.maxPerPerson) return Opened::kPersonFull;
    // counter_ only grows under the lock, so each session gets its own socket name: s1.sock,
    // s2.sock, and so on.
    s->socketPath = config_.runFolder + "/s" + std::to_string(++counter_) + ".sock";
    sessions_[s->key] = s;
  }
  std::vector<std::string> arguments = {config_.dmdFile, "--display-socket", s->socketPath,
                                        "--no-browser",  "--user",           person};
  std::vector<std::string> environment = {"VARO_DISPLAY_TOKEN=" + s->token};
  if (config_.passPassword) environment.push_back("VARO_PASSWORD=" + password);
  int error = 0;
  const pid_t pid = sys::StartChild(config_.program, arguments, environment, &error);
  // A failed session stays in the table, marked ended, so Housekeep can reap its process and Find
  // can still report it.
  auto fail = [&](const std::string& why) {
    log << "varo serve: the session of " << person << " could not start: " << why << std::endl;
    std::lock_guard<std::mutex> lock(mutex_);
    EndLocked(*s, "ended", Clock::now());  // the housekeeper reaps the process and forgets it later
    return Opened::kFailed;
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Written under the lock because Housekeep reads pid there; a failed start stores -1, which
    // Housekeep never waits on.
    s->pid = pid;
  }
  if (pid < 0) return fail(std::string("cannot run ") + config_.program + ": " + std::strerror(error));
  // Until its display answers; a process that ends meanwhile has failed (the housekeeper reaps it).
  const auto deadline = Clock::now() + config_.startTimeout;
  for (;;) {
    if (SocketAnswers(s->socketPath)) break;
    bool gone;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // reaped is set by Housekeep on another thread. Without this check, a child that crashed at
      // start would hold Open until the deadline.
      gone = s->reaped || s->ended;
    }
    if (gone) return fail("the program ended at once");
    if (Clock::now() > deadline) return fail("its display did not start in time");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  log << "varo serve: session " << s->pid << " started for " << person << std::endl;
  *out = s;
  return Opened::kOk;
}

std::shared_ptr<Session> SessionTable::Find(std::string_view cookie) {
  // Any id that is not the 64 characters RandomHex(32) makes is refused before hashing.
  if (cookie.size() != 64) return nullptr;
  const std::string key = HashId(cookie);
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sessions_.find(key);
  return it == sessions_.end() ? nullptr : it->second;
}

// The caller must hold mutex_. A second call does nothing, so the first reason is the one kept.
// SIGTERM goes only to a live, unreaped pid, and killAt sets when Housekeep escalates.
void SessionTable::EndLocked(Session& s, const char* why, Clock::time_point now) {
  if (s.ended) return;
  s.ended = true;
  s.why = why;
  s.endedAt = now;
  s.killAt = now + kKillAfter;
  if (s.pid > 0 && !s.reaped) kill(s.pid, SIGTERM);
  // Closes idle pooled connections and stops the pool from keeping returned ones.
  s.connections.Clear();
}

void SessionTable::End(const std::shared_ptr<Session>& s, const char* why) {
  std::lock_guard<std::mutex> lock(mutex_);
  EndLocked(*s, why, Clock::now());
}

void SessionTable::Housekeep(Clock::time_point now) {
  std::ostream& log = config_.log ? *config_.log : std::cerr;
  std::lock_guard<std::mutex> lock(mutex_);
  size_t remembered = 0;
  // For each session, in order: reap a finished process, end an idle one, escalate to SIGKILL, and
  // forget an old ended one.
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    Session& s = *it->second;
    if (s.pid > 0 && !s.reaped) {
      int status = 0;
      if (waitpid(s.pid, &status, WNOHANG) == s.pid) {
        s.reaped = true;
        // Logged only when the process ended by itself; after End, the session is already marked
        // ended.
        if (!s.ended) {
          log << "varo serve: session " << s.pid << " of " << s.person << " ended ("
              << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                      : "exit status " + std::to_string(WEXITSTATUS(status)))
              << ")" << std::endl;
        }
        EndLocked(s, "ended", now);
        unlink(s.socketPath.c_str());  // a crashed display leaves its socket behind
      }
    }
    if (!s.ended && now - Clock::time_point(Clock::duration(s.lastActive.load())) > config_.idle) {
      log << "varo serve: session " << s.pid << " of " << s.person << " ended after "
          << std::chrono::duration_cast<std::chrono::seconds>(config_.idle).count() << " idle seconds" << std::endl;
      EndLocked(s, "idle", now);
    }
    // SIGKILL is repeated every kKillAfter until waitpid reaps the process.
    if (s.ended && !s.reaped && s.pid > 0 && now > s.killAt) {
      kill(s.pid, SIGKILL);
      s.killAt = now + kKillAfter;
    }
    // Only ended sessions with no process left are counted and kept, for kRemember (60 minutes)
    // after they ended.
    if (s.ended && (s.reaped || s.pid <= 0)) {
      ++remembered;
      if (now - s.endedAt > kRemember) {
        it = sessions_.erase(it);
        continue;
      }
    }
    ++it;
  }
  // Bounded memory of ended sessions: the oldest go first.
  while (remembered > kMaxRemembered) {
    auto oldest = sessions_.end();
    // Only sessions with reaped set are candidates. When none is found, the loop stops even if
    // remembered is still above the limit.
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
      if (it->second->ended && it->second->reaped &&
          (oldest == sessions_.end() || it->second->endedAt < oldest->second->endedAt))
        oldest = it;
    }
    if (oldest == sessions_.end()) break;
    sessions_.erase(oldest);
    --remembered;
  }
}

void SessionTable::EndAll() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [key, s] : sessions_) EndLocked(*s, "stopped", Clock::now());
  }
  // The 7-second deadline, kKillAfter plus 2 seconds, leaves Housekeep time to send SIGKILL after
  // 5 seconds and reap the process.
  const auto deadline = Clock::now() + kKillAfter + std::chrono::seconds(2);
  for (;;) {
    Housekeep(Clock::now());
    bool waiting = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& [key, s] : sessions_) waiting = waiting || (s->pid > 0 && !s->reaped);
    }
    if (!waiting || Clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace varo::serve
