// TSqlStatement: one ODBC statement on a connection — prepare or execute directly, bind parameters,
// fetch, and read columns by index or by name.
//
// The SQL text a caller hands over is the system's own (SQL Server dialect); it is rewritten for the
// connection's DBMS just before it reaches the driver (db/dialect.h), while the statement log and
// every message keep the text as built. On SQLite and PostgreSQL the database commands "USE name",
// "use master" and "create database name" are answered here:
//   use master            succeeds and does nothing;
//   USE name              succeeds once the connection's database holds a schema (a table or view),
//                         fails with 3D000 before;
//   create database name  SQLite: gives the connection's database file its first table,
//                         VARO_DATABASE (NAME), holding the name, so that "USE" succeeds from then on;
//                         fails with 42P04 when the file already holds a schema.
//                         PostgreSQL: for the connection's own database the same check (nothing to
//                         create); for another name the statement goes to the server.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "db/dialect.h"
#include "db/params.h"
#include "db/sql_handle.h"

namespace varo {

class TSqlConnection;
class StatementCache;

class TSqlStatement : public TSqlHandle {
 public:
  // Allocates a statement on the connection; no columns, no parameters.
  explicit TSqlStatement(TSqlConnection& connection);
  // Frees the column list, the statement handle and the parameter nodes.
  ~TSqlStatement();

  // Writes "Preparing: <text>" to the statement log when it is on, then prepares the text. On
  // PostgreSQL the text goes to the server with its first execution, in one round trip; it is
  // prepared on the server only when the statement is executed again (the driver would otherwise
  // spend a round trip each on parsing and describing, and one on freeing the plan). On SQLite a
  // text already compiled on a work connection's link is taken from its cache (db/statement_cache.h).
  [[nodiscard]] int32_t Prepare(std::string_view text);
  // The same for a query that yields at most one row (a read by key, an aggregate): on PostgreSQL
  // it is then read whole at execution instead of through a server-side cursor, which costs two
  // round trips more (a query of many rows keeps the cursor, and is never kept prepared). Few is
  // the same for a query whose rows are bounded by its own parameters (a batch's keys): read whole,
  // kept prepared like the reads by key.
  enum class Rows { Any, AtMostOne, Few };
  [[nodiscard]] int32_t Prepare(std::string_view text, Rows rows);
  // Executes the prepared statement; on success the column list describes its result set.
  [[nodiscard]] int32_t Execute();
  // Executes the text at once (not logged); on success the column list describes its result set.
  [[nodiscard]] int32_t ExecDirect(std::string_view text);

  // Binds the value at marker `index` (from 0) by the rules of its SQL type (db/params.h); nodes
  // up to the index are created on demand. A DATE value longer than 10 characters is cut to 10 in
  // the caller's own text. A type that cannot be bound gives SQL_ERROR with state HY004.
  int32_t BindParameter(int index, int sqlType, uint32_t columnSize, int decimalDigits, char* value);
  int32_t BindParameter(int index, int sqlType, uint32_t columnSize, int decimalDigits, std::string& value);
  // The same for a value the caller keeps unchanged (a DATE is still sent as 10 characters).
  int32_t BindParameter(int index, int sqlType, uint32_t columnSize, int decimalDigits, std::string_view value);

  // The next row; SQL_NO_DATA (100) after the last.
  [[nodiscard]] int32_t Fetch();
  // Closes the cursor of the last execution. Every reader calls it after its last fetch.
  int32_t CloseCursor();

