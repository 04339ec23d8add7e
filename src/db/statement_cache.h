// Statements kept prepared with a pooled work connection between units of work. A unit of work
// runs the same few texts again and again (the existence read, the related check, the INSERT of
// one entity), each on a statement of its own that would otherwise be prepared again every time:
// on PostgreSQL parsed and planned by the server, and freed with a round trip of its own; on
// SQLite compiled by the driver (which reads the tables' descriptions for it) at every SQLPrepare.
//
// On PostgreSQL a text is prepared on the server the second time it is seen on a link (a text run
// once, such as a search with its own clause, goes straight through); on SQLite the driver
// compiles every text at SQLPrepare anyway, so the first statement is kept. A kept statement has
// its cursor closed (on SQLite: reset, so that it holds no read of the database) and its
// parameters unbound until it is taken again. The cache is bounded: beyond kMaxPrepared the
// statement used longest ago is freed.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <utility>

#include "db/odbc_types.h"

namespace varo {

class StatementCache {
 public:
  static constexpr size_t kMaxPrepared = 32;
  static constexpr size_t kMaxSeen = 128;

  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  // Frees the statements still held (a link that is still connected).
  ~StatementCache();

  // The statement prepared for `text`, taken out of the cache, or null.
  [[nodiscard]] odbc::Handle Take(const std::string& text);
  // Keeps a statement prepared for `text` (cursor closed, parameters reset). A statement for a
  // text already held, or one beyond the limit, is freed.
  void Put(const std::string& text, odbc::Handle statement);
  // Notes that `text` is about to run; true when it ran on this link before (worth preparing).
  bool SeenBefore(const std::string& text);
  // Drops every statement without freeing it: the link was disconnected, which freed them.
  void Forget();
  // Frees every statement held, before the link is disconnected (SQLite: the driver refuses to
  // close a database that still has compiled statements).
  void FreeAll();

  size_t PreparedCount() const { return prepared_.size(); }

 private:
  std::list<std::pair<std::string, odbc::Handle>> prepared_;  // most recently used first
  std::list<std::string> seen_;                               // most recently seen first
};

}  // namespace varo
