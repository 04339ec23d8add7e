// Connections: connect forms, transactions, work connections and their pooling.
#include "db/connection.h"

#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <cstdio>

#include "db/diagnostics.h"
#include "db/environment.h"
#include "db/spy_log.h"
#include "db/statement.h"

namespace varo {
namespace {

constexpr int kCompletedStringSize = 1024;

SQLPOINTER AttrValue(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }

// True when a connection string names a driver or a data source, so that it can connect again.
// (The SQLite driver completes a driver string into one with an empty DSN and no driver.)
bool NamesDriverOrDataSource(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) break;
    std::string key;
    for (char c : text.substr(i, eq - i)) {
      if (c != ' ') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    size_t end = eq + 1;
    if (end < text.size() && text[end] == '{') {
      size_t close = text.find('}', end);
      end = close == std::string_view::npos ? text.size() : close + 1;
    }
    size_t semi = text.find(';', end);
    size_t valueEnd = semi == std::string_view::npos ? text.size() : semi;
    if ((key == "DRIVER" || key == "DSN" || key == "FILEDSN") && valueEnd > eq + 1) return true;
    i = valueEnd + 1;
  }
  return false;
}

}  // namespace

TSqlConnection::TSqlConnection(TSqlEnvironment& environment) : TSqlHandle(SQL_HANDLE_DBC), environment_(&environment) {
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, environment.Handle(), &handle_);
  // The allocation's outcome is the environment's to report.
  environment.NoteAllocation(rc);
  returnCode_ = rc;
}

TSqlConnection::TSqlConnection(TSqlEnvironment& environment, PooledLink link, std::string key, PoolLinkTag)
    : TSqlHandle(SQL_HANDLE_DBC),
      environment_(&environment),
      connected_(true),
      dialect_(link.dialect),
      reused_(true),
      poolKey_(std::move(key)),
      statements_(std::move(link.statements)) {
  handle_ = link.handle;
}

TSqlConnection::~TSqlConnection() {
  // Whether it is closed or reset for the pool, an open transaction ends in a rollback.
  NotifyParticipants(false);
  if (handle_ == SQL_NULL_HANDLE) return;
  // A write transaction begun by statement (SQLite) is rolled back the same way; a link whose
  // rollback failed is not given to anyone else.
  if (sqliteWriteOpen_ && !SqlSucceeded(EndSqliteWrite(false))) broken_ = true;
  if (!poolKey_.empty() && connected_ && !broken_ && openStatements_ == 0 && ResetForReuse()) {
    environment_->Pool().Give(poolKey_, {handle_, dialect_, std::move(statements_)});
    return;
  }
  if (connected_) {
    // A transaction left open is rolled back first: a driver may refuse to disconnect (25000)
    // and keep its locks.
    if (InTransaction()) SQLEndTran(SQL_HANDLE_DBC, handle_, SQL_ROLLBACK);
    if (statements_ && dialect_ == Dialect::SQLite) statements_->FreeAll();
    SQLDisconnect(handle_);
    if (statements_) statements_->Forget();  // the disconnect freed them
  }
  SQLFreeHandle(SQL_HANDLE_DBC, handle_);
}

void TSqlConnection::NoteResult(const char* sqlState) {
  if (IsConnectionLostState(sqlState)) broken_ = true;
}

void TSqlConnection::ReadDialect() {
  SQLCHAR name[128] = {};
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLGetInfo(handle_, SQL_DBMS_NAME, name, sizeof name, &length);
  dialect_ = SqlSucceeded(rc) ? DialectFromDbmsName(reinterpret_cast<const char*>(name)) : Dialect::Unknown;
}

int32_t TSqlConnection::ConnectDsn(std::string_view dataSource, std::string_view userId, std::string_view password,
                                   unsigned options) {
  const std::string dsn(dataSource), uid(userId), pwd(password);
  if ((options & 1u) == 0) { SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, AttrValue(SQL_AUTOCOMMIT_OFF), 0); }
  SQLRETURN rc = SQLConnect(handle_, (SQLCHAR*)dsn.c_str(), SQL_NTS, (SQLCHAR*)uid.c_str(), SQL_NTS,
                            (SQLCHAR*)pwd.c_str(), SQL_NTS);
  Record(rc, DiagnosticsWhen::OnFailure);
  NoteResult(sqlState_);
  connected_ = true;
  if (SqlSucceeded(rc)) {
    ReadDialect();
    // Only a data source that worked is remembered: work connections would otherwise retry a
    // failing one for every unit of work.
    if (dsn != environment_->DataSourceName() || uid != environment_->UserId() || pwd != environment_->Password()) {
      environment_->RememberDataSource(dsn, uid, pwd, options);
    }
  }
  return returnCode_;
}

