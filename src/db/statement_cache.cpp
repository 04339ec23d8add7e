// The statements kept prepared on a pooled work connection (see statement_cache.h).
#include "db/statement_cache.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

namespace varo {

// Each handle still held is freed here; seen_ holds only texts and needs nothing freed.
StatementCache::~StatementCache() {
  for (auto& entry : prepared_) SQLFreeHandle(SQL_HANDLE_STMT, entry.second);
}

// The search is linear and by exact text. A hit is removed from the list, so the caller owns the
// handle until it calls Put again.
SQLHSTMT StatementCache::Take(const std::string& text) {
  auto at = std::find_if(prepared_.begin(), prepared_.end(), [&](const auto& entry) { return entry.first == text; });
  if (at == prepared_.end()) return SQL_NULL_HSTMT;
  SQLHSTMT statement = at->second;
  prepared_.erase(at);
  return statement;
}

void StatementCache::Put(const std::string& text, SQLHSTMT statement) {
  // A second handle for a text already held is freed and the held one is kept. Each new text goes
  // to the front, so the 33rd distinct text frees the one at the back.
  const bool held =
      std::any_of(prepared_.begin(), prepared_.end(), [&](const auto& entry) { return entry.first == text; });
  if (held) {
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return;
  }
  prepared_.emplace_front(text, statement);
  while (prepared_.size() > kMaxPrepared) {
    SQLFreeHandle(SQL_HANDLE_STMT, prepared_.back().second);
    prepared_.pop_back();
  }
}

// The text moves to the front. Only 128 texts are remembered, so a text pushed out by 128 newer
// ones counts as new again.
bool StatementCache::SeenBefore(const std::string& text) {
  auto at = std::find(seen_.begin(), seen_.end(), text);
  const bool seen = at != seen_.end();
  if (seen) seen_.erase(at);
  seen_.push_front(text);
  if (seen_.size() > kMaxSeen) seen_.pop_back();
  return seen;
}

// Both lists are emptied after freeing, so the destructor later frees nothing twice.
void StatementCache::FreeAll() {
  for (auto& entry : prepared_) SQLFreeHandle(SQL_HANDLE_STMT, entry.second);
  prepared_.clear();
  seen_.clear();
}

void StatementCache::Forget() {
  prepared_.clear();
  seen_.clear();
}

}  // namespace varo
