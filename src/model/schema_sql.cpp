// The schema a model needs and its creation script (see schema_sql.h).
//
// Sections: type mapping; names; the application's own tables; model -> schema; script text.
#include "model/schema_sql.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <set>

#include "model/model.h"
#include "values/sql_type.h"
#include "sys/text_compare.h"

namespace varo {

std::optional<SqlDialect> ParseDialect(std::string_view name) {
  const std::string n = UpperAscii(name);
  if (n == "SQLITE") return SqlDialect::SQLite;
  if (n == "POSTGRES" || n == "POSTGRESQL") return SqlDialect::PostgreSQL;
  return std::nullopt;
}

const char* DialectName(SqlDialect dialect) { return dialect == SqlDialect::PostgreSQL ? "postgres" : "sqlite"; }

const SchemaColumn* SchemaTable::FindColumn(std::string_view column) const {
  for (const SchemaColumn& c : columns)
    if (NamesEqual(c.name, column)) return &c;
  return nullptr;
}

const SchemaTable* Schema::FindTable(std::string_view table) const {
  for (const SchemaTable& t : tables)
    if (NamesEqual(t.name, table)) return &t;
  return nullptr;
}

// ---- type mapping ------------------------------------------------------------------------------
//
// One canonical spelling per type, the same that the catalogue reader writes for what it finds.
// BIT holds "0" or "1" and is compared with numbers in expressions and where clauses, so it is a
// SMALLINT on both (a PostgreSQL boolean would refuse "Active = 1"). PostgreSQL has no TINYINT and
// no FLOAT of its own (FLOAT is DOUBLE PRECISION there); its VARCHAR ends at 10485760 characters,
// past which the text type holds any length.

namespace {
constexpr int kPgMaxLength = 10485760;
constexpr int kMaxNumericPrecision = 1000;
}  // namespace

std::string MapSqlType(int code, int length, int scale, SqlDialect dialect, std::string* error) {
  const bool pg = dialect == SqlDialect::PostgreSQL;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::string();
  };
  switch (code) {
    case sqltype::kBit: return "SMALLINT";
    case sqltype::kChar:
    case sqltype::kVarChar: {
      const char* name = code == sqltype::kChar ? "CHAR" : "VARCHAR";
      if (length < 1) return fail(std::string(name) + " needs a length of at least 1");
      if (pg && length > kPgMaxLength) {
        if (code == sqltype::kChar) return fail("CHAR longer than 10485760 characters");
        return "TEXT";
      }
      return std::string(name) + "(" + std::to_string(length) + ")";
    }
    case sqltype::kNumeric:
    case sqltype::kDecimal:
      if (length < 1 || length > kMaxNumericPrecision)
        return fail("NUMERIC precision " + std::to_string(length) + " is outside 1..1000");
      if (scale < 0 || scale > length)
        return fail("NUMERIC scale " + std::to_string(scale) + " is outside 0.." + std::to_string(length));
      return "NUMERIC(" + std::to_string(length) + "," + std::to_string(scale) + ")";
    case sqltype::kInteger: return "INTEGER";
    case sqltype::kSmallInt: return "SMALLINT";
    case sqltype::kTinyInt: return pg ? "SMALLINT" : "TINYINT";
    case sqltype::kFloat: return pg ? "DOUBLE PRECISION" : "FLOAT";
    case sqltype::kReal: return "REAL";
    case sqltype::kDouble: return "DOUBLE PRECISION";
    case sqltype::kDate: return "DATE";
    case sqltype::kTime: return "TIME";
    case sqltype::kTimestamp: return "TIMESTAMP";
    default: return fail("type code " + std::to_string(code) + " has no SQL type");
  }
}

// ---- names -------------------------------------------------------------------------------------

