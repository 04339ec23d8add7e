// The pool of idle work connections.
#include "db/connection_pool.h"

#include <sql.h>
#include <sqlext.h>

#include <sqlext.h>

namespace varo {
namespace {

// Asks the driver whether the link is known to be gone. Drivers that cannot tell count as alive; a
// link that died unnoticed fails its next statement, which marks it broken (see connection.cpp).
bool LinkIsDead(SQLHDBC handle) {
  SQLUINTEGER dead = SQL_CD_FALSE;
  SQLRETURN rc = SQLGetConnectAttr(handle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  return (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) && dead == SQL_CD_TRUE;
}

}  // namespace

bool ConnectionPool::StillAnswers(const Entry& entry) {
  if (entry.link.dialect == Dialect::SQLite) return true;
  if (std::chrono::steady_clock::now() - entry.since < checkAfter_) return true;
  ++stats_.checked;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (SQLAllocHandle(SQL_HANDLE_STMT, entry.link.handle, &stmt) != SQL_SUCCESS) return false;
  SQLCHAR query[] = "SELECT 1";
  SQLRETURN rc = SQLExecDirect(stmt, query, SQL_NTS);
  bool answered = rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return answered;
}

void ConnectionPool::CloseLink(SQLHDBC handle) {
  if (handle == SQL_NULL_HANDLE) return;
  SQLDisconnect(handle);
  SQLFreeHandle(SQL_HANDLE_DBC, handle);
}

void ConnectionPool::Close(Entry& entry) {
  if (entry.link.statements && entry.link.dialect == Dialect::SQLite) entry.link.statements->FreeAll();
  CloseLink(entry.link.handle);
  if (entry.link.statements) entry.link.statements->Forget();  // freed by the disconnect
}

std::optional<PooledLink> ConnectionPool::Take(const std::string& key) {
  while (!idle_.empty()) {
    Entry entry = std::move(idle_.back());
    idle_.pop_back();
    if (entry.key != key || LinkIsDead(entry.link.handle) || !StillAnswers(entry)) {
      Close(entry);
      ++stats_.dropped;
      continue;
    }
    ++stats_.reused;
    return std::move(entry.link);
  }
  return std::nullopt;
}

void ConnectionPool::Give(const std::string& key, PooledLink link) {
  idle_.push_back({key, std::move(link), std::chrono::steady_clock::now()});
  while (idle_.size() > maxIdle_) {
    Close(idle_.front());
    idle_.pop_front();
    ++stats_.dropped;
  }
}

void ConnectionPool::Clear() {
  for (Entry& entry : idle_) Close(entry);
  idle_.clear();
}

void ConnectionPool::SetMaxIdle(size_t n) {
  maxIdle_ = n;
  while (idle_.size() > maxIdle_) {
    Close(idle_.front());
    idle_.pop_front();
    ++stats_.dropped;
  }
}

}  // namespace varo
