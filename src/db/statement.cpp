// Statements: execution with dialect rewriting, the database commands, parameters and readers.
//
// Sections: construction | prepare and execute | database commands | parameters | readers
#include "db/statement.h"

#include <sql.h>
#include <sqlext.h>
#include "sys/text_compare.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "db/connection.h"
#include "db/diagnostics.h"
#include "db/spy_log.h"
#include "db/statement_cache.h"
#include "values/scratch_string.h"

namespace varo {
namespace {

// The table "create database" leaves in a new SQLite database file.
constexpr const char* kSqliteMarkTable = "VARO_DATABASE";

using sys::EqualsNoCase;

// Skips leading white space and then takes letters only. "  select*from t" gives "select", while
// "(SELECT" gives "" because the parenthesis is not a letter.
std::string_view FirstWord(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  size_t end = start;
  while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
  return text.substr(start, end - start);
}

// ODBC takes non-const SQLCHAR*, and the driver only reads it here. The string must outlive the
// call it is passed to.
SQLCHAR* SqlText(const std::string& text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())); }

}  // namespace

// ---- construction ---------------------------------------------------------------------------

TSqlStatement::TSqlStatement(TSqlConnection& connection)
    : TSqlHandle(SQL_HANDLE_STMT), connection_(&connection), dialect_(connection.GetDialect()) {
  // The statement is counted as open on the connection only when a handle was really allocated,
  // and the destructor counts it closed under the same condition.
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &handle_);
  if (SqlSucceeded(rc)) {
    connection.NoteStatementOpened();
    Record(rc, DiagnosticsWhen::Always);
  } else {
    // Without a statement handle the reason sits on the connection.
    handle_ = SQL_NULL_HANDLE;
    returnCode_ = rc;
    ReadDiagnosticRecord(SQL_HANDLE_DBC, connection.Handle(), sqlState_, &nativeError_, message_, kMessageSize);
  }
}

// The block bindings go first, so no handle kept for reuse still points at this object's buffers.
// A server-prepared handle is closed and its parameters reset before it goes to the cache, because
// the parameter nodes in params_ are destroyed right after. A broken connection's handles are
// freed instead.
TSqlStatement::~TSqlStatement() {
  columns_.clear();
  UnbindBlock();
  if (handle_ != SQL_NULL_HANDLE) {
    if (preparedOnServer_ && cache_ && !connection_->Broken()) {
      SQLFreeStmt(handle_, SQL_CLOSE);
      SQLFreeStmt(handle_, SQL_RESET_PARAMS);
      cache_->Put(CacheKey(), handle_);
    } else {
      SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    }
    connection_->NoteStatementClosed();
  }
  params_.clear();
}

// Gives the prepared handle back to the cache, or frees it, and continues on a freshly allocated
// one. Only when allocation fails is the old handle kept, closed, to be prepared again.
void TSqlStatement::ReleasePrepared() {
  if (!preparedOnServer_ || handle_ == SQL_NULL_HANDLE) return;
  SQLHSTMT fresh = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_->Handle(), &fresh))) {
    SQLFreeStmt(handle_, SQL_CLOSE);  // keep this handle; the driver replaces its plan
  } else if (cache_ && !connection_->Broken()) {
    SQLFreeStmt(handle_, SQL_CLOSE);
    SQLFreeStmt(handle_, SQL_RESET_PARAMS);
    cache_->Put(CacheKey(), handle_);
    handle_ = fresh;
  } else {
    SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    handle_ = fresh;
  }
  params_.clear();
  preparedOnServer_ = false;
}

// Records diagnostics on success too, so warnings stay readable, and passes the resulting SQLSTATE
// to the connection.
int32_t TSqlStatement::Finish(SQLRETURN rc) {
  Record(rc, DiagnosticsWhen::Always);
  connection_->NoteResult(sqlState_);
  return returnCode_;
}

// ---- prepare and execute --------------------------------------------------------------------

int32_t TSqlStatement::Prepare(std::string_view text) { return Prepare(text, Rows::Any); }

