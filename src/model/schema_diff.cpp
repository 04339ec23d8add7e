// Differences between schemas and the alteration script (see schema_diff.h).
//
// Sections: type widening; differences; the PostgreSQL script; the SQLite script.
#include "model/schema_diff.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "model/model.h"

namespace varo {
namespace {

// ---- type widening -----------------------------------------------------------------------------

struct TypeShape {
  enum Kind { Other, Char, VarChar, Text, Int, Numeric, Real, Double, Date, Time, Timestamp } kind = Other;
  long a = 0, b = 0;  // length, or precision and scale; integer digits for Int
};

TypeShape ShapeOf(const std::string& type) {
  TypeShape s;
  const std::string t = UpperAscii(type);
  auto number = [&](char after) {
    const size_t p = t.find(after);
    return p == std::string::npos ? 0L : std::strtol(t.c_str() + p + 1, nullptr, 10);
  };
  if (t.rfind("CHAR(", 0) == 0)
    s = {TypeShape::Char, number('('), 0};
  else if (t.rfind("VARCHAR(", 0) == 0)
    s = {TypeShape::VarChar, number('('), 0};
  else if (t == "TEXT")
    s = {TypeShape::Text, 0, 0};
  else if (t == "TINYINT")
    s = {TypeShape::Int, 3, 0};
  else if (t == "SMALLINT")
    s = {TypeShape::Int, 5, 0};
  else if (t == "INTEGER")
    s = {TypeShape::Int, 10, 0};
  else if (t.rfind("NUMERIC(", 0) == 0)
    s = {TypeShape::Numeric, number('('), number(',')};
  else if (t == "REAL")
    s = {TypeShape::Real, 0, 0};
  else if (t == "FLOAT" || t == "DOUBLE PRECISION")
    s = {TypeShape::Double, 0, 0};
  else if (t == "DATE")
    s = {TypeShape::Date, 0, 0};
  else if (t == "TIME")
    s = {TypeShape::Time, 0, 0};
  else if (t == "TIMESTAMP")
    s = {TypeShape::Timestamp, 0, 0};
  return s;
}

}  // namespace

bool IsWidening(const std::string& from, const std::string& to) {
  if (UpperAscii(from) == UpperAscii(to)) return true;
  const TypeShape f = ShapeOf(from), t = ShapeOf(to);
  using K = TypeShape;
  switch (f.kind) {
    case K::Char:
    case K::VarChar:
      if (t.kind == K::Text) return true;
      if (t.kind == K::VarChar) return t.a >= f.a;
      return t.kind == K::Char && f.kind == K::Char && t.a >= f.a;
    case K::Int:
      if (t.kind == K::Int) return t.a >= f.a;
      if (t.kind == K::Numeric) return t.a - t.b >= f.a;
      return t.kind == K::Double || (t.kind == K::Real && f.a <= 5);
    case K::Numeric: return t.kind == K::Numeric && t.b >= f.b && t.a - t.b >= f.a - f.b;
    case K::Real: return t.kind == K::Double;
    case K::Date: return t.kind == K::Timestamp;
    default: return false;
  }
}

namespace {

// ---- differences -------------------------------------------------------------------------------

std::string Join(const std::vector<std::string>& v, const char* sep = ", ") {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
  return out;
}

bool SameList(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!NamesEqual(a[i], b[i])) return false;
  return true;
}

bool SameForeignKey(const SchemaForeignKey& a, const SchemaForeignKey& b) {
  return SameList(a.columns, b.columns) && NamesEqual(a.refTable, b.refTable) && SameList(a.refColumns, b.refColumns);
}

const SchemaForeignKey* FindForeignKey(const SchemaTable& t, const SchemaForeignKey& like) {
  for (const SchemaForeignKey& fk : t.foreignKeys)
    if (SameForeignKey(fk, like)) return &fk;
  return nullptr;
}

const SchemaIndex* FindIndex(const SchemaTable& t, const SchemaIndex& like) {
  for (const SchemaIndex& i : t.indexes)
    if (SameList(i.columns, like.columns)) return &i;
  return nullptr;
}

std::string FkText(const SchemaForeignKey& fk) {
  return "(" + Join(fk.columns) + ") -> " + fk.refTable + " (" + Join(fk.refColumns) + ")";
}

}  // namespace

