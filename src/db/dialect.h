// Dialects: the SQL Server forms the system builds, rewritten for the DBMS a connection talks to.
//
// The record engine and every other caller build their SQL text in SQL Server's dialect (SELECT TOP n,
// FOR UPDATE OF columns, USE db, use master, create database). Just before a text reaches the driver,
// the statement rewrites it for the DBMS named by the connection (SQL_DBMS_NAME):
//   SQLite      TOP n -> LIMIT n; the FOR UPDATE OF clause is dropped (SQLite locks the whole file).
//   PostgreSQL  TOP n -> LIMIT n; FOR UPDATE OF cols -> FOR UPDATE (PostgreSQL's OF names tables),
//               dropped where PostgreSQL refuses a row lock (aggregates, DISTINCT, GROUP BY, HAVING,
//               set operations).
//   anything else: the text is sent unchanged.
// USE, use master and create database are database commands that the statement answers itself on
// SQLite and PostgreSQL (see statement.cpp); ParseDatabaseCommand recognises them.
#pragma once

#include <string>
#include <string_view>

namespace varo {

enum class Dialect { Unknown, SQLite, PostgreSQL };

// The dialect for a DBMS name as the driver reports it ("SQLite", "PostgreSQL", ...).
Dialect DialectFromDbmsName(std::string_view dbmsName);
const char* DialectName(Dialect dialect);

// The text to send to a driver of `dialect` for the text the system built. Texts the rewriting does
// not concern (and every text for Dialect::Unknown) come back unchanged.
std::string RewriteForDialect(Dialect dialect, std::string_view text);

// A database command: "USE name", "use master" or "create database name" (letter case ignored, an
// optional trailing semicolon, the name plain, in brackets or in double quotes).
struct DatabaseCommand {
  enum class Kind { None, Use, UseMaster, CreateDatabase };
  Kind kind = Kind::None;
  std::string name;  // without brackets or quotes
};
DatabaseCommand ParseDatabaseCommand(std::string_view text);

}  // namespace varo