// The spy log sees the text as built, before rewriting. Block bindings and any earlier
// server-prepared handle are released first, so the new text never runs with the old ones.
int32_t TSqlStatement::Prepare(std::string_view text, Rows rows) {
  if (SqlSpyOn) SqlSpyLog("Preparing: %.*s\n", static_cast<int>(text.size()), text.data());
  UnbindBlock();
  ReleasePrepared();
  preparedCommand_ = {};
  if (dialect_ != Dialect::Unknown) {
    DatabaseCommand command = ParseDatabaseCommand(text);
    // Database commands are only recognised when the dialect is known. They are stored and
    // answered by Execute.
    if (command.kind != DatabaseCommand::Kind::None) {
      // Answered at execution; nothing to prepare at the driver.
      preparedCommand_ = std::move(command);
      ClearDiagnostics();
      returnCode_ = SQL_SUCCESS;
      return returnCode_;
    }
  }
  std::string sent = RewriteForDialect(dialect_, text);
  deferredText_.clear();
  keptText_.clear();
  preparedOnServer_ = false;
  fromCache_ = false;
  worthPreparing_ = false;
  cache_ = nullptr;
  executions_ = 0;
  // Any Rows value other than Any marks a statement expected to return at most one row. This
  // decides caching below and the cursor switch in ExecuteDeferred.
  atMostOneRow_ = rows != Rows::Any;
  if (dialect_ == Dialect::PostgreSQL && handle_ != SQL_NULL_HANDLE) {
    // The driver sends nothing at SQLPrepare either: errors of the text show at execution alike.
    deferredText_ = std::move(sent);
    // Statements are kept inside transactions too (an import runs thousands of lines in a few;
    // prepared statements outlive a rollback on the server, and a failed statement is undone on its
    // own by the driver, so the re-prepare below still works there), but no query of many rows: a
    // list reads those through a cursor, executed as it comes.
    StatementCache* cache = connection_->Statements();
    // Only a SELECT without a one-row limit counts as a query of many rows. An UPDATE prepared
    // with Rows::Any is still cached, while "select ..." with Rows::Any is not.
    const bool manyRows = !atMostOneRow_ && EqualsNoCase(FirstWord(text), "SELECT");
    if (cache && !manyRows) {
      cache_ = cache;
      // A cached handle already prepared for the same text replaces the newly allocated one.
      // fromCache_ lets RunDeferred prepare it again when the server's plan has gone stale.
      if (SQLHSTMT kept = cache->Take(deferredText_); kept != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, handle_);
        handle_ = kept;
        preparedOnServer_ = true;
        fromCache_ = true;
      } else {
        // With no kept handle, a text the cache has seen before is prepared on the server at its
        // first execution rather than run directly.
        worthPreparing_ = cache->SeenBefore(deferredText_);
      }
    }
    ClearDiagnostics();
    returnCode_ = SQL_SUCCESS;
    return returnCode_;
  }
  if (dialect_ == Dialect::SQLite && handle_ != SQL_NULL_HANDLE) {
    // The driver compiles the text at SQLPrepare (and reads the tables' descriptions for it) and
    // keeps the compiled statement with the handle until the handle is freed or prepared again:
    // a handle kept with the link's cache runs its text again at the cost of a reset. As on
    // PostgreSQL, no query of many rows is kept.
    StatementCache* cache = connection_->Statements();
    const bool manyRows = !atMostOneRow_ && EqualsNoCase(FirstWord(text), "SELECT");
    if (cache && !manyRows) {
      cache_ = cache;
      keptText_ = std::move(sent);
      if (SQLHSTMT kept = cache->Take(keptText_); kept != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, handle_);
        handle_ = kept;
        preparedOnServer_ = true;
        ClearDiagnostics();
        returnCode_ = SQL_SUCCESS;
        return returnCode_;
      }
      // preparedOnServer_ is set only when the prepare succeeds, so the destructor frees a handle
      // whose prepare failed instead of caching it.
      Finish(SQLPrepare(handle_, SqlText(keptText_), static_cast<SQLINTEGER>(keptText_.size())));
      preparedOnServer_ = SqlSucceeded(returnCode_);
      return returnCode_;
    }
  }
  // Other dialects, and a statement without a handle, prepare at the driver without any caching.
  return Finish(SQLPrepare(handle_, SqlText(sent), static_cast<SQLINTEGER>(sent.size())));
}

namespace {

// psqlODBC's connection attribute that switches its declare/fetch cursors (UseDeclareFetch).
constexpr SQLINTEGER kPsqlOdbcUseDeclareFetch = 65539;

}  // namespace