bool IsPlainSqlName(std::string_view name) {
  if (name.empty() || name.size() > 63) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

namespace {

// Words both dialects refuse as a bare table or column name. The engine writes names unquoted, so
// such a name would fail in every statement; the generator refuses it instead of quoting it.
const std::set<std::string>& ReservedWords() {
  static const std::set<std::string> words = {"ALL",
                                              "ALTER",
                                              "AND",
                                              "ANY",
                                              "AS",
                                              "ASC",
                                              "BETWEEN",
                                              "BY",
                                              "CASE",
                                              "CAST",
                                              "CHECK",
                                              "COLLATE",
                                              "COLUMN",
                                              "CONSTRAINT",
                                              "CREATE",
                                              "CROSS",
                                              "CURRENT_DATE",
                                              "CURRENT_TIME",
                                              "CURRENT_TIMESTAMP",
                                              "DEFAULT",
                                              "DEFERRABLE",
                                              "DELETE",
                                              "DESC",
                                              "DISTINCT",
                                              "DO",
                                              "DROP",
                                              "ELSE",
                                              "END",
                                              "EXCEPT",
                                              "EXISTS",
                                              "FOREIGN",
                                              "FROM",
                                              "FULL",
                                              "GROUP",
                                              "HAVING",
                                              "IN",
                                              "INDEX",
                                              "INNER",
                                              "INSERT",
                                              "INTERSECT",
                                              "INTO",
                                              "IS",
                                              "JOIN",
                                              "LEFT",
                                              "LIKE",
                                              "LIMIT",
                                              "NATURAL",
                                              "NOT",
                                              "NULL",
                                              "OFFSET",
                                              "ON",
                                              "OR",
                                              "ORDER",
                                              "OUTER",
                                              "PRIMARY",
                                              "REFERENCES",
                                              "RIGHT",
                                              "SELECT",
                                              "SET",
                                              "TABLE",
                                              "THEN",
                                              "TO",
                                              "UNION",
                                              "UNIQUE",
                                              "UPDATE",
                                              "USER",
                                              "USING",
                                              "VALUES",
                                              "WHEN",
                                              "WHERE",
                                              "WITH"};
  return words;
}

// A constraint or index name within PostgreSQL's 63 characters: a longer one keeps its start and
// ends in a hash of the whole, so that two long names stay apart and the same input gives the same
// name every time.
std::string ObjectName(const std::string& wanted) {
  if (wanted.size() <= 63) return wanted;
  uint32_t h = 2166136261u;
  for (unsigned char c : UpperAscii(wanted)) h = (h ^ c) * 16777619u;
  char suffix[10];
  std::snprintf(suffix, sizeof suffix, "_%08x", h);
  return wanted.substr(0, 54) + suffix;
}

std::string Join(const std::vector<std::string>& names, const char* separator = ", ") {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) out += (i ? separator : "") + names[i];
  return out;
}

// ---- the application's own tables ------------------------------------------------------------
//
// Exactly the columns that start-up, the login, the rights checks, the preferences, the sequence
// numbers and the report heading of the output read and write (with the lengths their statements
// bind: user ids 30, table names 64).

SchemaColumn Col(const char* name, const char* type, bool notNull = false) {
  return SchemaColumn{name, type, notNull, ""};
}

std::vector<SchemaTable> ApplicationTables() {
  std::vector<SchemaTable> t(5);
  t[0].name = "UserIds";
  t[0].columns = {Col("User_Id", "VARCHAR(30)", true), Col("NPassword", "VARCHAR(30)", true),
                  Col("Staff_Name", "VARCHAR(60)"),    Col("Start_up_File", "VARCHAR(200)"),
                  Col("User_Status", "VARCHAR(20)"),   Col("INI_File", "VARCHAR(200)"),
                  Col("on_exit_run", "VARCHAR(200)")};
  t[0].primaryKey = {"User_Id"};
  t[1].name = "URIGHTS";
  t[1].columns = {Col("USER_ID", "VARCHAR(30)", true), Col("TABLE_NAME", "VARCHAR(64)", true),
                  Col("USTORE", "VARCHAR(3)"), Col("UDELETE", "VARCHAR(3)")};
  t[1].primaryKey = {"USER_ID", "TABLE_NAME"};
  t[2].name = "User_Preferences";
  t[2].columns = {Col("USER_ID", "VARCHAR(30)", true), Col("Pref_Name", "VARCHAR(40)", true),
                  Col("Pref_Setting", "VARCHAR(40)")};
  t[2].primaryKey = {"USER_ID", "Pref_Name"};
  t[3].name = "SEQNUM";
  t[3].columns = {Col("TABLENAME", "VARCHAR(40)", true), Col("NEXTID", "INTEGER")};
  t[3].primaryKey = {"TABLENAME"};
  t[4].name = "Company";
  t[4].columns = {Col("REPORT_BY", "VARCHAR(3)"), Col("NAME", "VARCHAR(60)"),      Col("CONTACT", "VARCHAR(60)"),
                  Col("ADDRESS", "VARCHAR(200)"), Col("SUBURB", "VARCHAR(60)"),    Col("STATE", "VARCHAR(40)"),
                  Col("POSTCODE", "VARCHAR(10)"), Col("PHONE", "VARCHAR(30)"),     Col("FAX", "VARCHAR(30)"),
                  Col("EMAIL", "VARCHAR(80)"),    Col("SALES_TAX", "VARCHAR(30)"), Col("ABN", "VARCHAR(20)"),
                  Col("ACN", "VARCHAR(20)"),      Col("WEB_SITE", "VARCHAR(100)")};
  for (SchemaTable& table : t) table.application = true;
  return t;
}

// ---- model -> schema ---------------------------------------------------------------------------

bool IsNumberLiteral(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  return digits > 0 && i == s.size();
}

// A quoted text whose quotes inside are all doubled: the same literal in the expression language
// and in SQL.
bool IsTextLiteral(const std::string& s) {
  if (s.size() < 2 || s.front() != '\'' || s.back() != '\'') return false;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] != '\'') continue;
    if (i + 2 < s.size() && s[i + 1] == '\'')
      ++i;
    else
      return false;
  }
  return true;
}

