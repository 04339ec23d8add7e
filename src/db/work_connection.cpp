// Work connections of the record engine, and the transaction scope that replaces them.
#include "db/work_connection.h"

#include "config/connection_settings.h"
#include "db/connection.h"
#include "db/environment.h"

namespace varo {
namespace {
// The connection of the innermost TransactionScope. It is a plain namespace-scope pointer, so
// every thread sees the same scope.
TSqlConnection* g_scoped = nullptr;
}  // namespace

WorkConnection::WorkConnection(WorkConnection&&) noexcept = default;
WorkConnection& WorkConnection::operator=(WorkConnection&&) noexcept = default;
WorkConnection::~WorkConnection() = default;

// Inside a scope the connection is borrowed and owned_ stays empty, so nothing is closed when w
// ends. Without an environment, w has no connection and ok() is false.
WorkConnection WorkConnection::Open() {
  WorkConnection w;
  if (g_scoped) {
    w.connection_ = g_scoped;
    return w;
  }
  if (!TheEnvironment) return w;
  w.owned_ = OpenWorkConnection(*TheEnvironment, 1, GlobalConnectionSettings().databaseName);
  w.connection_ = w.owned_.get();
  return w;
}

bool WorkConnection::ok() const {
  if (!connection_) return false;
  // A borrowed connection is not checked again; the scope's owner answers for it.
  if (!owned_) return true;  // the caller's transaction connection
  return SqlSucceeded(*owned_);
}

const char* WorkConnection::Message() const {
  if (!connection_) return "no database connection";
  return connection_->Message();
}

void WorkConnection::Reset() {
  owned_.reset();
  connection_ = nullptr;
}

// Each scope saves the one before it and its destructor restores it, so nested scopes must end in
// the reverse order of their creation.
TransactionScope::TransactionScope(TSqlConnection& connection) : previous_(g_scoped) { g_scoped = &connection; }

TransactionScope::~TransactionScope() { g_scoped = previous_; }

TSqlConnection* TransactionScope::Current() { return g_scoped; }

}  // namespace varo
