// What a live database holds, read from its catalogue into the Schema shape the generator
// produces: tables, columns with their types in the generator's spelling, NOT NULL, primary keys,
// foreign keys and indexes (not the indexes of keys). SQLite is read through sqlite_master and its
// table-valued pragmas, PostgreSQL through pg_catalog for the connection's current schema.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/schema_sql.h"

namespace varo {

class TSqlConnection;

// The dialect of a connected database, or none for another DBMS.
std::optional<SqlDialect> DialectOfConnection(const TSqlConnection& connection);

// Reads the catalogue. False with `error` set when a catalogue query fails. Column defaults are
// not read (compare with CompareDefaults::No).
[[nodiscard]] bool ReadCatalogue(TSqlConnection& connection, SqlDialect dialect, Schema& out, std::string* error);

// The number of rows of a table (plain name), or -1 when it cannot be counted.
int64_t CountRows(TSqlConnection& connection, const std::string& table);

// The type text a catalogue shows, in the generator's spelling ("character varying" with length
// 40 -> "VARCHAR(40)", "numeric(12, 2)" -> "NUMERIC(12,2)").
std::string CanonicalPostgresType(const std::string& dataType, long length, long precision, long scale);
std::string CanonicalSqliteType(const std::string& declared);

}  // namespace varo
