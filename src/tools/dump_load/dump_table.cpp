// Dump and load of whole tables (see dump_table.h).
//
// Contents: helpers · dump · load (statements, the loop) · all tables.
#include "tools/dump_load/dump_table.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "config/connection_settings.h"
#include "config/ui_hooks.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "model/model.h"
#include "sys/text_compare.h"
#include "tools/dump_load/dump_format.h"
#include "values/sql_type.h"

namespace varo {

// ---------------------------------------------------------------- helpers

namespace {

std::string Printf(const char* format, const std::string& a, const std::string& b = "") {
  std::vector<char> text(a.size() + b.size() + 200);
  std::snprintf(text.data(), text.size(), format, a.c_str(), b.c_str());
  return text.data();
}

void StopBox(const std::string& text, const char* caption) {
  ShowMessageBox(text, caption, mb::kOk | mb::kIconStop);
}

std::unique_ptr<TSqlConnection> Connect() {
  if (!TheEnvironment) return nullptr;
  auto c = OpenWorkConnection(*TheEnvironment, 1, GlobalConnectionSettings().databaseName);
  if (!SqlSucceeded(*c)) return nullptr;
  return c;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || name.empty() || name.front() == '/') return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool IsText(int typeCode) { return typeCode == sqltype::kChar || typeCode == sqltype::kVarChar; }

}  // namespace

// ---------------------------------------------------------------- dump

long DumpTable(const std::string& table, const std::string& file, const std::string& where,
               const DumpObserver& observer) {
  const Entity* e = FindEntity(GlobalModel(), table);
  if (!e) {
    StopBox(Printf("Unknown table: %s!", table), "Dump Table Function!");
    return 0;
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return 0;
  std::vector<const Attribute*> columns;
  for (size_t i = 0; i < e->attributes.size(); ++i) {
    if (i == 0 || !e->attributes[i].shadow) columns.push_back(&e->attributes[i]);
  }
  std::string line = e->name + "\t" + kDumpQuotedMarker + "\r\n";
  std::string select = "select ";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) {
      line += '\t';
      select += ',';
    }
    line += columns[i]->name;
    select += columns[i]->name;
  }
  line += "\r\n";
  select += " from " + e->name;
  if (!where.empty()) select += " where " + where;

  long count = 0;
  bool ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  if (auto connection = Connect(); ok && connection) {
    TSqlStatement st(*connection);
    if (SqlSucceeded(st.ExecDirect(select))) {
      std::vector<std::string> values(columns.size());
      while (ok && SqlSucceeded(st.Fetch())) {
        if (observer.pump) observer.pump();
        for (size_t i = 0; i < columns.size(); ++i) st.ReadText(static_cast<int>(i), values[i]);
        line.clear();
        AppendDumpRecord(values, line);
        ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
        if (ok) ++count;
      }
      st.CloseCursor();
    }
  }
  if (std::fclose(out) != 0) ok = false;
  return count;
}

// ---------------------------------------------------------------- load

namespace {

// The statements of a load, prepared once per text: a value that is empty in a column of a type
// other than text stands for NULL and is written into the text, so there is one text per pattern
// of such values (usually one or two for a whole file).
class LoadStatements {
 public:
  LoadStatements(TSqlConnection& c, const Entity& e, std::vector<const Attribute*> columns)
      : connection_(c), entity_(e), columns_(std::move(columns)) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (i == 0 || columns_[i]->key) keys_.push_back(i);
    }
  }

  // -1: the test failed; 0: no record with the line's key; 1: there is one.
  int Exists(const std::vector<std::string>& values) {
    std::string sql = "select " + columns_[0]->name + " from " + entity_.name + " where ";
    std::vector<size_t> bound;
    for (size_t n = 0; n < keys_.size(); ++n) {
      const size_t i = keys_[n];
      if (n) sql += " and ";
      sql += columns_[i]->name;
      if (IsNull(i, values[i])) {
        sql += " is null";
      } else {
        sql += "=?";
        bound.push_back(i);
      }
    }
    TSqlStatement* st = Statement(sql, TSqlStatement::Rows::AtMostOne);
    if (!st || !Bind(*st, bound, values) || !SqlSucceeded(st->Execute())) return -1;
    const int32_t rc = st->Fetch();
    st->CloseCursor();
    if (rc == 100) return 0;
    return SqlSucceeded(rc) ? 1 : -1;
  }

  bool Insert(const std::vector<std::string>& values) {
    std::string sql = "insert into " + entity_.name + " (";
    std::string marks;
    std::vector<size_t> bound;
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (i) {
        sql += ',';
        marks += ',';
      }
      sql += columns_[i]->name;
      if (IsNull(i, values[i])) {
        marks += "NULL";
      } else {
        marks += '?';
        bound.push_back(i);
      }
    }
    sql += ") values (" + marks + ")";
    TSqlStatement* st = Statement(sql, TSqlStatement::Rows::Any);
    return st && Bind(*st, bound, values) && SqlSucceeded(st->Execute());
  }

 private:
  bool IsNull(size_t i, const std::string& value) const {
    return value.empty() && !IsText(columns_[i]->typeCode);
  }
  bool Bind(TSqlStatement& st, const std::vector<size_t>& bound, const std::vector<std::string>& values) {
    for (size_t n = 0; n < bound.size(); ++n) {
      const Attribute& a = *columns_[bound[n]];
      const std::string& v = values[bound[n]];
      const int type = a.typeCode ? a.typeCode : sqltype::kVarChar;
      const uint32_t size = static_cast<uint32_t>(std::max<size_t>(
          {static_cast<size_t>(std::max(a.typeLength, 1)), v.size()}));
      if (!SqlSucceeded(st.BindParameter(static_cast<int>(n), type, size, a.typeScale, std::string_view(v))))
        return false;
    }
    return true;
  }
  TSqlStatement* Statement(const std::string& sql, TSqlStatement::Rows rows) {
    auto& slot = statements_[sql];
    if (!slot) {
      slot = std::make_unique<TSqlStatement>(connection_);
      if (!SqlSucceeded(slot->Prepare(sql, rows))) {
        slot.reset();
        statements_.erase(sql);
        return nullptr;
      }
    }
    return slot.get();
  }

  TSqlConnection& connection_;
  const Entity& entity_;
  std::vector<const Attribute*> columns_;
  std::vector<size_t> keys_;
  std::map<std::string, std::unique_ptr<TSqlStatement>> statements_;
};

}  // namespace