// The model's default value as a column default, when it is a literal of the column's kind (an
// expression such as CURDATE() or NEXTSEQUENCE() stays the application's to evaluate).
std::string DefaultLiteral(const Attribute& a) {
  const std::string v = sys::TrimAscii(a.defaultValue);
  if (v.empty() || a.calculated) return "";
  switch (a.typeCode) {
    case sqltype::kChar:
    case sqltype::kVarChar:
      if (IsTextLiteral(v) && static_cast<int>(v.size()) - 2 <= a.typeLength) return v;
      return "";
    case sqltype::kBit: return v == "0" || v == "1" ? v : "";
    case sqltype::kDate:
    case sqltype::kTime:
    case sqltype::kTimestamp: return "";
    default: return IsNumberLiteral(v) ? v : "";
  }
}

// "INDEX:<entity>" = "Name, City+Country": one index per item, "+" joining the columns of one.
std::vector<std::vector<std::string>> IndexedColumns(const DataModel& model, const Entity& e) {
  std::vector<std::vector<std::string>> out;
  for (const ModelOption& o : model.options) {
    if (!NamesEqual(o.name, "INDEX:" + e.name)) continue;
    size_t start = 0;
    while (start <= o.value.size()) {
      size_t end = o.value.find(',', start);
      if (end == std::string::npos) end = o.value.size();
      std::vector<std::string> cols;
      const std::string item = o.value.substr(start, end - start);
      size_t s = 0;
      while (s <= item.size()) {
        size_t p = item.find('+', s);
        if (p == std::string::npos) p = item.size();
        const std::string c = sys::TrimAscii(item.substr(s, p - s));
        if (!c.empty()) cols.push_back(c);
        s = p + 1;
      }
      if (!cols.empty()) out.push_back(cols);
      start = end + 1;
    }
  }
  return out;
}

bool BeginsWith(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
  if (part.size() > whole.size()) return false;
  for (size_t i = 0; i < part.size(); ++i)
    if (!NamesEqual(whole[i], part[i])) return false;
  return true;
}

