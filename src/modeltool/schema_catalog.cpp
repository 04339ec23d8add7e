// Reading a live database's catalogue into a Schema (see schema_catalog.h).
#include "modeltool/schema_catalog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "db/connection.h"
#include "db/statement.h"
#include "model/model.h"

namespace varo {
namespace {

using Row = std::vector<std::string>;

// Runs a catalogue query and returns its rows as texts (a null as the empty text).
bool Query(TSqlConnection& c, const std::string& sql, int columns, std::vector<Row>& rows, std::string* error) {
  // Rows are appended and never cleared here, so callers clear `rows` between queries. A failed
  // fetch and the no-data code both end the loop as a normal end.
  TSqlStatement st(c);
  if (!SqlSucceeded(st.ExecDirect(sql))) {
    if (error) *error = st.Message();
    return false;
  }
  while (SqlSucceeded(st.Fetch()) && st.ReturnCode() != odbc::kNoData) {
    Row row(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
      if (!SqlSucceeded(st.ReadText(i, row[static_cast<size_t>(i)]))) {
        if (error) *error = st.Message();
        st.CloseCursor();
        return false;
      }
    }
    rows.push_back(std::move(row));
  }
  st.CloseCursor();
  return true;
}

SchemaTable* Table(Schema& s, const std::string& name) {
  for (SchemaTable& t : s.tables)
    if (NamesEqual(t.name, name)) return &t;
  return nullptr;
}

// The table "create database" leaves in a new SQLite file (db/statement.cpp): the program's own
// mark, not part of any model.
constexpr const char* kSqliteMarkTable = "VARO_DATABASE";

// Tables come only from the column query; rows of the foreign key and index queries for tables not
// found there are skipped. No column default is read, so defaultValue stays empty.
bool ReadSqlite(TSqlConnection& c, Schema& s, std::string* error) {
  std::vector<Row> rows;
  if (!Query(c,
             "SELECT m.name, p.name, p.type, p.\"notnull\", p.pk FROM sqlite_master m, pragma_table_info(m.name) p"
             " WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND m.name <> '" +
                 std::string(kSqliteMarkTable) + "' ORDER BY m.name, p.cid",
             5, rows, error))
    return false;
  // One entry per table, pushed together with each new table, so the offset of `t` in s.tables
  // indexes it. This relies on `s` being empty on entry, which ReadCatalogue ensures.
  std::vector<std::vector<std::pair<int, std::string>>> keys;
  for (const Row& r : rows) {
    SchemaTable* t = Table(s, r[0]);
    if (!t) {
      s.tables.push_back(SchemaTable{});
      t = &s.tables.back();
      t->name = r[0];
      keys.emplace_back();
    }
    t->columns.push_back(SchemaColumn{r[1], CanonicalSqliteType(r[2]), r[3] == "1", ""});
    const int pk = std::atoi(r[4].c_str());
    // pk is the column's 1-based place in the key and 0 outside it. Columns B (pk 2) and A (pk 1)
    // sort to the key A, B.
    if (pk > 0) keys[static_cast<size_t>(t - s.tables.data())].push_back({pk, r[1]});
  }
  for (size_t i = 0; i < s.tables.size(); ++i) {
    auto& k = keys[i];
    std::sort(k.begin(), k.end());
    for (auto& [n, name] : k) s.tables[i].primaryKey.push_back(name);
    // A key column of SQLite may hold NULL unless declared NOT NULL; the generator declares it.
  }
  rows.clear();
  if (!Query(c,
             "SELECT m.name, f.id, f.seq, f.\"table\", f.\"from\", f.\"to\" FROM sqlite_master m,"
             " pragma_foreign_key_list(m.name) f WHERE m.type = 'table' ORDER BY m.name, f.id, f.seq",
             6, rows, error))
    return false;
  // A foreign key is the run of rows with the same table and id; ids restart per table, hence the
  // table in the key ("Orders/0", "Orders/1"). The query selects no constraint name, so the name
  // stays empty.
  std::string lastKey;
  for (const Row& r : rows) {
    SchemaTable* t = Table(s, r[0]);
    if (!t) continue;
    const std::string key = r[0] + "/" + r[1];
    if (key != lastKey) {
      t->foreignKeys.push_back(SchemaForeignKey{"", {}, r[3], {}});
      lastKey = key;
    }
    t->foreignKeys.back().columns.push_back(r[4]);
    t->foreignKeys.back().refColumns.push_back(r[5]);
  }
  rows.clear();
  // Indexes made by CREATE INDEX (those of keys and UNIQUE clauses have no SQL text).
  if (!Query(c,
             "SELECT m.tbl_name, m.name, i.name FROM sqlite_master m, pragma_index_info(m.name) i"
             " WHERE m.type = 'index' AND m.sql IS NOT NULL ORDER BY m.tbl_name, m.name, i.seqno",
             3, rows, error))
    return false;
  for (const Row& r : rows) {
    SchemaTable* t = Table(s, r[0]);
    if (!t) continue;
    // Rows come sorted by table, index and seqno, so a new index starts when the name changes, and
    // its columns are in index order.
    if (t->indexes.empty() || t->indexes.back().name != r[1]) t->indexes.push_back(SchemaIndex{r[1], {}});
    t->indexes.back().columns.push_back(r[2]);
  }
  return true;
}

// Reads only the tables of current_schema(), ordinary or partitioned (relkind 'r' or 'p').
bool ReadPostgres(TSqlConnection& c, Schema& s, std::string* error) {
  std::vector<Row> rows;
  if (!Query(c,
             "SELECT c.relname, a.attname, format_type(a.atttypid, NULL), a.attnotnull,"
             " information_schema._pg_char_max_length(a.atttypid, a.atttypmod),"
             " information_schema._pg_numeric_precision(a.atttypid, a.atttypmod),"
             " information_schema._pg_numeric_scale(a.atttypid, a.atttypmod)"
             " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
             " JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
             " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') ORDER BY c.relname, a.attnum",
             7, rows, error))
    return false;
  for (const Row& r : rows) {
    SchemaTable* t = Table(s, r[0]);
    if (!t) {
      s.tables.push_back(SchemaTable{});
      t = &s.tables.back();
      t->name = r[0];
    }
    // attnotnull reaches the text as "t" or "1" depending on the driver. A null length, precision
    // or scale is read as empty text, which atol turns into 0. Example: varchar(40) gives
    // "character varying" with length 40, and so "VARCHAR(40)".
    t->columns.push_back(SchemaColumn{
        r[1], CanonicalPostgresType(r[2], std::atol(r[4].c_str()), std::atol(r[5].c_str()), std::atol(r[6].c_str())),
        r[3] == "1" || r[3] == "t", ""});
  }
  rows.clear();
  // Keys and foreign keys, column by column in constraint order.
  if (!Query(c,
             "SELECT cl.relname, co.conname, co.contype, k.n, a.attname, rf.relname, af.attname"
             " FROM pg_catalog.pg_constraint co JOIN pg_catalog.pg_class cl ON cl.oid = co.conrelid"
             " JOIN pg_catalog.pg_namespace ns ON ns.oid = cl.relnamespace"
             " CROSS JOIN LATERAL unnest(co.conkey, coalesce(co.confkey, co.conkey)) WITH ORDINALITY AS k(col, fcol, n)"
             " JOIN pg_catalog.pg_attribute a ON a.attrelid = co.conrelid AND a.attnum = k.col"
             " LEFT JOIN pg_catalog.pg_class rf ON rf.oid = co.confrelid"
             " LEFT JOIN pg_catalog.pg_attribute af ON af.attrelid = co.confrelid AND af.attnum = k.fcol"
             " WHERE ns.nspname = current_schema() AND co.contype IN ('p', 'f')"
             " ORDER BY cl.relname, co.contype, co.conname, k.n",
             7, rows, error))
    return false;
  // For a primary key, coalesce pairs each column with itself and rf is null, so only the column
  // name is used. Foreign key rows are grouped by consecutive constraint name, in column order
  // k.n.
  for (const Row& r : rows) {
    SchemaTable* t = Table(s, r[0]);
    if (!t) continue;
    if (r[2] == "p") {
      t->primaryKey.push_back(r[4]);
      continue;
    }
    if (t->foreignKeys.empty() || t->foreignKeys.back().name != r[1])
      t->foreignKeys.push_back(SchemaForeignKey{r[1], {}, r[5], {}});
    t->foreignKeys.back().columns.push_back(r[4]);
    t->foreignKeys.back().refColumns.push_back(r[6]);
  }
  rows.clear();
  // Indexes that no key or unique constraint owns.
  if (!Query(c,
             "SELECT t.relname, i.relname, k.n, a.attname FROM pg_catalog.pg_index x"
             " JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid JOIN pg_catalog.pg_class t ON t.oid = x.indrelid"
             " JOIN pg_catalog.pg_namespace ns ON ns.oid = t.relnamespace"
             " CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(col, n)"
             " JOIN pg_catalog.pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.col"
             " WHERE ns.nspname = current_schema() AND NOT EXISTS"
             " (SELECT 1 FROM pg_catalog.pg_constraint co WHERE co.conindid = x.indexrelid)"
             " ORDER BY t.relname, i.relname, k.n",
             4, rows, error))
    return false;
  for (const Row& r : rows) {
    SchemaTable* t = Table(s, r[0]);
    if (!t) continue;
    if (t->indexes.empty() || t->indexes.back().name != r[1]) t->indexes.push_back(SchemaIndex{r[1], {}});
    t->indexes.back().columns.push_back(r[3]);
  }
  return true;
}

}  // namespace

// Examples: ("character varying", 0, ...) gives TEXT; bpchar with length 0 gives CHAR(1); numeric
// with precision 0 gives NUMERIC, and with 10 and 2 gives NUMERIC(10,2).
std::string CanonicalPostgresType(const std::string& dataType, long length, long precision, long scale) {
  const std::string t = UpperAscii(dataType);
  if (t == "CHARACTER VARYING") return length > 0 ? "VARCHAR(" + std::to_string(length) + ")" : "TEXT";
  if (t == "CHARACTER" || t == "BPCHAR") return "CHAR(" + std::to_string(length > 0 ? length : 1) + ")";
  if (t == "NUMERIC")
    return precision > 0 ? "NUMERIC(" + std::to_string(precision) + "," + std::to_string(scale) + ")" : "NUMERIC";
  if (t == "TIME WITHOUT TIME ZONE") return "TIME";
  if (t == "TIMESTAMP WITHOUT TIME ZONE") return "TIMESTAMP";
  return t;  // INTEGER, SMALLINT, REAL, DOUBLE PRECISION, DATE, TEXT, BIGINT, BOOLEAN, ...
}

// Spaces are dropped at the start, after '(' or ',' and in runs; a space before '(' ',' or ')' is
// removed. Trace: " decimal( 10 , 2 ) " becomes "DECIMAL(10,2)", then "NUMERIC(10,2)";
// "numeric(8)" becomes "NUMERIC(8,0)".
std::string CanonicalSqliteType(const std::string& declared) {
  std::string out;
  for (char c : UpperAscii(declared)) {
    if (c == ' ' && (out.empty() || out.back() == '(' || out.back() == ',' || out.back() == ' ')) continue;
    if ((c == ')' || c == ',' || c == '(') && !out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.rfind("DECIMAL(", 0) == 0) out = "NUMERIC(" + out.substr(8);
  if (out.rfind("NUMERIC(", 0) == 0 && out.find(',') == std::string::npos && out.back() == ')')
    out.insert(out.size() - 1, ",0");
  if (out == "INT") out = "INTEGER";
  return out;
}

// Any other connection dialect has no Schema dialect and gives none.
std::optional<SqlDialect> DialectOfConnection(const TSqlConnection& connection) {
  switch (connection.GetDialect()) {
    case Dialect::SQLite: return SqlDialect::SQLite;
    case Dialect::PostgreSQL: return SqlDialect::PostgreSQL;
    default: return std::nullopt;
  }
}

// Resetting `out` first drops the tables of an earlier read and keeps ReadSqlite's key list in
// step with the tables. Every dialect but PostgreSQL is read as SQLite.
bool ReadCatalogue(TSqlConnection& connection, SqlDialect dialect, Schema& out, std::string* error) {
  out = Schema{};
  return dialect == SqlDialect::PostgreSQL ? ReadPostgres(connection, out, error) : ReadSqlite(connection, out, error);
}

// The table name is written into the statement unquoted, so only a plain name is accepted. An
// unplain name, a failed query or a query without rows gives -1.
int64_t CountRows(TSqlConnection& connection, const std::string& table) {
  if (!IsPlainSqlName(table)) return -1;
  std::vector<Row> rows;
  if (!Query(connection, "SELECT COUNT(*) FROM " + table, 1, rows, nullptr) || rows.empty()) return -1;
  return std::atoll(rows[0][0].c_str());
}

}  // namespace varo