std::vector<SchemaChange> SchemaDifferences(const Schema& from, const Schema& to, CompareDefaults defaults) {
  std::vector<SchemaChange> out;
  auto add = [&](ChangeKind k, const std::string& table, const std::string& column, const std::string& text,
                 bool loss = false) {
    out.push_back(SchemaChange{k, table, column, text, loss});
  };
  for (const SchemaTable& t : from.tables)
    if (!to.FindTable(t.name)) add(ChangeKind::DropTable, t.name, "", "drop table " + t.name, true);
  for (const SchemaTable& nt : to.tables) {
    const SchemaTable* ot = from.FindTable(nt.name);
    if (!ot) {
      add(ChangeKind::AddTable, nt.name, "", "new table " + nt.name);
      continue;
    }
    const std::string& name = nt.name;
    for (const SchemaColumn& oc : ot->columns)
      if (!nt.FindColumn(oc.name))
        add(ChangeKind::DropColumn, name, oc.name, "drop column " + name + "." + oc.name, true);
    for (const SchemaColumn& nc : nt.columns) {
      const SchemaColumn* oc = ot->FindColumn(nc.name);
      const std::string where = name + "." + nc.name;
      if (!oc) {
        add(ChangeKind::AddColumn, name, nc.name, "new column " + where + " " + nc.type);
        continue;
      }
      if (UpperAscii(oc->type) != UpperAscii(nc.type)) {
        const bool wider = IsWidening(oc->type, nc.type);
        add(wider ? ChangeKind::WidenType : ChangeKind::ChangeType, name, nc.name,
            (wider ? "widen " : "change type of ") + where + ": " + oc->type + " -> " + nc.type, !wider);
      }
      if (oc->notNull != nc.notNull)
        add(nc.notNull ? ChangeKind::SetNotNull : ChangeKind::DropNotNull, name, nc.name,
            where + (nc.notNull ? ": NOT NULL" : ": may be empty"));
      if (defaults == CompareDefaults::Yes && oc->defaultValue != nc.defaultValue)
        add(ChangeKind::ChangeDefault, name, nc.name,
            where + ": default " + (nc.defaultValue.empty() ? "none" : nc.defaultValue));
    }
    std::vector<std::string> oldKey, newKey;
    for (const std::string& k : ot->primaryKey) oldKey.push_back(UpperAscii(k));
    for (const std::string& k : nt.primaryKey) newKey.push_back(UpperAscii(k));
    if (oldKey != newKey)
      add(ChangeKind::ChangeKey, name, "",
          "change primary key of " + name + ": (" + Join(ot->primaryKey) + ") -> (" + Join(nt.primaryKey) + ")", true);
    for (const SchemaForeignKey& fk : ot->foreignKeys)
      if (!FindForeignKey(nt, fk))
        add(ChangeKind::DropForeignKey, name, fk.name, "drop foreign key " + name + " " + FkText(fk));
    for (const SchemaForeignKey& fk : nt.foreignKeys)
      if (!FindForeignKey(*ot, fk))
        add(ChangeKind::AddForeignKey, name, fk.name, "new foreign key " + name + " " + FkText(fk));
    for (const SchemaIndex& i : ot->indexes)
      if (!FindIndex(nt, i))
        add(ChangeKind::DropIndex, name, i.name, "drop index " + i.name + " on " + name + " (" + Join(i.columns) + ")");
    for (const SchemaIndex& i : nt.indexes)
      if (!FindIndex(*ot, i))
        add(ChangeKind::AddIndex, name, i.name, "new index " + i.name + " on " + name + " (" + Join(i.columns) + ")");
  }
  return out;
}

std::string FillValue(const SchemaColumn& c, SqlDialect dialect) {
  const std::string t = UpperAscii(c.type);
  const bool pg = dialect == SqlDialect::PostgreSQL;
  if (t == "DATE") return pg ? "CURRENT_DATE" : "date('now')";
  if (t == "TIME") return pg ? "LOCALTIME(0)" : "time('now')";
  if (t == "TIMESTAMP") return pg ? "LOCALTIMESTAMP(0)" : "datetime('now')";
  if (t.find("CHAR") != std::string::npos || t == "TEXT") return "''";
  return "0";
}

