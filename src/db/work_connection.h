// The connection a record-engine operation runs on.
//
// Normally every operation opens a work connection of its own (from the environment's pool) in
// auto-commit mode and gives it back at the end. A caller that wants a store or a delete, with every
// cascade and parent recalculation it causes, to be one transaction installs its own connection
// with a TransactionScope: while the scope lives, every operation of the engine runs on that
// connection (auto-commit off, so the caller's rollback undoes all of it).
#pragma once

#include <memory>

#include "db/connection.h"

namespace varo {

class WorkConnection {
 public:
  WorkConnection() = default;
  WorkConnection(WorkConnection&&) noexcept;
  WorkConnection& operator=(WorkConnection&&) noexcept;
  ~WorkConnection();

  // The scope's connection, or a new work connection. Check ok().
  [[nodiscard]] static WorkConnection Open();

  bool ok() const;
  TSqlConnection* get() const { return connection_; }
  TSqlConnection* operator->() const { return connection_; }
  explicit operator bool() const { return connection_ != nullptr; }
  // The diagnostic of a failed open, for error messages.
  const char* Message() const;
  void Reset();

 private:
  std::unique_ptr<TSqlConnection> owned_;
  TSqlConnection* connection_ = nullptr;
};

class TransactionScope {
 public:
  explicit TransactionScope(TSqlConnection& connection);
  ~TransactionScope();
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;
  // The connection of the innermost scope, or nullptr.
  static TSqlConnection* Current();

 private:
  TSqlConnection* previous_;
};

}  // namespace varo
