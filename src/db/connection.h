// TSqlConnection: one ODBC connection, its connect forms, the three transaction calls, and
// OpenWorkConnection, which gives every unit of work a connection of its own.
//
// Work connections come from the environment's pool when one is idle, so a unit of work does not
// pay a connect; seen from above nothing changes: each operation has its own connection, in
// auto-commit mode, and destroying it ends its use. A connection given back is reset first (an open
// transaction rolled back, auto-commit back on); one that lost its link to the server, or whose
// reset failed, is closed instead and never handed out again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection_pool.h"
#include "db/dialect.h"
#include "db/sql_handle.h"

namespace varo {

class TSqlEnvironment;

// State held outside the database that must follow the outcome of a connection's open
// transaction (a record whose fields took the values it wrote): told once, when the transaction
// ends.
class TransactionParticipant {
 public:
  virtual ~TransactionParticipant() = default;
  // `committed` false: rolled back, or the connection went away with the transaction open.
  virtual void TransactionEnded(bool committed) = 0;
};

class TSqlConnection : public TSqlHandle {
 public:
  // Allocates a connection under the environment (not connected). The environment's return code
  // and diagnostics tell how the allocation went.
  explicit TSqlConnection(TSqlEnvironment& environment);
  // Disconnects when marked connected (a failure is ignored) and frees the handle; a pooled work
  // connection is reset and given back to the pool instead.
  ~TSqlConnection();

  // Connects with a data source and credentials. Options bit 0 clear: auto-commit off first. The
  // environment remembers a successful data source. Marked connected whatever the result.
  [[nodiscard]] int32_t ConnectDsn(std::string_view dataSource, std::string_view userId, std::string_view password,
                                   unsigned options);
  // Connects with a connection string, without prompting. The completed string the driver returns
  // replaces the environment's remembered one. Options bit 0 clear: auto-commit off after the
  // connect. Marked connected whatever the result.
  [[nodiscard]] int32_t ConnectDriver(std::string_view connectionString, unsigned options);
  int32_t Disconnect();

  // Commits pending work and begins a transaction: auto-commit is switched off until the commit or
  // rollback that ends it, so that the statements in between are one unit. On SQLite the
  // transaction is begun by statement instead ("BEGIN IMMEDIATE", the driver left in auto-commit
  // mode meanwhile): it takes the write lock as it begins, waiting for it up to the busy time-out,
  // where one begun as a reader fails at once at its first write when another connection holds the
  // lock.
  [[nodiscard]] int32_t StartTransaction();
  // Commit or roll back, then give the connection its auto-commit mode back when StartTransaction
  // took it away. Each is written to the statement log when it is on.
  [[nodiscard]] int32_t Commit();
  [[nodiscard]] int32_t Rollback();
  // True while auto-commit is off, so that the statements run now wait for a commit or rollback.
  [[nodiscard]] bool InTransaction() const;
  // Registers `participant` (held weakly) to be told how the open transaction ends: at the commit
  // or rollback that ends it, or, as a rollback, when the connection is destroyed or given back to
  // the pool first.
  void Enlist(std::weak_ptr<TransactionParticipant> participant);

  bool Connected() const { return connected_; }
  TSqlEnvironment* Environment() const { return environment_; }
  // The dialect of the DBMS this connection talks to (Unknown before a successful connect).
  Dialect GetDialect() const { return dialect_; }
  // True once a call on the connection or one of its statements reported a lost connection.
  bool Broken() const { return broken_; }
  // True when this connection was taken from the pool rather than connected for this unit of work.
  bool Reused() const { return reused_; }

  // PostgreSQL: the rows a query's cursor fetches per round trip, for statements allocated from
  // now on (the connection string's Fetch, 100 in ours). Returns the number in force before, or 0
  // where there is none (another DBMS, or a driver without the setting). A caller that changes it
  // on a pooled work connection sets it back before the connection goes back.
  int SetCursorFetchRows(int rows);

  // The statements kept prepared with this work connection's link (PostgreSQL and SQLite work
  // connections only; see db/statement_cache.h), or null.
  StatementCache* Statements() const { return statements_.get(); }

  // Bookkeeping of the statements on this connection (called by TSqlStatement).
  void NoteStatementOpened() { ++openStatements_; }
  void NoteStatementClosed() { --openStatements_; }
  void NoteResult(const char* sqlState);

 private:
  struct PoolLinkTag {};
  TSqlConnection(TSqlEnvironment& environment, PooledLink link, std::string key, PoolLinkTag);
  friend std::unique_ptr<TSqlConnection> OpenWorkConnection(TSqlEnvironment&, int, std::string_view);
  friend std::unique_ptr<TSqlConnection> OpenSavepointingConnection(TSqlEnvironment&, std::string_view);

  void ReadDialect();
  [[nodiscard]] int32_t EndTransaction(odbc::SmallInt completion);
  // Executes a transaction-control text directly; its diagnostics become the connection's.
  [[nodiscard]] int32_t ExecControl(const char* text);
  // SQLite's write transaction begun by statement (see StartTransaction), and its end.
  [[nodiscard]] int32_t StartSqliteWrite();
  [[nodiscard]] int32_t EndSqliteWrite(bool commit);
  void NotifyParticipants(bool committed);
  // Rolls back and restores auto-commit so the link can serve the next unit of work.
  [[nodiscard]] bool ResetForReuse();

  TSqlEnvironment* environment_;
  bool connected_ = false;
  Dialect dialect_ = Dialect::Unknown;
  bool broken_ = false;
  bool reused_ = false;
  bool transactionOwnsAutoCommit_ = false;
  bool sqliteWriteOpen_ = false;            // a "BEGIN IMMEDIATE" not yet ended
  bool sqliteWriteOwnsAutoCommit_ = false;  // auto-commit was off before it and goes back off
  int openStatements_ = 0;
  std::string poolKey_;  // set on work connections that may go back to the pool
  std::vector<std::weak_ptr<TransactionParticipant>> participants_;
  std::shared_ptr<StatementCache> statements_;
};

// Opens the connection of one unit of work. With reconnect 1 it is connected from what the
// environment remembered (a pooled connection when one is idle); then, when `databaseName` is not
// empty and the DBMS is one whose databases are chosen by "USE" (not SQLite or PostgreSQL, where the
// connection names the database), "USE <name>" is executed directly and its result not checked.
// Never returns null; test SqlSucceeded on the result when the connect matters.
[[nodiscard]] std::unique_ptr<TSqlConnection> OpenWorkConnection(TSqlEnvironment& environment, int reconnect,
                                                                 std::string_view databaseName);

// Opens a work connection (reconnect 1) for a caller that runs many units of work in one
// transaction and undoes a failed one itself, with a savepoint of its own around each (the import).
// On PostgreSQL the driver otherwise wraps every statement of a transaction in a savepoint of its
// own, a second round trip per statement; there, when the environment connects by a connection
// string, the link is opened with that switched off ("Protocol=7.4-0", psqlODBC's "no rollback on
// errors") and is never pooled. Elsewhere it is OpenWorkConnection's link. Never returns null.
[[nodiscard]] std::unique_ptr<TSqlConnection> OpenSavepointingConnection(TSqlEnvironment& environment,
                                                                         std::string_view databaseName);

}  // namespace varo