// Applies only to one-row statements, and only when the connection attribute can be read and is
// on. Example: a value of 1 is set to 0 for the run and then restored to 1; the run's return code
// is kept whatever the restore does.
SQLRETURN TSqlStatement::ExecuteDeferred() {
  SQLHDBC dbc = connection_->Handle();
  SQLINTEGER declareFetch = 0;
  const bool switchCursor = atMostOneRow_ &&
                            SqlSucceeded(SQLGetConnectAttr(dbc, kPsqlOdbcUseDeclareFetch, &declareFetch, 0, nullptr)) &&
                            declareFetch != 0;
  if (switchCursor) { SQLSetConnectAttr(dbc, kPsqlOdbcUseDeclareFetch, reinterpret_cast<SQLPOINTER>(SQLLEN{0}), 0); }
  SQLRETURN rc = RunDeferred();
  if (switchCursor) {
    SQLSetConnectAttr(dbc, kPsqlOdbcUseDeclareFetch, reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(declareFetch)),
                      0);
  }
  return rc;
}

SQLRETURN TSqlStatement::RunDeferred() {
  const auto text = SqlText(deferredText_);
  const auto length = static_cast<SQLINTEGER>(deferredText_.size());
  // A text that is neither cached nor seen before runs by SQLExecDirect on its first execution. A
  // second execution prepares it and a third only executes. So three runs give direct, then
  // prepare plus execute, then execute.
  const bool first = executions_++ == 0;
  if (!preparedOnServer_ && first && !worthPreparing_) return SQLExecDirect(handle_, text, length);
  if (!preparedOnServer_) {
    const SQLRETURN rc = SQLPrepare(handle_, text, length);
    if (!SQL_SUCCEEDED(rc)) return rc;
    preparedOnServer_ = true;
  }
  SQLRETURN rc = SQLExecute(handle_);
  if (!SQL_SUCCEEDED(rc) && fromCache_) {
    // A kept statement whose plan the server dropped or can no longer use (the table changed
    // meanwhile) is prepared once more; any other failure is the statement's own.
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length2 = 0;
    // Only the SQLSTATE is needed, so the message is allowed to be cut to this small buffer.
    SQLCHAR message[8];
    SQLGetDiagRec(SQL_HANDLE_STMT, handle_, 1, state, &native, message, sizeof message, &length2);
    const std::string_view code(reinterpret_cast<const char*>(state));
    if (code == "26000" || code == "0A000") {
      // fromCache_ is cleared first, so the statement is prepared again at most once. A second
      // failure stays the statement's own result.
      fromCache_ = false;
      SQLFreeStmt(handle_, SQL_CLOSE);
      rc = SQLPrepare(handle_, text, length);
      if (SQL_SUCCEEDED(rc)) rc = SQLExecute(handle_);
    }
  }
  return rc;
}

// The columns are described only after a successful execution. An empty deferredText_ means the
// text was prepared at the driver, not held back for PostgreSQL.
int32_t TSqlStatement::Execute() {
  if (preparedCommand_.kind != DatabaseCommand::Kind::None) { return RunDatabaseCommand(preparedCommand_); }
  Finish(deferredText_.empty() ? SQLExecute(handle_) : ExecuteDeferred());
  if (SqlSucceeded(returnCode_)) DescribeColumns();
  return returnCode_;
}

// Clearing deferredText_ makes a later Execute call SQLExecute on this handle instead of the
// held-back PostgreSQL text.
int32_t TSqlStatement::ExecDirect(std::string_view text) {
  UnbindBlock();
  ReleasePrepared();
  deferredText_.clear();
  if (dialect_ != Dialect::Unknown) {
    DatabaseCommand command = ParseDatabaseCommand(text);
    if (command.kind != DatabaseCommand::Kind::None) return RunDatabaseCommand(command);
  }
  std::string sent = RewriteForDialect(dialect_, text);
  Finish(SQLExecDirect(handle_, SqlText(sent), static_cast<SQLINTEGER>(sent.size())));
  if (SqlSucceeded(returnCode_)) DescribeColumns();
  return returnCode_;
}