  // Reads column `index` (from 0) of the current row as text into the buffer (its first byte is 0
  // when nothing is read). Returns the length or indicator the driver wrote (SQL_NULL_DATA = -1 for a
  // null), or SQL_NO_TOTAL (-4) when it wrote none (a failed read).
  [[nodiscard]] int32_t GetText(int index, char* buffer, size_t size);
  // The same for the first column of that name (letter case ignored); an unknown name reads past
  // the last column and fails with the driver's invalid-column diagnostic.
  [[nodiscard]] int32_t GetText(std::string_view name, char* buffer, size_t size);
  // Reads at most 8191 characters of the named column into `out` (empty for a null).
  [[nodiscard]] int32_t GetText(std::string_view name, std::string& out);
  // Reads the whole value of column `index`, whatever its length, into `out` (empty for a null).
  // Returns the result of the last read: SQL_SUCCESS, or SQL_ERROR when the column could not be read.
  [[nodiscard]] int32_t ReadText(int index, std::string& out);
  // Reading many rows at once, as texts: after an execution, BindTextBlock binds a buffer for every
  // column, `rows` rows deep (fewer for wide rows: the buffers stay within 8 MiB), so that one FetchBlock reads that
  // many rows in one driver call (rather than a fetch a row and a read a column). Only where every column's text has a
  // known bound that the database keeps to (numbers, dates and times, CHAR and VARCHAR of a declared length, on
  // PostgreSQL); false otherwise, and the caller reads row by row. FetchBlock gives SQL_NO_DATA
  // after the last row; BlockText reads column `column` of row `row` of the block (empty for a
  // null) and is false for a value that did not fit (the caller fails rather than cut it).
  [[nodiscard]] bool BindTextBlock(size_t rows);
  [[nodiscard]] int32_t FetchBlock(size_t& rows);
  [[nodiscard]] bool BlockText(size_t row, int column, std::string& out) const;

  // Numbers of the current row; 0 when nothing was read.
  int32_t GetLong(int index);
  int32_t GetLong(std::string_view name);
  int16_t GetShort(int index);
  int16_t GetShort(std::string_view name);
  double GetDouble(int index);
  double GetDouble(std::string_view name);

  // Index of the first column named `name` (letter case ignored), or the column count.
  int ColumnIndex(std::string_view name) const;

  TSqlConnection* Connection() const { return connection_; }
  const std::deque<TSqlParam>& Params() const { return params_; }

 private:
  int32_t Finish(odbc::Return rc);  // records rc, notes a lost connection
  void DescribeColumns();
  [[nodiscard]] int32_t RunDatabaseCommand(const DatabaseCommand& command);
  [[nodiscard]] int32_t QueryHasRow(const char* sql, bool* hasRow);
  [[nodiscard]] int32_t DatabaseHoldsSchema(bool* holds);
  template <typename T>
  T GetNumber(int index, odbc::SmallInt cType);

  // Unbinds the block's buffers (before the handle runs another text or is freed).
  void UnbindBlock();
  struct BlockColumn {
    size_t width = 0;  // bytes a value may take, with its terminator
    std::vector<char> data;
    std::vector<odbc::Len> indicators;
  };
  std::vector<BlockColumn> block_;
  odbc::ULen blockRows_ = 0;

  TSqlConnection* connection_;
  Dialect dialect_;
  std::deque<TSqlParam> params_;  // a deque keeps bound nodes in place as it grows
  DatabaseCommand preparedCommand_;
  // PostgreSQL: the text of Prepare as sent, whether it is prepared on the server, how often it
  // ran, and whether its statement may be kept with the link's cache (db/statement_cache.h).
  std::string deferredText_;
  // SQLite: the text prepared on a handle that goes back to the link's cache.
  std::string keptText_;
  const std::string& CacheKey() const { return dialect_ == Dialect::SQLite ? keptText_ : deferredText_; }
  // PostgreSQL: prepared on the server; SQLite: prepared on a handle the cache takes back.
  bool preparedOnServer_ = false;
  bool fromCache_ = false;
  bool worthPreparing_ = false;
  StatementCache* cache_ = nullptr;
  int executions_ = 0;
  bool atMostOneRow_ = false;
  // Runs the deferred text: directly the first time it is seen, prepared on the server when it
  // runs again (on this statement or, through the cache, on the link).
  odbc::Return ExecuteDeferred();
  odbc::Return RunDeferred();
  // Before the handle takes another text: a statement prepared on the server goes to the cache
  // and a fresh handle takes its place.
  void ReleasePrepared();
};

}  // namespace varo
