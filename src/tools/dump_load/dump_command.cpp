// The dump and load batch subcommands (see dump_command.h).
#include "tools/dump_load/dump_command.h"

#include <filesystem>
#include <ostream>

#include "model/model.h"
#include "tools/dump_load/dump_format.h"
#include "tools/dump_load/dump_table.h"
#include "tools/tool_services.h"

namespace varo {

// Without a dumpFile the result is the entity name plus ".dmp"; otherwise DefaultDumpFileName cuts
// dumpFile at its first dot, so "cust.txt" gives "cust.dmp".
std::string EntityDumpFile(const Entity& e) {
  return e.dumpFile.empty() ? e.name + ".dmp" : DefaultDumpFileName(e.dumpFile);
}

namespace {

// Filled by Parse; an empty string means the option was not given: an empty file means the default
// file name, and an empty where means no condition.
struct Arguments {
  std::string table, file, where;
};

// TABLE then options; false on a usage error.
bool Parse(const std::vector<std::string>& args, const char* fileOption, bool whereAllowed, Arguments& a) {
  // An option that takes a value but comes last has no value to take, so it falls into the '-'
  // branch and is a usage error. The file option is -o for dump and -i for load, and --where is
  // accepted only for dump.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == fileOption && i + 1 < args.size()) {
      a.file = args[++i];
    } else if (whereAllowed && args[i] == "--where" && i + 1 < args.size()) {
      a.where = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      return false;
    } else if (a.table.empty()) {
      a.table = args[i];
    } else {
      return false;
    }
  }
  // A missing table name is a usage error; a repeated -o, -i or --where keeps its last value.
  return !a.table.empty();
}

// Joins with exactly one '/': "out" or "out/" with "a.dmp" both give "out/a.dmp", and an empty
// folder leaves the bare name, relative to the current folder.
std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Dumps or loads one table, printing its count line, and its failures on `err`; true when
// everything was done.
bool RunOne(bool dump, const Entity& e, const std::string& file, const std::string& where, std::ostream& out,
            std::ostream& err, long* count) {
  // The count line shows the records written even when the dump did not complete; the failure then
  // goes to `err` with the dump's own problem text.
  if (dump) {
    const DumpResult r = DumpTableFile(e.name, file, where);
    *count = r.records;
    out << r.records << " records dumped from table " << e.name << ".\n";
    if (!r.complete) err << "Dump " << e.name << ": " << r.problem << " (" << file << " was left as it was)\n";
    return r.complete;
  }
  // The store right is checked per table before the file is read, so with '*' a refused table
  // counts as a failure with 0 records while the other tables go on.
  if (!UserMayStoreIn(e.name)) {
    *count = 0;
    err << "Security Warning: You may not store records in the table " << e.name << ".\n";
    return false;
  }
  const LoadResult r = LoadTableFile(e.name, file);
  *count = r.inserted;
  out << r.inserted << " records loaded into table " << e.name << ".\n";
  for (const std::string& f : r.failures) err << "Load " << e.name << ": " << file << " " << f << "\n";
  // One summary line per load, with the noun matched to the count: 1 gives "1 line", 3 gives "3
  // lines".
  if (r.failed > 0) {
    err << "Load " << e.name << ": " << r.failed << (r.failed == 1 ? " line" : " lines") << " of " << file
        << " not loaded\n";
  }
  if (!r.problem.empty()) err << "Load " << e.name << ": " << r.problem << "\n";
  return r.complete;
}

// Exit codes: 2 for a usage error or a where clause of the wrong form, 1 for a missing right, an
// unknown table, a missing file or any failed table, and 0 when everything was done.
int Run(bool dump, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments a;
  if (!Parse(args, dump ? "-o" : "-i", dump, a)) {
    err << (dump ? "Usage: varo dump FILE.dmd TABLE|'*' [-o FILE] [--where CLAUSE]\n"
                 : "Usage: varo load FILE.dmd TABLE|'*' [-i FILE]\n");
    return 2;
  }
  // The form of the clause is checked before the right to use it, so a malformed clause is a usage
  // error (2) whoever gives it.
  if (!IsSingleClause(a.where)) {
    err << "Dump: the where clause must be one condition (no ';' and no comment outside quotes)\n";
    return 2;
  }
  // A where clause is raw SQL (it can read any table through a subquery): an operator's tool.
  if (!a.where.empty() && !UserMayRunScripts()) {
    err << "Security Warning: You may not give a where clause (it needs the right to run scripts).\n";
    return 1;
  }
  // With '*' the -o or -i value is a folder that each entity's default name is joined to. On load
  // a missing file is reported and skipped, and the total line is printed even when some tables
  // failed.
  if (a.table == "*") {
    long total = 0;
    bool all = true;
    for (const Entity& e : GlobalModel().entities) {
      const std::string file = InFolder(a.file, EntityDumpFile(e));
      if (!dump && !std::filesystem::is_regular_file(file)) {
        err << "Load " << e.name << ": Could not open the file " << file << ".\n";
        all = false;
        continue;
      }
      long count = 0;
      // RunOne comes before `&& all`, so it is still called for every table after an earlier one
      // has failed.
      all = RunOne(dump, e, file, a.where, out, err, &count) && all;
      total += count;
    }
    out << total << " records " << (dump ? "dumped" : "loaded") << " from all tables.\n";
    return all ? 0 : 1;
  }
  const Entity* e = FindEntity(GlobalModel(), a.table);
  if (!e) {
    err << (dump ? "Dump" : "Load") << ": Table " << a.table << " does not exist!\n";
    return 1;
  }
  // For a single table, -o or -i names the file itself; without one, the default name is used in
  // the current folder.
  const std::string file = a.file.empty() ? EntityDumpFile(*e) : a.file;
  if (!dump && !std::filesystem::is_regular_file(file)) {
    err << "Load: Could not open the file " << file << ".\n";
    return 1;
  }
  long count = 0;
  return RunOne(dump, *e, file, a.where, out, err, &count) ? 0 : 1;
}

}  // namespace

int RunDumpArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Run(true, args, out, err);
}
int RunLoadArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Run(false, args, out, err);
}

}  // namespace varo