// Finish is never called here, so a failed SQLNumResultCols just leaves the column list empty.
void TSqlStatement::DescribeColumns() {
  // Keep the execution's return code and diagnostics: describing is bookkeeping.
  columns_.clear();
  SQLSMALLINT count = 0;
  if (!SqlSucceeded(SQLNumResultCols(handle_, &count))) return;
  columns_.reserve(count);
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
    TSqlColumn column;
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeCol(handle_, i, reinterpret_cast<SQLCHAR*>(column.name), TSqlColumn::kNameSize, &nameLength, &type,
                   &size, &digits, &nullable);
    // A name of 80 or more characters is kept as its first 79.
    column.name[TSqlColumn::kNameSize - 1] = 0;
    column.sqlType = type;
    // Sizes beyond 32 bits are clamped to UINT32_MAX instead of wrapping.
    column.columnSize = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    column.decimalDigits = digits;
    column.nullable = nullable;
    columns_.push_back(column);
  }
}

// ---- database commands ----------------------------------------------------------------------

int32_t TSqlStatement::QueryHasRow(const char* sql, bool* hasRow) {
  *hasRow = false;
  // Any open cursor is closed so the same handle can run the probe. The result of the execution is
  // kept when the fetch gives a row or SQL_NO_DATA; only a fetch error replaces it.
  SQLFreeStmt(handle_, SQL_CLOSE);
  std::string text(sql);
  if (!SqlSucceeded(Finish(SQLExecDirect(handle_, SqlText(text), SQL_NTS)))) return returnCode_;
  SQLRETURN rc = SQLFetch(handle_);
  *hasRow = rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
  SQLFreeStmt(handle_, SQL_CLOSE);
  if (!*hasRow && rc != SQL_NO_DATA) return Finish(rc);
  return returnCode_;
}

// "Holds a schema" means any entry in sqlite_master on SQLite. For every other dialect it means a
// table, partitioned table or view in the current schema.
int32_t TSqlStatement::DatabaseHoldsSchema(bool* holds) {
  if (dialect_ == Dialect::SQLite) { return QueryHasRow("SELECT 1 FROM sqlite_master LIMIT 1", holds); }
  return QueryHasRow(
      "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
      " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') LIMIT 1",
      holds);
}

// USE master always succeeds without touching the server. USE of a name counts as success only
// when the connected database already holds a schema; otherwise this layer reports SQLSTATE 3D000.
int32_t TSqlStatement::RunDatabaseCommand(const DatabaseCommand& command) {
  columns_.clear();
  char message[kMessageSize];
  const char* product = DialectName(dialect_);
  switch (command.kind) {
    case DatabaseCommand::Kind::UseMaster:
      ClearDiagnostics();
      returnCode_ = SQL_SUCCESS;
      return returnCode_;
    case DatabaseCommand::Kind::Use: {
      bool holds = false;
      if (!SqlSucceeded(DatabaseHoldsSchema(&holds))) return returnCode_;
      if (holds) {
        ClearDiagnostics();
        return returnCode_ = SQL_SUCCESS;
      }
      std::snprintf(message, sizeof message, "[VARO][%s] Database '%s' does not exist: it holds no tables yet.",
                    product, command.name.c_str());
      return RecordOwn(SQL_ERROR, "3D000", message);
    }
    case DatabaseCommand::Kind::CreateDatabase: {
      // The name is compared case-insensitively to the connected database, with single quotes
      // doubled as in a literal. A different name goes to the server as a quoted identifier with
      // double quotes doubled, so my"db becomes "my""db".
      if (dialect_ == Dialect::PostgreSQL) {
        // Another database than the connection's own is the server's to create.
        bool own = false;
        std::string check = "SELECT 1 WHERE lower(current_database()) = lower('";
        for (char c : command.name) {
          check += c;
          if (c == '\'') check += '\'';
        }
        check += "')";
        if (!SqlSucceeded(QueryHasRow(check.c_str(), &own))) return returnCode_;
        if (!own) {
          std::string text = "CREATE DATABASE \"";
          for (char c : command.name) {
            text += c;
            if (c == '"') text += '"';
          }
          text += '"';
          return Finish(SQLExecDirect(handle_, SqlText(text), SQL_NTS));
        }
      }
      // For the connected database, or on SQLite, "create" succeeds only while no schema is
      // present; otherwise SQLSTATE 42P04 is reported.
      bool holds = false;
      if (!SqlSucceeded(DatabaseHoldsSchema(&holds))) return returnCode_;
      if (holds) {
        std::snprintf(message, sizeof message,
                      "[VARO][%s] Database '%s' already exists. Choose a different database name.", product,
                      command.name.c_str());
        return RecordOwn(SQL_ERROR, "42P04", message);
      }
      if (dialect_ == Dialect::SQLite) {
        // A database file exists for "USE" once it holds a schema; a small table of its own gives
        // the new database one (and says which database the file was created as).
        std::string create = "CREATE TABLE " + std::string(kSqliteMarkTable) + " (NAME VARCHAR(63))";
        // The insert is tried only after the table was created. The code returned is that of the
        // insert.
        if (!SqlSucceeded(Finish(SQLExecDirect(handle_, SqlText(create), SQL_NTS)))) { return returnCode_; }
        std::string insert = "INSERT INTO " + std::string(kSqliteMarkTable) + " (NAME) VALUES ('";
        for (char c : command.name) {
          insert += c;
          if (c == '\'') insert += '\'';
        }
        insert += "')";
        return Finish(SQLExecDirect(handle_, SqlText(insert), SQL_NTS));
      }
      // An empty PostgreSQL database that is the connection's own needs nothing created.
      ClearDiagnostics();
      return returnCode_ = SQL_SUCCESS;
    }
    case DatabaseCommand::Kind::None: break;
  }
  return returnCode_;
}