bool SameNames(std::vector<std::string> a, std::vector<std::string> b) {
  if (a.size() != b.size()) return false;
  for (auto* v : {&a, &b})
    for (std::string& s : *v) s = UpperAscii(s);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

void AddIndex(SchemaTable& t, std::vector<std::string> columns, const std::string& name) {
  // An index the primary key's own index (or another index) already begins with adds nothing.
  if (BeginsWith(t.primaryKey, columns)) return;
  for (const SchemaIndex& i : t.indexes)
    if (BeginsWith(i.columns, columns)) return;
  t.indexes.push_back(SchemaIndex{ObjectName(name), std::move(columns)});
}

SchemaTable TableOf(const DataModel& model, const Entity& e, SqlDialect dialect, SchemaReport& report) {
  SchemaTable t;
  t.name = e.name;
  if (!IsPlainSqlName(e.name) || ReservedWords().count(UpperAscii(e.name)))
    report.errors.push_back("entity '" + e.name +
                            "': not a plain SQL name (letters, digits and _, "
                            "not a reserved word), and the application writes it unquoted");
  for (const Attribute& a : e.attributes) {
    if (a.shadow) continue;
    const std::string where = e.name + "." + a.name;
    if (!IsPlainSqlName(a.name) || ReservedWords().count(UpperAscii(a.name)))
      report.errors.push_back(where +
                              ": not a plain SQL name (letters, digits and _, not a "
                              "reserved word), and the application writes it unquoted");
    if (t.FindColumn(a.name)) {
      report.errors.push_back(where + ": a second column of this name (only a shadow may repeat a name)");
      continue;
    }
    std::string error;
    std::string type = MapSqlType(a.typeCode, a.typeLength, a.typeScale, dialect, &error);
    if (type.empty()) {
      report.errors.push_back(where + ": " + a.sqlType + ": " + error);
      type = "?";
    }
    t.columns.push_back(SchemaColumn{a.name, type, a.notNull || a.key, DefaultLiteral(a)});
    if (a.key) t.primaryKey.push_back(a.name);
  }
  // Foreign keys: the attributes of this entity that refer through one relationship, in the order
  // of the primary entity's key. Only a reference to that whole key can be a foreign key.
  std::vector<const Relationship*> done;
  std::vector<std::string> fkIndexNames;
  for (const Attribute& a : e.attributes) {
    const Relationship* r = a.foreignRelationship;
    if (a.shadow || !r || std::find(done.begin(), done.end(), r) != done.end()) continue;
    done.push_back(r);
    const Entity* parent = r->primaryEntity;
    std::vector<std::string> cols, refs;
    for (const Attribute& f : e.attributes) {
      if (f.shadow || f.foreignRelationship != r || !f.primaryAttribute) continue;
      cols.push_back(f.name);
      refs.push_back(f.primaryAttribute->name);
    }
    std::vector<std::string> parentKey;
    if (parent)
      for (const Attribute& p : parent->attributes)
        if (p.key && !p.shadow) parentKey.push_back(p.name);
    const std::string where = e.name + "." + r->name;
    if (!parent || cols.empty() || !SameNames(refs, parentKey)) {
      report.notes.push_back(where + ": no foreign key: its columns (" + Join(refs) + ") are not the whole key of " +
                             (parent ? parent->name : std::string("?")) + " (" + Join(parentKey) + ")");
      continue;
    }
    SchemaForeignKey fk;
    fk.name = ObjectName("fk_" + e.name + "_" + r->name);
    fk.refTable = parent->name;
    for (const std::string& k : parentKey) {
      for (size_t i = 0; i < refs.size(); ++i)
        if (NamesEqual(refs[i], k)) {
          fk.columns.push_back(cols[i]);
          fk.refColumns.push_back(k);
        }
    }
    t.foreignKeys.push_back(fk);
    fkIndexNames.push_back("ix_" + e.name + "_" + r->name);
  }
  for (const auto& cols : IndexedColumns(model, e)) {
    bool ok = true;
    for (const std::string& c : cols) {
      if (!t.FindColumn(c)) {
        report.errors.push_back("option INDEX:" + e.name + ": '" + c + "' is not a column of " + e.name);
        ok = false;
      }
    }
    std::vector<std::string> named;
    for (const std::string& c : cols)
      if (const SchemaColumn* sc = t.FindColumn(c)) named.push_back(sc->name);
    if (ok) AddIndex(t, named, "ix_" + e.name + "_" + Join(named, "_"));
  }
  for (size_t i = 0; i < t.foreignKeys.size(); ++i) AddIndex(t, t.foreignKeys[i].columns, fkIndexNames[i]);
  return t;
}

}  // namespace