int32_t TSqlConnection::ConnectDriver(std::string_view connectionString, unsigned options) {
  const std::string in(connectionString);
  SQLCHAR out[kCompletedStringSize] = {};
  SQLSMALLINT outLength = 0;
  // There is no parent window to prompt in: the driver is never asked to prompt.
  SQLRETURN rc = SQLDriverConnect(handle_, nullptr, (SQLCHAR*)in.c_str(), static_cast<SQLSMALLINT>(in.size()), out,
                                  sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
  Record(rc, DiagnosticsWhen::OnFailure);
  NoteResult(sqlState_);
  connected_ = true;
  if (SqlSucceeded(rc)) {
    ReadDialect();
    if ((options & 1u) == 0) { SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, AttrValue(SQL_AUTOCOMMIT_OFF), 0); }
    // A completed string cut at the buffer's end, or one that names neither a driver nor a data
    // source, would not connect again: then the string given is remembered.
    std::string completed;
    if (outLength > 0 && outLength < kCompletedStringSize) {
      completed.assign(reinterpret_cast<const char*>(out), outLength);
    }
    environment_->RememberConnectionString(NamesDriverOrDataSource(completed) ? std::move(completed) : in, options);
  }
  return returnCode_;
}

int32_t TSqlConnection::Disconnect() {
  if (statements_ && dialect_ == Dialect::SQLite) statements_->FreeAll();
  SQLRETURN rc = SQLDisconnect(handle_);
  Record(rc, DiagnosticsWhen::OnFailure);
  connected_ = false;
  if (statements_) statements_->Forget();
  statements_.reset();
  poolKey_.clear();
  return returnCode_;
}

int32_t TSqlConnection::EndTransaction(SQLSMALLINT completion) {
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, handle_, completion);
  Record(rc, DiagnosticsWhen::OnFailure);
  NoteResult(sqlState_);
  // A failed commit leaves the transaction open (the caller still decides); a failed rollback
  // leaves nothing that the participants could rely on either way.
  if (SqlSucceeded(rc) || completion == SQL_ROLLBACK) NotifyParticipants(completion == SQL_COMMIT && SqlSucceeded(rc));
  return returnCode_;
}

bool TSqlConnection::InTransaction() const {
  if (handle_ == SQL_NULL_HANDLE || !connected_) return false;
  if (sqliteWriteOpen_) return true;
  SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
  if (!SqlSucceeded(SQLGetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr))) { return false; }
  return autoCommit == SQL_AUTOCOMMIT_OFF;
}

void TSqlConnection::Enlist(std::weak_ptr<TransactionParticipant> participant) {
  participants_.push_back(std::move(participant));
}

void TSqlConnection::NotifyParticipants(bool committed) {
  // A participant may enlist again or end while being told: work on a list of our own.
  std::vector<std::weak_ptr<TransactionParticipant>> told;
  told.swap(participants_);
  for (std::weak_ptr<TransactionParticipant>& weak : told) {
    if (std::shared_ptr<TransactionParticipant> p = weak.lock()) p->TransactionEnded(committed);
  }
}

int TSqlConnection::SetCursorFetchRows(int rows) {
  // psqlODBC's connection attribute for its Fetch setting.
  constexpr SQLINTEGER kPsqlOdbcFetch = 65541;
  if (dialect_ != Dialect::PostgreSQL || rows < 1) return 0;
  SQLINTEGER before = 0;
  if (!SqlSucceeded(SQLGetConnectAttr(handle_, kPsqlOdbcFetch, &before, 0, nullptr)) || before < 1) return 0;
  if (!SqlSucceeded(
          SQLSetConnectAttr(handle_, kPsqlOdbcFetch, reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(rows)), 0))) {
    return 0;
  }
  return static_cast<int>(before);
}

