// Differences between two schemas, and the alteration script that takes a database from one to the
// other.
//
//   SchemaDifferences  from -> to: the changes, each marked when it can lose data (a dropped table
//                      or column, a narrowed or changed type, a changed primary key). The same list
//                      serves the migration (OLD model -> NEW model) and the drift report (the live
//                      database's catalogue -> the model).
//   MigrationScript    the statements, in one transaction, that make a database created from
//                      `from` equal to one created from `to`, keeping every row. PostgreSQL alters
//                      in place, in one code block (one statement, undone whole by any error); SQLite adds columns and
//                      indexes in place and rebuilds every other changed table (new table, copy, check that every row
//                      arrived, drop the old one): a copy that loses a row rolls the whole migration back.
#pragma once

#include <string>
#include <vector>

#include "model/schema_sql.h"

namespace varo {

enum class ChangeKind {
  AddTable,
  DropTable,
  AddColumn,
  DropColumn,
  WidenType,
  ChangeType,
  SetNotNull,
  DropNotNull,
  ChangeDefault,
  ChangeKey,
  AddForeignKey,
  DropForeignKey,
  AddIndex,
  DropIndex
};

struct SchemaChange {
  ChangeKind kind;
  std::string table;
  std::string column;       // columns; the constraint or index name for keys and indexes
  std::string description;  // one line for people: "Customers.Name: VARCHAR(40) -> VARCHAR(60)"
  bool dataLoss = false;
};

enum class CompareDefaults { Yes, No };

// Indexes are compared by their columns and foreign keys by their columns and target, not by name
// (a database made by hand names them its own way); column order does not count.
std::vector<SchemaChange> SchemaDifferences(const Schema& from, const Schema& to,
                                            CompareDefaults defaults = CompareDefaults::Yes);

// True when every value of a column of type `from` fits type `to` unchanged (VARCHAR(40) -> VARCHAR(60), SMALLINT ->
// INTEGER, NUMERIC(8,2) -> NUMERIC(10,2), DATE -> TIMESTAMP). Both are canonical type texts.
bool IsWidening(const std::string& from, const std::string& to);

// The alteration script. `notes` hears what the script fills in for existing rows.
std::string MigrationScript(const Schema& from, const Schema& to, SqlDialect dialect,
                            std::vector<std::string>* notes = nullptr);

// The value existing rows get in a new NOT NULL column that has no default: 0, '' or the current
// date or time. Exposed for the tests.
std::string FillValue(const SchemaColumn& column, SqlDialect dialect);

}  // namespace varo
