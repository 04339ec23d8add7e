// The dump and load batch subcommands (see dump_command.h).
#include "tools/dump_load/dump_command.h"

#include <filesystem>
#include <ostream>

#include "model/model.h"
#include "tools/dump_load/dump_format.h"
#include "tools/dump_load/dump_table.h"

namespace varo {

std::string EntityDumpFile(const Entity& e) {
  return e.dumpFile.empty() ? e.name + ".dmp" : DefaultDumpFileName(e.dumpFile);
}

namespace {

struct Arguments {
  std::string table, file, where;
};

// TABLE then options; false on a usage error.
bool Parse(const std::vector<std::string>& args, const char* fileOption, bool whereAllowed, Arguments& a) {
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
  return !a.table.empty();
}

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int Run(bool dump, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments a;
  if (!Parse(args, dump ? "-o" : "-i", dump, a)) {
    err << (dump ? "Usage: varo dump FILE.dmd TABLE|'*' [-o FILE] [--where CLAUSE]\n"
                 : "Usage: varo load FILE.dmd TABLE|'*' [-i FILE]\n");
    return 2;
  }
  const char* verb = dump ? "dumped" : "loaded";
  if (a.table == "*") {
    long total = 0;
    for (const Entity& e : GlobalModel().entities) {
      const std::string file = InFolder(a.file, EntityDumpFile(e));
      const long n = dump ? DumpTable(e.name, file) : LoadTable(e.name, file);
      out << n << " records " << verb << (dump ? " from table " : " into table ") << e.name << ".\n";
      total += n;
    }
    out << total << " records " << verb << " from all tables.\n";
    return 0;
  }
  const Entity* e = FindEntity(GlobalModel(), a.table);
  if (!e) {
    err << (dump ? "Dump" : "Load") << ": Table " << a.table << " does not exist!\n";
    return 1;
  }
  const std::string file = a.file.empty() ? EntityDumpFile(*e) : a.file;
  if (!dump && !std::filesystem::is_regular_file(file)) {
    err << "Load: Could not open the file " << file << ".\n";
    return 1;
  }
  const long n = dump ? DumpTable(e->name, file, a.where) : LoadTable(e->name, file);
  if (dump && !std::filesystem::is_regular_file(file)) {
    err << "Dump: Could not create the file " << file << ".\n";
    return 1;
  }
  out << n << " records " << verb << (dump ? " from table " : " into table ") << e->name << ".\n";
  return 0;
}

}  // namespace

int RunDumpArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Run(true, args, out, err);
}
int RunLoadArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Run(false, args, out, err);
}
int BatchDump(BatchSession&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunDumpArguments(args, out, err);
}
int BatchLoad(BatchSession&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunLoadArguments(args, out, err);
}

}  // namespace varo