int32_t TSqlConnection::ExecControl(const char* text) {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, handle_, &statement);
  if (!SqlSucceeded(rc)) return Record(rc, DiagnosticsWhen::OnFailure);
  rc = SQLExecDirect(statement, (SQLCHAR*)text, SQL_NTS);
  if (SqlSucceeded(rc)) {
    ClearDiagnostics();
    returnCode_ = rc;
  } else {
    SQLCHAR state[6] = {}, message[kMessageSize] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SqlSucceeded(SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message, sizeof message, &length))) {
      state[0] = 0;
      message[0] = 0;
    }
    RecordOwn(rc, reinterpret_cast<const char*>(state), reinterpret_cast<const char*>(message));
    nativeError_ = native;
    NoteResult(sqlState_);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return returnCode_;
}

int32_t TSqlConnection::StartSqliteWrite() {
  // The driver in auto-commit mode passes the transaction's statements through as they are.
  SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
  SQLGetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr);
  if (autoCommit == SQL_AUTOCOMMIT_OFF) {
    SQLRETURN set = SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, AttrValue(SQL_AUTOCOMMIT_ON), 0);
    if (!SqlSucceeded(set)) return Record(set, DiagnosticsWhen::OnFailure);
    sqliteWriteOwnsAutoCommit_ = true;
  }
  const int32_t rc = ExecControl("BEGIN IMMEDIATE");
  if (SqlSucceeded(rc)) {
    sqliteWriteOpen_ = true;
  } else if (sqliteWriteOwnsAutoCommit_) {
    SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, AttrValue(SQL_AUTOCOMMIT_OFF), 0);
    sqliteWriteOwnsAutoCommit_ = false;
  }
  return rc;
}

int32_t TSqlConnection::EndSqliteWrite(bool commit) {
  const int32_t rc = ExecControl(commit ? "COMMIT" : "ROLLBACK");
  // A failed commit leaves the transaction open for the caller's rollback; after a rollback,
  // failed or not (SQLite may have rolled back by itself already), nothing is left to end.
  if (commit && !SqlSucceeded(rc)) return rc;
  sqliteWriteOpen_ = false;
  if (sqliteWriteOwnsAutoCommit_) {
    SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, AttrValue(SQL_AUTOCOMMIT_OFF), 0);
    sqliteWriteOwnsAutoCommit_ = false;
  }
  NotifyParticipants(commit && SqlSucceeded(rc));
  return rc;
}

int32_t TSqlConnection::StartTransaction() {
  if (SqlSpyOn) SqlSpyLog("Start transaction\n");
  if (sqliteWriteOpen_) {
    const int32_t ended = EndSqliteWrite(true);
    if (!SqlSucceeded(ended)) return ended;
  }
  int32_t rc = EndTransaction(SQL_COMMIT);
  if (!SqlSucceeded(rc)) return rc;
  // SQLite: the transaction takes the write lock as it begins, waiting for it up to the busy
  // time-out. Begun as a reader (the driver's own BEGIN), it would be refused at once, without
  // waiting, when its first write found another connection holding the lock or having written
  // since it read.
  if (dialect_ == Dialect::SQLite) return StartSqliteWrite();
  if (!SqlSucceeded(rc)) return rc;
  SQLULEN autoCommit = SQL_AUTOCOMMIT_OFF;
  SQLGetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr);
  if (autoCommit == SQL_AUTOCOMMIT_ON) {
    SQLRETURN set = SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, AttrValue(SQL_AUTOCOMMIT_OFF), 0);
    if (!SqlSucceeded(set)) {
      Record(set, DiagnosticsWhen::OnFailure);
      return returnCode_;
    }
    transactionOwnsAutoCommit_ = true;
  }
  return rc;
}

int32_t TSqlConnection::Commit() {
  if (SqlSpyOn) SqlSpyLog("Commit\n");
  if (sqliteWriteOpen_) return EndSqliteWrite(true);
  int32_t rc = EndTransaction(SQL_COMMIT);
  if (transactionOwnsAutoCommit_ && SqlSucceeded(rc)) {
    SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, AttrValue(SQL_AUTOCOMMIT_ON), 0);
    transactionOwnsAutoCommit_ = false;
  }
  return rc;
}