// ---- parameters -----------------------------------------------------------------------------

int32_t TSqlStatement::BindParameter(int index, int sqlType, uint32_t columnSize, int decimalDigits,
                                     std::string& value) {
  // index is 0-based and the driver position is index + 1. Positions below the requested one get
  // unbound nodes so that params_[index] exists.
  if (index < 0 || index >= 32767) { return RecordOwn(SQL_ERROR, "07009", "[VARO] Invalid parameter number"); }
  while (params_.size() <= static_cast<size_t>(index)) params_.emplace_back();
  bool unsupported = false;
  SQLRETURN rc = BindParamNode(handle_, static_cast<SQLUSMALLINT>(index + 1), params_[index], sqlType, columnSize,
                               decimalDigits, value, &unsupported);
  // A type with no binding rule is reported as this layer's own HY004, and the driver's return
  // code is ignored.
  if (unsupported) {
    char message[96];
    std::snprintf(message, sizeof message, "[VARO] SQL type %d cannot be bound as a parameter", sqlType);
    return RecordOwn(SQL_ERROR, "HY004", message);
  }
  return Finish(rc);
}

// A null pointer binds an empty text. A DATE value that binding cut to 10 characters is cut the
// same way in the caller's buffer by writing a terminator at position 10.
int32_t TSqlStatement::BindParameter(int index, int sqlType, uint32_t columnSize, int decimalDigits, char* value) {
  std::string text(value ? value : "");
  int32_t rc = BindParameter(index, sqlType, columnSize, decimalDigits, text);
  if (value && text.size() < std::strlen(value)) value[text.size()] = 0;  // the DATE cut
  return rc;
}

// The DATE cut only affects the copy; the caller's text is left unchanged.
int32_t TSqlStatement::BindParameter(int index, int sqlType, uint32_t columnSize, int decimalDigits,
                                     std::string_view value) {
  std::string text(value);
  return BindParameter(index, sqlType, columnSize, decimalDigits, text);
}

// ---- readers --------------------------------------------------------------------------------

int32_t TSqlStatement::Fetch() { return Finish(SQLFetch(handle_)); }

int32_t TSqlStatement::CloseCursor() { return Finish(SQLFreeStmt(handle_, SQL_CLOSE)); }

// The first case-insensitive match wins. An unknown name gives columns_.size(), one past the last
// column, so the driver reports the invalid column number when it is read.
int TSqlStatement::ColumnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (EqualsNoCase(columns_[i].name, name)) return static_cast<int>(i);
  }
  return static_cast<int>(columns_.size());
}

