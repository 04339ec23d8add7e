// sql, migrate and diff: the model tool's schema commands (see schema_commands.h).
#include "modeltool/schema_commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>

#include "config/ui_hooks.h"
#include "db/connection.h"
#include "db/environment.h"
#include "expr/model_expressions.h"
#include "model/model.h"
#include "model/schema_diff.h"
#include "model/schema_sql.h"
#include "modeltool/schema_catalog.h"

namespace varo {
namespace {

// Filled by ParseOptions; each command then checks which fields it accepts (sql refuses --connect,
// diff needs --connect and refuses -o). When an option is repeated, the last value wins.
struct Options {
  std::vector<std::string> files;
  std::string output, connect, dialectName;
  bool allowDataLoss = false;
};

// Parses the common options; false (usage) on an unknown option or a missing value.
bool ParseOptions(const ToolArgs& args, Options& o, bool withDataLoss, std::ostream& err, const char* command) {
  // A value-taking option consumes the next argument, so `-o out.sql model.dmd` leaves only
  // model.dmd in files. When the option is the last argument, it has no value and falls through to
  // the dash test. The same happens to --allow-data-loss where withDataLoss is false.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "-o" && hasValue)
      o.output = args[++i];
    else if (a == "--dialect" && hasValue)
      o.dialectName = args[++i];
    else if (a == "--connect" && hasValue)
      o.connect = args[++i];
    else if (a == "--allow-data-loss" && withDataLoss)
      o.allowDataLoss = true;
    else if (!a.empty() && a[0] == '-') {
      err << command << ": unknown option or missing value: '" << a << "'\n";
      return false;
    } else
      o.files.push_back(a);
  }
  return true;
}

bool LoadForSchema(const std::string& path, DataModel& model, std::ostream& err) {
  // Sends the model loader's message boxes to the error stream and answers OK to each of them, so
  // loading prints instead of prompting. The hook stays installed after return and still writes to
  // this err.
  Hooks().messageBox = [&err](std::string_view text, std::string_view, unsigned) {
    err << text << '\n';
    err.flush();
    return mb::kIdOk;
  };
  if (!LoadModel(model, path.c_str())) {
    err << path << ": Unable to load DMD file\n";
    return false;
  }
  return true;
}

// Writes the text to the file through a temporary one renamed into place, or to `out`.
bool WriteResult(const std::string& text, const std::string& file, std::ostream& out, std::ostream& err) {
  // With no -o file, success is the state of `out` after the write.
  if (file.empty()) {
    out << text;
    return static_cast<bool>(out);
  }
  // Writing FILE.tmp and renaming it into place leaves an existing FILE as it was if either step
  // fails. The temporary is removed on both failures.
  const std::string temporary = file + ".tmp";
  {
    std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
    f << text;
    // Closing before the check flushes the buffer, so an error in the final flush shows in the
    // stream state too.
    f.close();
    if (!f) {
      err << file << ": cannot write\n";
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code ec;
  // std::filesystem::rename replaces a file already at the destination, so -o overwrites an
  // earlier result.
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    err << file << ": cannot write: " << ec.message() << '\n';
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// Default-constructed with both pointers null; ChooseDialect tests `connection` to tell whether
// --connect was given. Members are destroyed in reverse order, so the connection goes before the
// environment it was made from.
struct Database {
  std::unique_ptr<TSqlEnvironment> environment;
  std::unique_ptr<TSqlConnection> connection;
};

bool Connect(const std::string& text, Database& db, std::ostream& err, const char* command) {
  db.environment = std::make_unique<TSqlEnvironment>();
  db.connection = std::make_unique<TSqlConnection>(*db.environment);
  // On failure, the objects already built stay in db and are released with it.
  if (!SqlSucceeded(db.connection->ConnectDriver(text, 1))) {
    err << command << ": cannot connect: " << db.connection->Message() << '\n';
    return false;
  }
  return true;
}

// The dialect: --dialect, else the connected database's, else SQLite.
bool ChooseDialect(const Options& o, const Database* db, SqlDialect& dialect, std::ostream& err, const char* command) {
  // An explicit --dialect wins even when connected, so `--dialect postgres` on a SQLite connection
  // still yields PostgreSQL.
  if (!o.dialectName.empty()) {
    const auto d = ParseDialect(o.dialectName);
    if (!d) {
      err << command << ": unknown dialect '" << o.dialectName << "' (sqlite or postgres)\n";
      return false;
    }
    dialect = *d;
    return true;
  }
  // sql passes no database and migrate without --connect has a null connection, so both fall
  // through to SQLite.
  if (db && db->connection) {
    const auto d = DialectOfConnection(*db->connection);
    if (!d) {
      err << command << ": the database is neither SQLite nor PostgreSQL; give --dialect\n";
      return false;
    }
    dialect = *d;
    return true;
  }
  dialect = SqlDialect::SQLite;
  return true;
}

// The schema of a model file, with its problems on the error stream. False when it has errors.
bool SchemaOf(const std::string& file, SqlDialect dialect, Schema& schema, std::string* modelName, std::ostream& err) {
  // Notes are printed before errors. modelName is set whenever the file loaded, even when the
  // schema has errors; it is not set when loading fails.
  DataModel model;
  if (!LoadForSchema(file, model, err)) return false;
  SchemaReport report;
  schema = SchemaFromModel(model, dialect, report);
  for (const std::string& n : report.notes) err << file << ": note: " << n << '\n';
  for (const std::string& e : report.errors) err << file << ": error: " << e << '\n';
  if (modelName) *modelName = model.name;
  return report.errors.empty();
}

}  // namespace

int ModelSqlCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
  Options o;
  // Exactly one model file and no --connect. Exit codes: 2 for usage or dialect, 1 for model
  // errors or a failed write.
  if (!ParseOptions(args, o, false, err, "sql") || o.files.size() != 1 || !o.connect.empty()) {
    err << "usage: varo-model sql FILE.dmd [--dialect sqlite|postgres] [-o FILE]\n";
    return 2;
  }
  SqlDialect dialect;
  if (!ChooseDialect(o, nullptr, dialect, err, "sql")) return 2;
  Schema schema;
  std::string name;
  if (!SchemaOf(o.files[0], dialect, schema, &name, err)) return 1;
  return WriteResult(CreateScript(schema, dialect, GeneratedScriptHeading(name, dialect)), o.output, out, err) ? 0 : 1;
}

int ModelMigrateCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
  Options o;
  if (!ParseOptions(args, o, true, err, "migrate") || o.files.size() != 2) {
    err << "usage: varo-model migrate OLD.dmd NEW.dmd [--dialect sqlite|postgres] [-o FILE] "
           "[--allow-data-loss] [--connect STRING]\n";
    return 2;
  }
  Database db;
  // The connection is optional here. A failed connect ends with 1 before either model is read.
  if (!o.connect.empty() && !Connect(o.connect, db, err, "migrate")) return 1;
  SqlDialect dialect;
  if (!ChooseDialect(o, &db, dialect, err, "migrate")) return 2;
  Schema from, to;
  // Both models are built before the result is checked, so the problems of both files are reported
  // in one run.
  const bool oldOk = SchemaOf(o.files[0], dialect, from, nullptr, err);
  const bool newOk = SchemaOf(o.files[1], dialect, to, nullptr, err);
  if (!oldOk || !newOk) return 1;

  // The changes go from OLD to NEW. They are used here only for the data-loss check and for the
  // empty-script note; MigrationScript works from the two schemas itself.
  const std::vector<SchemaChange> changes = SchemaDifferences(from, to);
  bool loss = false;
  for (const SchemaChange& c : changes) {
    if (!c.dataLoss) continue;
    loss = true;
    std::string line = "migrate: data loss: " + c.description;
    // Row counts are added only when connected, e.g. "(table Orders: 1 row)" or "(table Orders: 3
    // rows)". A count of -1 reads "rows not counted".
    if (db.connection) {
      const int64_t rows = CountRows(*db.connection, c.table);
      line += rows < 0 ? " (table " + c.table + ": rows not counted)"
                       : " (table " + c.table + ": " + std::to_string(rows) + (rows == 1 ? " row)" : " rows)");
    }
    err << line << '\n';
  }
  // Every data-loss line is printed before refusing, so all affected tables are listed. Since
  // WriteResult is never reached, no output file is created or replaced.
  if (loss && !o.allowDataLoss) {
    err << "migrate: refused: the changes above can lose data; nothing was written (give "
           "--allow-data-loss to write them)\n";
    return 1;
  }
  std::vector<std::string> notes;
  const std::string script = MigrationScript(from, to, dialect, &notes);
  for (const std::string& n : notes) err << "migrate: note: " << n << '\n';
  // The script is still written with exit 0, so -o creates or replaces the file even when the
  // models need no change.
  if (changes.empty()) err << "migrate: the models need the same tables; the script is empty\n";
  return WriteResult(script, o.output, out, err) ? 0 : 1;
}

int ModelDiffCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
  Options o;
  // Every failure before the comparison exits with 2, leaving 1 to mean that the database and the
  // model differ.
  if (!ParseOptions(args, o, false, err, "diff") || o.files.size() != 1 || o.connect.empty() || !o.output.empty()) {
    err << "usage: varo-model diff FILE.dmd --connect STRING [--dialect sqlite|postgres]\n";
    return 2;
  }
  Database db;
  if (!Connect(o.connect, db, err, "diff")) return 2;
  SqlDialect dialect;
  if (!ChooseDialect(o, &db, dialect, err, "diff")) return 2;
  Schema model, live;
  // The model's schema is built in the database's dialect, so its type spellings compare with what
  // ReadCatalogue returns for the live tables.
  if (!SchemaOf(o.files[0], dialect, model, nullptr, err)) return 2;
  std::string error;
  if (!ReadCatalogue(*db.connection, dialect, live, &error)) {
    err << "diff: cannot read the database's catalogue: " << error << '\n';
    return 2;
  }
  // From the database to the model: what the database lacks, or holds otherwise.
  int count = 0;
  // Comparing live to model describes the changes that would turn the database into the model. So
  // AddTable is a table the database lacks, and DropTable is one only the database has.
  for (const SchemaChange& c : SchemaDifferences(live, model, CompareDefaults::No)) {
    const std::string where = c.column.empty() ? c.table : c.table + "." + c.column;
    std::string text;
    switch (c.kind) {
      case ChangeKind::AddTable: text = "missing table " + c.table; break;
      case ChangeKind::DropTable: text = "table " + c.table + " is not in the model"; break;
      case ChangeKind::AddColumn: text = "missing column " + where; break;
      case ChangeKind::DropColumn: text = "column " + where + " is not in the model"; break;
      default: text = c.description; break;
    }
    // For type changes, both columns are looked up to show each side, e.g. "type mismatch
    // Orders.total: model NUMERIC(12,2), database INTEGER". If either lookup fails, the text
    // chosen above stays.
    if (c.kind == ChangeKind::WidenType || c.kind == ChangeKind::ChangeType) {
      const SchemaTable* mt = model.FindTable(c.table);
      const SchemaTable* lt = live.FindTable(c.table);
      const SchemaColumn* mc = mt ? mt->FindColumn(c.column) : nullptr;
      const SchemaColumn* lc = lt ? lt->FindColumn(c.column) : nullptr;
      if (mc && lc) text = "type mismatch " + where + ": model " + mc->type + ", database " + lc->type;
    }
    out << text << '\n';
    ++count;
  }
  if (count == 0) out << "the database has the model's tables, columns, keys and indexes\n";
  // Exits 0 only when no difference was printed, 1 otherwise.
  return count == 0 ? 0 : 1;
}

}  // namespace varo