int32_t TSqlConnection::Rollback() {
  if (SqlSpyOn) SqlSpyLog("Rollback\n");
  if (sqliteWriteOpen_) return EndSqliteWrite(false);
  int32_t rc = EndTransaction(SQL_ROLLBACK);
  if (transactionOwnsAutoCommit_ && SqlSucceeded(rc)) {
    SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, AttrValue(SQL_AUTOCOMMIT_ON), 0);
    transactionOwnsAutoCommit_ = false;
  }
  return rc;
}

bool TSqlConnection::ResetForReuse() {
  SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
  if (!SqlSucceeded(SQLGetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr))) { return false; }
  if (autoCommit != SQL_AUTOCOMMIT_ON) {
    if (!SqlSucceeded(SQLEndTran(SQL_HANDLE_DBC, handle_, SQL_ROLLBACK))) return false;
    if (!SqlSucceeded(SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, AttrValue(SQL_AUTOCOMMIT_ON), 0))) {
      return false;
    }
  }
  return true;
}

std::unique_ptr<TSqlConnection> OpenWorkConnection(TSqlEnvironment& environment, int reconnect,
                                                   std::string_view databaseName) {
  std::unique_ptr<TSqlConnection> connection;
  if (reconnect == 1) {
    std::string key = environment.WorkConnectionKey();
    if (!key.empty()) {
      if (std::optional<PooledLink> link = environment.Pool().Take(key)) {
        connection.reset(new TSqlConnection(environment, *link, std::move(key), TSqlConnection::PoolLinkTag{}));
        // Pooled links are kept in auto-commit mode; options bit 0 clear asks for it off.
        if ((environment.Options() & 1u) == 0) {
          SQLSetConnectAttr(connection->handle_, SQL_ATTR_AUTOCOMMIT, AttrValue(SQL_AUTOCOMMIT_OFF), 0);
        }
      }
    }
  }
  if (!connection) {
    connection = std::make_unique<TSqlConnection>(environment);
    if (reconnect == 1) {
      bool connected = false;
      if (!environment.DataSourceName().empty()) {
        const std::string dsn = environment.DataSourceName(), uid = environment.UserId(), pwd = environment.Password();
        connected = SqlSucceeded(connection->ConnectDsn(dsn, uid, pwd, environment.Options()));
      }
      // The connection string is the way in when there is no data source, or when it failed: a
      // second connect on a connected handle would only fail.
      if (!connected && !environment.ConnectionString().empty()) {
        const std::string text = environment.ConnectionString();
        connected = SqlSucceeded(connection->ConnectDriver(text, environment.Options()));
      }
      if (connected) {
        connection->poolKey_ = environment.WorkConnectionKey();
        if (connection->dialect_ == Dialect::PostgreSQL || connection->dialect_ == Dialect::SQLite) {
          connection->statements_ = std::make_shared<StatementCache>();
        }
      }
    }
  }
  // SQLite and PostgreSQL connections name their database; "USE" would change nothing there.
  if (!databaseName.empty() && connection->GetDialect() == Dialect::Unknown) {
    char text[600];
    std::snprintf(text, sizeof text, "USE %.*s", static_cast<int>(databaseName.size()), databaseName.data());
    TSqlStatement use(*connection);
    // A DBMS that refuses USE keeps the login's default database; the statements that follow
    // report what they cannot find there.
    (void)use.ExecDirect(text);
  }
  return connection;
}

std::unique_ptr<TSqlConnection> OpenSavepointingConnection(TSqlEnvironment& environment,
                                                           std::string_view databaseName) {
  std::unique_ptr<TSqlConnection> connection = OpenWorkConnection(environment, 1, databaseName);
  if (!SqlSucceeded(*connection) || connection->GetDialect() != Dialect::PostgreSQL ||
      environment.ConnectionString().empty()) {
    return connection;
  }
  // A later keyword wins in psqlODBC's connection string, so this overrides the user's level.
  auto own = std::make_unique<TSqlConnection>(environment);
  std::string text = environment.ConnectionString();
  if (text.back() != ';') text += ';';
  text += "Protocol=7.4-0";
  if (!SqlSucceeded(own->ConnectDriver(text, environment.Options()))) return connection;
  own->statements_ = std::make_shared<StatementCache>();
  return own;  // the pooled link goes back to the pool
}

}  // namespace varo