int32_t TSqlStatement::GetText(int index, char* buffer, size_t size) {
  // The buffer is emptied first, so a failed or null read leaves an empty text.
  if (size > 0) buffer[0] = 0;
  SQLLEN indicator = SQL_NO_TOTAL;
  Finish(SQLGetData(handle_, static_cast<SQLUSMALLINT>(index + 1), SQL_C_CHAR, buffer, static_cast<SQLLEN>(size),
                    &indicator));
  // The indicator is the full length, SQL_NULL_DATA or SQL_NO_TOTAL, and lengths above INT32_MAX
  // are clamped. A result greater than or equal to size means the text was cut.
  if (indicator > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(indicator);
}

int32_t TSqlStatement::GetText(std::string_view name, char* buffer, size_t size) {
  return GetText(ColumnIndex(name), buffer, size);
}

int32_t TSqlStatement::GetText(std::string_view name, std::string& out) {
  ScratchString text;
  int32_t indicator = GetText(name, text.data(), ScratchString::capacity());
  // A null column gives "" but still returns SQL_NULL_DATA, so callers can tell it apart from an
  // empty text. Longer values are cut to the scratch capacity.
  out.assign(indicator == SQL_NULL_DATA ? "" : text.c_str());
  return indicator;
}

int32_t TSqlStatement::ReadText(int index, std::string& out) {
  out.clear();
  // Read in pieces: each call continues where the last one stopped and reports 01004 (data
  // truncated) while more remains.
  char piece[4096];
  for (;;) {
    SQLLEN indicator = SQL_NO_TOTAL;
    const SQLRETURN rc = SQLGetData(handle_, static_cast<SQLUSMALLINT>(index + 1), SQL_C_CHAR, piece,
                                    static_cast<SQLLEN>(sizeof piece), &indicator);
    // Also reached when the column was already read in full by an earlier call.
    if (rc == SQL_NO_DATA) return Finish(SQL_SUCCESS);  // every piece was read
    if (!SqlSucceeded(rc)) {
      out.clear();
      return Finish(rc);
    }
    // A null column leaves out empty.
    if (indicator == SQL_NULL_DATA) return Finish(rc);
    // Example with a 10000-character value: the first call gives 4095 characters and an indicator
    // of 10000, and the second gives 4095 more with 5905. The third returns SQL_SUCCESS with 1810,
    // which is appended to reach 10000.
    const bool more =
        rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof piece));
    if (more) {
      out.append(piece, sizeof piece - 1);  // the driver wrote a terminator into the last byte
      continue;
    }
    // A negative indicator without truncation has no usable length, so the terminator found by
    // strlen ends the piece.
    out.append(piece, indicator >= 0 ? static_cast<size_t>(indicator) : std::strlen(piece));
    return Finish(SQL_SUCCESS);
  }
}