long LoadTable(const std::string& table, const std::string& file, const DumpObserver& observer) {
  const Entity* e = FindEntity(GlobalModel(), table);
  if (!e) {
    StopBox(Printf("Unknown table: %s!", table), "Load Table Function!");
    return 0;
  }
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(in, &std::fclose);
  DumpReader reader(in);
  if (!reader.ReadHeader()) return 0;
  if (!sys::EqualsNoCase(reader.TableName(), e->name)) {
    StopBox(Printf("Table name in file: %s, does not match table specified: %s", reader.FirstLine(),
                   table),
            "Load Table Function");
    return 0;
  }
  // The column names go into the statements: each must be an attribute of the table.
  std::vector<const Attribute*> columns;
  for (const std::string& name : reader.Columns()) {
    const Attribute* found = nullptr;
    for (const Attribute& a : e->attributes) {
      if (sys::EqualsNoCase(a.name, name)) found = &a;
    }
    if (!found) {
      StopBox(Printf("Column %s in file is not a column of table %s", name, e->name),
              "Load Table Function");
      return 0;
    }
    columns.push_back(found);
  }
  if (columns.empty()) return 0;

  auto connection = Connect();
  if (!connection) return 0;
  long count = 0;
  {
    LoadStatements statements(*connection, *e, columns);
    TSqlStatement control(*connection);
    auto exec = [&](const char* sql) { return SqlSucceeded(control.ExecDirect(sql)); };
    // A batch runs first without savepoints. When any of its statements fails (on PostgreSQL that
    // spoils the whole transaction), it is rolled back and run again with a savepoint around each
    // line, so that only the failing lines are left out. -1: the connection is unusable.
    auto runBatch = [&](const std::vector<std::vector<std::string>>& batch, bool careful) -> long {
      if (!SqlSucceeded(connection->StartTransaction())) return -1;
      long inserted = 0;
      for (const auto& line : batch) {
        if (careful && !exec("SAVEPOINT varo_load_line")) break;
        const int exists = statements.Exists(line);
        bool ok = exists == 0 ? statements.Insert(line) : exists == 1;
        if (exists == 0 && ok) ++inserted;
        if (ok) continue;
        if (!careful) {
          connection->Rollback();
          return -2;
        }
        if (!exec("ROLLBACK TO SAVEPOINT varo_load_line")) break;
      }
      if (SqlSucceeded(connection->Commit())) return inserted;
      connection->Rollback();
      return -1;
    };
    std::vector<std::vector<std::string>> batch;
    auto flush = [&]() {
      if (batch.empty()) return true;
      long n = runBatch(batch, false);
      if (n == -2) n = runBatch(batch, true);
      batch.clear();
      if (n < 0) return false;
      count += n;
      return true;
    };
    std::vector<std::string> values;
    while (reader.Next(values)) {
      if (observer.pump && batch.empty()) observer.pump();  // between transactions only
      values.resize(columns.size());
      batch.push_back(std::move(values));
      if (static_cast<long>(batch.size()) >= kLoadBatchLines && !flush()) break;
    }
    flush();
  }
  return count;
}

// ---------------------------------------------------------------- all tables

long DumpAllTables(const std::string& folder, const DumpObserver& observer) {
  ShowWaitCursor(true);
  long total = 0;
  for (const Entity& e : GlobalModel().entities) {
    total += DumpTable(e.name, JoinPath(folder, DefaultDumpFileName(e.dumpFile)), "", observer);
  }
  ShowWaitCursor(false);
  char text[96];
  std::snprintf(text, sizeof text, "%ld records dumped from all tables.", total);
  StopBox(text, "Dump All Tables");
  return total;
}

long LoadAllTables(const std::string& folder, const DumpObserver& observer) {
  ShowWaitCursor(true);
  long total = 0;
  for (const Entity& e : GlobalModel().entities) {
    total += LoadTable(e.name, JoinPath(folder, DefaultDumpFileName(e.dumpFile)), observer);
  }
  ShowWaitCursor(false);
  char text[96];
  std::snprintf(text, sizeof text, "%ld records loaded from all tables.", total);
  StopBox(text, "Load All Tables");
  return total;
}

}  // namespace varo
