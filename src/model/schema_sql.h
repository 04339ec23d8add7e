// The database schema a model needs, and its creation script.
//
//   SchemaFromModel   model -> Schema: a table per entity (a column per attribute that is not a
//                     shadow, the model's SQL type mapped to the dialect, NOT NULL where the model
//                     forbids empty values, DEFAULT where the default is a plain literal, the
//                     primary key from the key attributes), a foreign key per relationship whose
//                     columns refer to the primary entity's whole key, an index per indexed
//                     attribute (option "INDEX:<entity>") and per foreign key that no key index
//                     already begins with, plus the application's own tables.
//   CreateScript      Schema -> the script the start-up's script runner runs unchanged: one
//                     statement per line group, every line of a statement but the first indented,
//                     each statement ending in ";".
//
// The same Schema shape is what the migration compares and what the catalogue reader of a live
// database fills, so that "created from the model" and "found in the database" compare field by
// field. Names are compared without regard to letter case (PostgreSQL folds unquoted names to lower
// case, and the engine writes names unquoted).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/text_compare.h"

namespace varo {

struct DataModel;

enum class SqlDialect { SQLite, PostgreSQL };

// "sqlite" or "postgres" (also "postgresql"); anything else: none.
std::optional<SqlDialect> ParseDialect(std::string_view name);
const char* DialectName(SqlDialect dialect);

struct SchemaColumn {
  std::string name;
  std::string type;  // the dialect's type text, canonical spelling ("VARCHAR(40)")
  bool notNull = false;
  std::string defaultValue;  // an SQL literal, or empty
};

struct SchemaForeignKey {
  std::string name;  // constraint name
  std::vector<std::string> columns;
  std::string refTable;
  std::vector<std::string> refColumns;
};

struct SchemaIndex {
  std::string name;
  std::vector<std::string> columns;
};

struct SchemaTable {
  std::string name;
  std::vector<SchemaColumn> columns;
  std::vector<std::string> primaryKey;  // in key order; empty: none
  std::vector<SchemaForeignKey> foreignKeys;
  std::vector<SchemaIndex> indexes;
  bool application = false;  // one of the application's own tables (users, rights, ...)

  const SchemaColumn* FindColumn(std::string_view column) const;
};

struct Schema {
  std::vector<SchemaTable> tables;
  const SchemaTable* FindTable(std::string_view table) const;
};

// The type text of a model SQL type in a dialect, from the parsed type code, length and scale.
// Empty with `error` filled when the dialect cannot hold the type (a length of 0, a NUMERIC
// precision outside 1..1000 or a scale above the precision).
std::string MapSqlType(int typeCode, int length, int scale, SqlDialect dialect, std::string* error);

// What the generator produces besides the schema: problems that make the script unusable
// (errors: bad names, types the dialect cannot hold) and facts an author should know (notes: a
// relationship that gets no foreign key, and why).
struct SchemaReport {
  std::vector<std::string> errors;
  std::vector<std::string> notes;
};

enum class AppTables { Include, Omit };

// The schema of a resolved model. Entities named like an application table replace that table.
Schema SchemaFromModel(const DataModel& model, SqlDialect dialect, SchemaReport& report,
                       AppTables appTables = AppTables::Include);

// The creation script of a schema: tables in order (a referenced table before the tables that
// refer to it when the model's order allows; SQLite takes the foreign keys inside CREATE TABLE,
// PostgreSQL as ALTER TABLE after all tables), then the indexes. `heading` (optional) becomes the
// script's first comment lines.
std::string CreateScript(const Schema& schema, SqlDialect dialect, const std::string& heading = "");

// The heading of a generated creation script (deterministic: no date, no path).
std::string GeneratedScriptHeading(const std::string& modelName, SqlDialect dialect);

// Statements of one table (CREATE TABLE with SQLite's inline foreign keys; no indexes).
std::string CreateTableStatement(const SchemaTable& table, SqlDialect dialect, bool inlineForeignKeys);
std::string CreateIndexStatement(const SchemaTable& table, const SchemaIndex& index);
std::string AddForeignKeyStatement(const SchemaTable& table, const SchemaForeignKey& fk);

// An identifier the engine can write unquoted in either dialect: a letter or underscore first,
// then letters, digits and underscores, at most 63 characters.
bool IsPlainSqlName(std::string_view name);

// Upper-cased copy (ASCII), used for comparing type texts and names.
using sys::UpperAscii;

}  // namespace varo
