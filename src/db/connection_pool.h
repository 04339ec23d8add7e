// ConnectionPool: idle work connections kept by the environment, so that a unit of work does not pay
// a connect (about 10 ms on a PostgreSQL server, against 0.2 ms for a pooled one).
//
// A link is kept under the key of what it was connected with (remembered data source and credentials,
// or the remembered connection string, and the options). Only connections that were reset — open
// transaction rolled back, auto-commit back on — and are not known to be broken are given back; a
// link that the driver reports dead when it is taken is dropped and the next one is tried. Links kept
// under another key than the one asked for are stale (the remembered connection changed) and are
// dropped on the way. Drivers do not notice a server that ended an idle session, so a link to a
// server that sat idle for a while is asked a trivial query before it is handed out.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "db/dialect.h"
#include "db/odbc_types.h"
#include "db/statement_cache.h"

namespace varo {

struct PooledLink {
  odbc::Handle handle = nullptr;
  Dialect dialect = Dialect::Unknown;
  std::shared_ptr<StatementCache> statements;  // the statements kept prepared (PostgreSQL, SQLite)
};

class ConnectionPool {
 public:
  static constexpr size_t kDefaultMaxIdle = 8;

  ConnectionPool() = default;
  ~ConnectionPool() { Clear(); }
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // The most recently given back live link kept under `key`, or nothing.
  [[nodiscard]] std::optional<PooledLink> Take(const std::string& key);
  // Keeps a connected, reset link. Beyond the idle limit the oldest link is closed.
  void Give(const std::string& key, PooledLink link);
  // Disconnects and frees every idle link.
  void Clear();

  size_t IdleCount() const { return idle_.size(); }
  void SetMaxIdle(size_t n);
  // Links to a server idle at least this long are checked with a round trip before reuse (SQLite
  // links never are: there is no server to lose).
  void SetCheckAfter(std::chrono::milliseconds idle) { checkAfter_ = idle; }

  // Counters for tests and the benchmark.
  struct Stats {
    size_t reused = 0;   // links handed out again
    size_t dropped = 0;  // links closed: dead, stale or beyond the limit
    size_t checked = 0;  // round trips made to check an idle link
  };
  const Stats& GetStats() const { return stats_; }

  // Closes a link for good (disconnect, free).
  static void CloseLink(odbc::Handle handle);

 private:
  struct Entry {
    std::string key;
    PooledLink link;
    std::chrono::steady_clock::time_point since;
  };
  bool StillAnswers(const Entry& entry);
  static void Close(Entry& entry);
  std::deque<Entry> idle_;  // oldest first
  size_t maxIdle_ = kDefaultMaxIdle;
  std::chrono::milliseconds checkAfter_{5000};
  Stats stats_;
};

}  // namespace varo
