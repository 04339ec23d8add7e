// varo-model: builds, dumps and checks model files.
#include <cstring>
#include <iostream>

#include "modeltool/model_commands.h"
#include "modeltool/model_preview.h"
#include "modeltool/schema_commands.h"
#include "varo_version.h"

namespace {

// This text is printed for --help, when no command is given, and after an unknown command. Each
// command parses its own options from the remaining arguments.
constexpr const char* kUsage = R"(usage: varo-model COMMAND ...

Commands:
  build SOURCE.yaml -o FILE.dmd   compile a model source into a model file
  dump FILE.dmd [--resolved]      write a model file as model source (with --resolved, add the
                                  fields derived by name resolution)
  check FILE.dmd                  load and resolve a model file; exit 0 when it is valid
  eval FILE.dmd ENTITY 'EXPRESSION' [NAME=VALUE ...] [--type SQLTYPE] [--connect STRING]
                                  evaluate an expression for a record of ENTITY holding the given
                                  field values; prints the text (default type VARCHAR(8192)).
                                  Exit 0, 1 when the evaluation fails ("?" is printed), 2 when the
                                  expression does not compile
  sql FILE.dmd [--dialect sqlite|postgres] [-o FILE]
                                  write the creation script of the model's tables and the
                                  application's own tables (default dialect sqlite)
  migrate OLD.dmd NEW.dmd [--dialect sqlite|postgres] [-o FILE] [--allow-data-loss]
          [--connect STRING]      write the alteration script from OLD to NEW (alter_tables.sql);
                                  changes that can lose data are listed on standard error (with
                                  the rows of their tables when a database is given) and refused
                                  (exit 1) unless --allow-data-loss
  diff FILE.dmd --connect STRING  list what differs between the model and the database (missing
                                  tables and columns, type mismatches, keys, indexes); exit 0 when
                                  nothing differs, 1 when something does, 2 on trouble
  preview FILE.dmd [ENTITY] [--text]
                                  open the generated edit forms of a model file (every entity,
                                  or one) without a database; --text writes their windows and
                                  controls as text

Options:
  --help                          show this text
  --version                       show the version
)";

}  // namespace

// Only argv[1] is checked for --help, -h and --version. A later "--help" goes to the command's own
// arguments.
int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    std::cout << kUsage;
    // With no arguments at all, usage is printed and the exit code is 2. An explicit --help prints
    // the same text and exits 0.
    return argc < 2 ? 2 : 0;
  }
  if (!std::strcmp(argv[1], "--version")) {
    std::cout << "varo-model " << varo::kVaroVersion << "\n";
    return 0;
  }
  const std::string command = argv[1];
  // Everything after the command name goes to the command, and this is empty when only the command
  // is given.
  varo::ToolArgs args(argv + 2, argv + argc);
  // Each command writes its results to std::cout and its diagnostics to std::cerr, and its return
  // value is the program's exit code. The eval, migrate and diff commands document their own 0, 1
  // and 2 codes in the usage text.
  if (command == "build") return varo::ModelBuildCommand(args, std::cout, std::cerr);
  if (command == "dump") return varo::ModelDumpCommand(args, std::cout, std::cerr);
  if (command == "check") return varo::ModelCheckCommand(args, std::cout, std::cerr);
  if (command == "eval") return varo::ModelEvalCommand(args, std::cout, std::cerr);
  if (command == "sql") return varo::ModelSqlCommand(args, std::cout, std::cerr);
  if (command == "migrate") return varo::ModelMigrateCommand(args, std::cout, std::cerr);
  if (command == "diff") return varo::ModelDiffCommand(args, std::cout, std::cerr);
  if (command == "preview") return varo::ModelPreviewCommand(args, std::cout, std::cerr);
  // An unknown command prints its name in quotes, then the usage text, and exits 2.
  std::cerr << "varo-model: unknown command '" << command << "'\n" << kUsage;
  return 2;
}