Schema SchemaFromModel(const DataModel& model, SqlDialect dialect, SchemaReport& report, AppTables appTables) {
  Schema s;
  for (const Entity& e : model.entities) {
    if (s.FindTable(e.name)) {
      report.errors.push_back("entity '" + e.name + "': a second entity of this name");
      continue;
    }
    s.tables.push_back(TableOf(model, e, dialect, report));
  }
  if (appTables == AppTables::Include) {
    for (SchemaTable& t : ApplicationTables()) {
      if (s.FindTable(t.name)) continue;  // the model defines it itself
      s.tables.push_back(std::move(t));
    }
  }
  return s;
}

// ---- script text -------------------------------------------------------------------------------

std::string CreateTableStatement(const SchemaTable& t, SqlDialect dialect, bool inlineForeignKeys) {
  (void)dialect;
  // Every line after the first begins with blanks: the script runner joins a statement's lines
  // without a separator.
  std::string s = "CREATE TABLE " + t.name + " (";
  std::vector<std::string> parts;
  for (const SchemaColumn& c : t.columns) {
    std::string line = c.name + " " + c.type;
    if (!c.defaultValue.empty()) line += " DEFAULT " + c.defaultValue;
    if (c.notNull) line += " NOT NULL";
    parts.push_back(line);
  }
  if (!t.primaryKey.empty()) parts.push_back("PRIMARY KEY (" + Join(t.primaryKey) + ")");
  if (inlineForeignKeys) {
    for (const SchemaForeignKey& fk : t.foreignKeys)
      parts.push_back("CONSTRAINT " + fk.name + " FOREIGN KEY (" + Join(fk.columns) + ") REFERENCES " + fk.refTable +
                      " (" + Join(fk.refColumns) + ") ON UPDATE CASCADE");
  }
  for (size_t i = 0; i < parts.size(); ++i) s += "\n  " + parts[i] + (i + 1 < parts.size() ? "," : "");
  s += "\n);\n";
  return s;
}

std::string CreateIndexStatement(const SchemaTable& t, const SchemaIndex& i) {
  return "CREATE INDEX " + i.name + " ON " + t.name + " (" + Join(i.columns) + ");\n";
}

// The engine updates a parent's key before the rows that refer to it, and only after it has asked
// (or where no row refers to it), so a changed key travels with ON UPDATE CASCADE; deletes it makes
// itself, children first, so the database only refuses a delete that would leave orphans.
std::string AddForeignKeyStatement(const SchemaTable& t, const SchemaForeignKey& fk) {
  return "ALTER TABLE " + t.name + " ADD CONSTRAINT " + fk.name + " FOREIGN KEY (" + Join(fk.columns) +
         ")\n  REFERENCES " + fk.refTable + " (" + Join(fk.refColumns) + ") ON UPDATE CASCADE;\n";
}

std::string GeneratedScriptHeading(const std::string& modelName, SqlDialect dialect) {
  return "The tables of the model " + modelName + " (" + DialectName(dialect) +
         "), written by varo-model sql.\nChange the model and generate this file again; do not edit it.";
}

std::string CreateScript(const Schema& schema, SqlDialect dialect, const std::string& heading) {
  std::string out;
  size_t start = 0;
  while (start < heading.size()) {
    size_t end = heading.find('\n', start);
    if (end == std::string::npos) end = heading.size();
    out += "-- " + heading.substr(start, end - start) + "\n";
    start = end + 1;
  }
  const bool inlineFk = dialect == SqlDialect::SQLite;
  for (const SchemaTable& t : schema.tables) out += CreateTableStatement(t, dialect, inlineFk);
  if (!inlineFk) {
    for (const SchemaTable& t : schema.tables)
      for (const SchemaForeignKey& fk : t.foreignKeys) out += AddForeignKeyStatement(t, fk);
  }
  for (const SchemaTable& t : schema.tables)
    for (const SchemaIndex& i : t.indexes) out += CreateIndexStatement(t, i);
  return out;
}

}  // namespace varo
