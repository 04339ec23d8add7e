// ConnectionPool: idle work connections kept by the environment, so that a unit of work does not pay
// a connect (about 10 ms on a PostgreSQL server, against 0.2 ms for a pooled one).
//
// A link is kept under the key of what it was connected with (remembered data source and credentials,
// or the remembered connection string, and the options). Only connections that were reset — open
// transaction rolled back, auto-commit back on — and are not known to be broken are given back; a
// link that the driver reports dead when it is taken is dropped and the next one is tried. Links kept
// under another key than the one asked for are stale (the remembered connection changed) and are
// dropped on the way.
#pragma once

#include <sql.h>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "db/dialect.h"

namespace varo {

struct PooledLink {
  SQLHDBC handle = SQL_NULL_HANDLE;
  Dialect dialect = Dialect::Unknown;
};

class ConnectionPool {
 public:
  static constexpr size_t kDefaultMaxIdle = 8;

  ConnectionPool() = default;
  ~ConnectionPool() { Clear(); }
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // The most recently given back live link kept under `key`, or nothing.
  std::optional<PooledLink> Take(const std::string& key);
  // Keeps a connected, reset link. Beyond the idle limit the oldest link is closed.
  void Give(const std::string& key, PooledLink link);
  // Disconnects and frees every idle link.
  void Clear();

  size_t IdleCount() const { return idle_.size(); }
  void SetMaxIdle(size_t n);

  // Counters for tests and the benchmark.
  struct Stats {
    size_t reused = 0;   // links handed out again
    size_t dropped = 0;  // links closed: dead, stale or beyond the limit
  };
  const Stats& GetStats() const { return stats_; }

  // Closes a link for good (disconnect, free).
  static void CloseLink(SQLHDBC handle);

 private:
  struct Entry {
    std::string key;
    PooledLink link;
  };
  std::deque<Entry> idle_;  // oldest first
  size_t maxIdle_ = kDefaultMaxIdle;
  Stats stats_;
};

}  // namespace varo