namespace {

// What existing rows get in column `c` of a rebuilt or altered table: its old value, else its
// default, else (NOT NULL) the fill value; NULL otherwise.
std::string CopyExpression(const SchemaColumn& c, const SchemaColumn* old, SqlDialect d, const std::string& table,
                           std::vector<std::string>* notes) {
  std::string fallback = c.defaultValue;
  if (fallback.empty() && c.notNull) {
    fallback = FillValue(c, d);
    if (notes)
      notes->push_back(table + "." + c.name + ": existing rows " + (old ? "without a value " : "") + "get " + fallback +
                       " (NOT NULL, no default)");
  }
  if (!old) return fallback.empty() ? "NULL" : fallback;
  if (!fallback.empty() && c.notNull && !old->notNull) return "COALESCE(" + old->name + ", " + fallback + ")";
  return old->name;
}

// ---- PostgreSQL ------------------------------------------------------------------------------------
//
// The statements run as one anonymous code block: a block is one statement, so an error anywhere
// undoes all of it, whatever the driver does around single statements (psqlODBC rolls back only
// the failing statement of an explicit transaction and goes on). The script runner executes at a
// line that ends in ";", so inside the block every statement's ";" begins the next line.

std::string AsOneStatement(const std::string& statements) {
  std::string out = "DO $$\nBEGIN\n";
  bool first = true, startOfStatement = true;
  size_t start = 0;
  while (start < statements.size()) {
    size_t end = statements.find('\n', start);
    if (end == std::string::npos) end = statements.size();
    std::string line = statements.substr(start, end - start);
    start = end + 1;
    const bool last = !line.empty() && line.back() == ';';
    if (last) line.pop_back();
    out += std::string(startOfStatement && !first ? "  ;" : "  ") + line + "\n";
    first = false;
    startOfStatement = last;
  }
  out += "  ;END $$;\n";
  return out;
}

std::string PostgresScript(const Schema& from, const Schema& to, const std::vector<SchemaChange>& changes,
                           std::vector<std::string>* notes) {
  const SqlDialect d = SqlDialect::PostgreSQL;
  std::string s;
  std::set<std::string> keyChanged, dropped;
  for (const SchemaChange& c : changes) {
    if (c.kind == ChangeKind::ChangeKey) keyChanged.insert(UpperAscii(c.table));
    if (c.kind == ChangeKind::DropTable) dropped.insert(UpperAscii(c.table));
  }
  auto touchesKeyChange = [&](const SchemaTable& t, const SchemaForeignKey& fk) {
    return keyChanged.count(UpperAscii(t.name)) || keyChanged.count(UpperAscii(fk.refTable));
  };
  // 1. Foreign keys that go, or that hang on a key about to change (added again below).
  for (const SchemaTable& ot : from.tables) {
    const SchemaTable* nt = to.FindTable(ot.name);
    for (const SchemaForeignKey& fk : ot.foreignKeys) {
      if (dropped.count(UpperAscii(ot.name))) continue;  // goes with its table
      if (!nt || !FindForeignKey(*nt, fk) || touchesKeyChange(ot, fk) || dropped.count(UpperAscii(fk.refTable)))
        s += "ALTER TABLE " + ot.name + " DROP CONSTRAINT " + fk.name + ";\n";
    }
  }
  // 2. Indexes that go, then tables that go.
  for (const SchemaTable& ot : from.tables) {
    const SchemaTable* nt = to.FindTable(ot.name);
    if (!nt) continue;
    for (const SchemaIndex& i : ot.indexes)
      if (!FindIndex(*nt, i)) s += "DROP INDEX " + i.name + ";\n";
  }
  for (const SchemaTable& ot : from.tables)
    if (!to.FindTable(ot.name)) s += "DROP TABLE " + ot.name + ";\n";
  // 3. New tables.
  for (const SchemaTable& nt : to.tables)
    if (!from.FindTable(nt.name)) s += CreateTableStatement(nt, d, false);
  // 4. Changed tables, column by column.
  for (const SchemaTable& nt : to.tables) {
    const SchemaTable* ot = from.FindTable(nt.name);
    if (!ot) continue;
    const std::string alter = "ALTER TABLE " + nt.name;
    for (const SchemaColumn& oc : ot->columns)
      if (!nt.FindColumn(oc.name)) s += alter + " DROP COLUMN " + oc.name + ";\n";
    for (const SchemaColumn& nc : nt.columns) {
      const SchemaColumn* oc = ot->FindColumn(nc.name);
      if (!oc) {
        std::string line = alter + " ADD COLUMN " + nc.name + " " + nc.type;
        if (!nc.defaultValue.empty()) line += " DEFAULT " + nc.defaultValue;
        if (nc.notNull && nc.defaultValue.empty()) {
          // Existing rows need a value before the column can refuse empty ones.
          s += line + ";\n";
          s += "UPDATE " + nt.name + " SET " + nc.name + " = " + CopyExpression(nc, nullptr, d, nt.name, notes) + ";\n";
          s += alter + " ALTER COLUMN " + nc.name + " SET NOT NULL;\n";
        } else {
          s += line + (nc.notNull ? " NOT NULL" : "") + ";\n";
        }
        continue;
      }
      if (UpperAscii(oc->type) != UpperAscii(nc.type))
        s += alter + " ALTER COLUMN " + nc.name + " TYPE " + nc.type + " USING " + nc.name + "::" + nc.type + ";\n";
      if (oc->defaultValue != nc.defaultValue)
        s += alter + " ALTER COLUMN " + nc.name +
             (nc.defaultValue.empty() ? " DROP DEFAULT" : " SET DEFAULT " + nc.defaultValue) + ";\n";
      if (nc.notNull && !oc->notNull) {
        if (!nc.defaultValue.empty())
          s += "UPDATE " + nt.name + " SET " + nc.name + " = " + nc.defaultValue + " WHERE " + nc.name + " IS NULL;\n";
        s += alter + " ALTER COLUMN " + nc.name + " SET NOT NULL;\n";
      } else if (!nc.notNull && oc->notNull) {
        s += alter + " ALTER COLUMN " + nc.name + " DROP NOT NULL;\n";
      }
    }
    if (keyChanged.count(UpperAscii(nt.name))) {
      // The key constraint carries PostgreSQL's own name, as an unnamed PRIMARY KEY clause gets it.
      if (!ot->primaryKey.empty()) s += alter + " DROP CONSTRAINT " + nt.name + "_pkey;\n";
      if (!nt.primaryKey.empty()) s += alter + " ADD PRIMARY KEY (" + Join(nt.primaryKey) + ");\n";
    }
  }
  // 5. Foreign keys that come (new, changed, or dropped above for a key change), then indexes.
  for (const SchemaTable& nt : to.tables) {
    const SchemaTable* ot = from.FindTable(nt.name);
    for (const SchemaForeignKey& fk : nt.foreignKeys)
      if (!ot || !FindForeignKey(*ot, fk) || touchesKeyChange(nt, fk)) s += AddForeignKeyStatement(nt, fk);
  }
  for (const SchemaTable& nt : to.tables) {
    const SchemaTable* ot = from.FindTable(nt.name);
    for (const SchemaIndex& i : nt.indexes)
      if (!ot || !FindIndex(*ot, i)) s += CreateIndexStatement(nt, i);
  }
  return AsOneStatement(s);
}

// ---- SQLite --------------------------------------------------------------------------------------
//
// SQLite alters little in place (ADD COLUMN with a default, CREATE and DROP INDEX); any other change
// of a table is its documented rebuild. Every step runs in one transaction, and the rebuilds are
// ordered so that a failure cannot cost a row: all old tables are renamed away first, the new ones
// created and filled, and only then does one check per table compare the row counts. The check
// inserts into a table whose CHECK refuses a false comparison "OR ROLLBACK": a short copy rolls the
// whole transaction back, after which the renamed tables no longer exist, so the drops that follow
// fail harmlessly instead of dropping anything. Renames must not rewrite the other tables' foreign
// keys (legacy_alter_table), and foreign keys are not checked while tables are swapped.

bool NeedsRebuild(const SchemaTable& ot, const SchemaTable& nt, const std::vector<SchemaChange>& changes) {
  for (const SchemaChange& c : changes) {
    if (!NamesEqual(c.table, nt.name)) continue;
    switch (c.kind) {
      case ChangeKind::AddIndex:
      case ChangeKind::DropIndex: break;
      case ChangeKind::AddColumn: {
        const SchemaColumn* nc = nt.FindColumn(c.column);
        // ADD COLUMN cannot add a key column or a NOT NULL one without a default.
        bool inKey = false;
        for (const std::string& k : nt.primaryKey) inKey = inKey || NamesEqual(k, c.column);
        if (inKey || (nc->notNull && nc->defaultValue.empty())) return true;
        break;
      }
      default: return true;
    }
  }
  (void)ot;
  return false;
}

std::string SqliteScript(const Schema& from, const Schema& to, const std::vector<SchemaChange>& changes,
                         std::vector<std::string>* notes) {
  const SqlDialect d = SqlDialect::SQLite;
  std::vector<std::pair<const SchemaTable*, const SchemaTable*>> rebuilt;  // old, new
  for (const SchemaTable& nt : to.tables)
    if (const SchemaTable* ot = from.FindTable(nt.name); ot && NeedsRebuild(*ot, nt, changes))
      rebuilt.push_back({ot, &nt});
  auto isRebuilt = [&](const std::string& name) {
    for (auto& r : rebuilt)
      if (NamesEqual(r.second->name, name)) return true;
    return false;
  };
  std::string s;
  if (!rebuilt.empty()) {
    s += "PRAGMA foreign_keys = OFF;\n";
    s += "PRAGMA legacy_alter_table = ON;\n";
    s += "CREATE TEMP TABLE IF NOT EXISTS varo_migration_check (ok INTEGER NOT NULL CHECK (ok = 1));\n";
  }
  s += "BEGIN;\n";
  for (const SchemaTable& ot : from.tables) {
    const SchemaTable* nt = to.FindTable(ot.name);
    if (!nt) {
      s += "DROP TABLE " + ot.name + ";\n";
      continue;
    }
    if (isRebuilt(ot.name)) continue;
    for (const SchemaIndex& i : ot.indexes)
      if (!FindIndex(*nt, i)) s += "DROP INDEX " + i.name + ";\n";
  }
  for (const SchemaTable& nt : to.tables) {
    const SchemaTable* ot = from.FindTable(nt.name);
    if (!ot) {
      s += CreateTableStatement(nt, d, true);
      for (const SchemaIndex& i : nt.indexes) s += CreateIndexStatement(nt, i);
      continue;
    }
    if (isRebuilt(nt.name)) continue;
    for (const SchemaColumn& nc : nt.columns) {
      if (ot->FindColumn(nc.name)) continue;
      std::string line = "ALTER TABLE " + nt.name + " ADD COLUMN " + nc.name + " " + nc.type;
      if (!nc.defaultValue.empty()) line += " DEFAULT " + nc.defaultValue;
      if (nc.notNull) line += " NOT NULL";
      s += line + ";\n";
    }
    for (const SchemaIndex& i : nt.indexes)
      if (!FindIndex(*ot, i)) s += CreateIndexStatement(nt, i);
  }
  for (auto& [ot, nt] : rebuilt) {
    for (const SchemaIndex& i : ot->indexes) s += "DROP INDEX " + i.name + ";\n";
    s += "ALTER TABLE " + ot->name + " RENAME TO varo_old_" + ot->name + ";\n";
  }
  for (auto& [ot, nt] : rebuilt) {
    s += CreateTableStatement(*nt, d, true);
    for (const SchemaIndex& i : nt->indexes) s += CreateIndexStatement(*nt, i);
  }
  for (auto& [ot, nt] : rebuilt) {
    std::vector<std::string> cols, exprs;
    for (const SchemaColumn& nc : nt->columns) {
      cols.push_back(nc.name);
      exprs.push_back(CopyExpression(nc, ot->FindColumn(nc.name), d, nt->name, notes));
    }
    s += "INSERT INTO " + nt->name + " (" + Join(cols) + ")\n  SELECT " + Join(exprs) + " FROM varo_old_" + ot->name +
         ";\n";
  }
  for (auto& [ot, nt] : rebuilt)
    s += "INSERT OR ROLLBACK INTO varo_migration_check (ok)\n  SELECT (SELECT COUNT(*) FROM " + nt->name +
         ") = (SELECT COUNT(*) FROM varo_old_" + ot->name + ");\n";
  for (auto& [ot, nt] : rebuilt) s += "DROP TABLE varo_old_" + ot->name + ";\n";
  s += "COMMIT;\n";
  if (!rebuilt.empty()) s += "PRAGMA legacy_alter_table = OFF;\n";
  return s;
}

}  // namespace

std::string MigrationScript(const Schema& from, const Schema& to, SqlDialect dialect, std::vector<std::string>* notes) {
  const std::vector<SchemaChange> changes = SchemaDifferences(from, to);
  if (changes.empty()) return "";
  return dialect == SqlDialect::PostgreSQL ? PostgresScript(from, to, changes, notes)
                                           : SqliteScript(from, to, changes, notes);
}

}  // namespace varo