bool TSqlStatement::BindTextBlock(size_t rows) {
  UnbindBlock();
  // Block reading is used only on PostgreSQL, for at least two rows, after columns were described,
  // and never on a server-prepared handle. When it returns false the caller reads row by row.
  if (dialect_ != Dialect::PostgreSQL || rows < 2 || columns_.empty() || preparedOnServer_) return false;
  std::vector<BlockColumn> block(columns_.size());
  for (size_t i = 0; i < columns_.size(); ++i) {
    const TSqlColumn& c = columns_[i];
    size_t width = 0;
    switch (c.sqlType) {
      case SQL_BIT:
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT:
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE:
      case SQL_TYPE_DATE:
      case SQL_TYPE_TIME:
      case SQL_TYPE_TIMESTAMP:
      case SQL_DATE:
      case SQL_TIME:
      // The text of a number, date or time fits in 64 bytes.
      case SQL_TIMESTAMP: width = 64; break;
      case SQL_NUMERIC:
      case SQL_DECIMAL:
        // Digits, a sign and a point (PostgreSQL's unconstrained NUMERIC says no precision).
        if (c.columnSize > 0 && c.columnSize <= 1000) width = c.columnSize + 8;
        break;
      case SQL_CHAR:
      case SQL_VARCHAR:
        // A declared length in characters: UTF-8 takes at most four bytes for one.
        if (c.columnSize > 0 && c.columnSize <= 16384) width = 4 * static_cast<size_t>(c.columnSize) + 1;
        break;
      default: break;
    }
    // A single column without a known width refuses the whole block.
    if (width == 0) return false;
    block[i].width = width;
  }
  // Wide rows come fewer to a block: the buffers stay within a few megabytes.
  constexpr size_t kBlockBytes = 8u << 20;
  size_t rowBytes = 0;
  for (const BlockColumn& c : block) rowBytes += c.width;
  // The block is limited to 8 MiB. A row of 4097 bytes allows 8388608 / 4097 = 2047 rows, and a
  // row over 4 MiB allows fewer than two, which is refused.
  rows = std::min(rows, kBlockBytes / rowBytes);
  if (rows < 2) return false;
  for (BlockColumn& c : block) {
    c.data.resize(c.width * rows);
    c.indicators.resize(rows);
  }
  if (!SQL_SUCCEEDED(
          SQLSetStmtAttr(handle_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
      !SQL_SUCCEEDED(SQLSetStmtAttr(handle_, SQL_ATTR_ROW_ARRAY_SIZE,
                                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), 0)) ||
      !SQL_SUCCEEDED(SQLSetStmtAttr(handle_, SQL_ATTR_ROWS_FETCHED_PTR, &blockRows_, 0))) {
    // block_ is filled first because UnbindBlock returns early on an empty block, and the
    // attributes already set must still be reset.
    block_ = std::move(block);
    UnbindBlock();
    return false;
  }
  // The bound addresses are taken from block_'s own vectors, which stay unchanged until
  // UnbindBlock clears them after SQL_UNBIND.
  block_ = std::move(block);
  for (size_t i = 0; i < block_.size(); ++i) {
    BlockColumn& c = block_[i];
    if (!SQL_SUCCEEDED(SQLBindCol(handle_, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, c.data.data(),
                                  static_cast<SQLLEN>(c.width), c.indicators.data()))) {
      UnbindBlock();
      return false;
    }
  }
  return true;
}

// The order matters: the columns are unbound, the array size goes back to 1 and the rows-fetched
// pointer is removed before the buffers are freed, so the driver never writes into freed memory.
void TSqlStatement::UnbindBlock() {
  if (block_.empty()) return;
  if (handle_ != SQL_NULL_HANDLE) {
    SQLFreeStmt(handle_, SQL_UNBIND);
    SQLSetStmtAttr(handle_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
    SQLSetStmtAttr(handle_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  }
  block_.clear();
  blockRows_ = 0;
}

// rows is the driver's count for this block and stays 0 on end of data or error.
int32_t TSqlStatement::FetchBlock(size_t& rows) {
  rows = 0;
  blockRows_ = 0;
  Finish(SQLFetch(handle_));
  if (SqlSucceeded(returnCode_)) rows = static_cast<size_t>(blockRows_);
  return returnCode_;
}

// row must be below the count from the last FetchBlock and column is 0-based. Null gives an empty
// text and true. A value whose length is unknown or reaches the column width was cut, so false is
// returned.
bool TSqlStatement::BlockText(size_t row, int column, std::string& out) const {
  const BlockColumn& c = block_[static_cast<size_t>(column)];
  const SQLLEN indicator = c.indicators[row];
  if (indicator == SQL_NULL_DATA) {
    out.clear();
    return true;
  }
  if (indicator == SQL_NO_TOTAL || indicator < 0 || static_cast<size_t>(indicator) >= c.width) return false;
  out.assign(c.data.data() + row * c.width, static_cast<size_t>(indicator));
  return true;
}

// Null and failure both give 0; the stored return code tells them apart.
template <typename T>
T TSqlStatement::GetNumber(int index, SQLSMALLINT cType) {
  T value = 0;
  SQLLEN indicator = 0;
  Finish(SQLGetData(handle_, static_cast<SQLUSMALLINT>(index + 1), cType, &value, sizeof value, &indicator));
  if (!SqlSucceeded(returnCode_) || indicator == SQL_NULL_DATA) return 0;
  return value;
}

int32_t TSqlStatement::GetLong(int index) { return GetNumber<SQLINTEGER>(index, SQL_C_LONG); }
// The by-name readers resolve names through ColumnIndex, so an unknown name fails at the driver
// and reads 0.
int32_t TSqlStatement::GetLong(std::string_view name) { return GetLong(ColumnIndex(name)); }
int16_t TSqlStatement::GetShort(int index) { return GetNumber<SQLSMALLINT>(index, SQL_C_SHORT); }
int16_t TSqlStatement::GetShort(std::string_view name) { return GetShort(ColumnIndex(name)); }
double TSqlStatement::GetDouble(int index) { return GetNumber<SQLDOUBLE>(index, SQL_C_DOUBLE); }
double TSqlStatement::GetDouble(std::string_view name) { return GetDouble(ColumnIndex(name)); }

}  // namespace varo
