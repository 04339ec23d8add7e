// The DUMP and LOAD commands, run by the data tools' table operations and dialog.
#include "app/dump_load_commands.h"

#include <cstdio>

#include "win/win.h"
#include "model/model.h"
#include "tools/dump_load/dump_command.h"
#include "tools/dump_load/dump_dialog.h"
#include "tools/dump_load/dump_table.h"

namespace varo {

namespace {

// The common body of DUMP and LOAD; `dump` selects the direction, the caption and the wording of
// the message.
bool Run(win::HWND owner, const std::string& argument, bool dump) {
  const char* caption = dump ? "Dump" : "Load";
  // No argument opens the table-selection dialog.
  if (argument.empty()) {
    OpenDumpTablesDialog(owner, dump);
    return true;
  }
  // "*" works on every table and shows no message here.
  if (argument == "*") {
    if (dump) {
      DumpAllTables();
    } else {
      LoadAllTables();
    }
    return true;
  }
  const Entity* e = FindEntity(GlobalModel(), argument);
  std::string text;
  // An unknown table name is reported with a stop icon; a known one reports its record count with
  // an information icon.
  if (!e) {
    text = "Table " + argument + " does not exist!";
  } else {
    const std::string file = EntityDumpFile(*e);
    const long n = dump ? DumpTable(e->name, file) : LoadTable(e->name, file);
    char count[48];
    std::snprintf(count, sizeof count, "%ld", n);
    text = std::string(count) + (dump ? " records dumped from table " : " records loaded into table ") + e->name + ".";
  }
  win::MessageBoxA(owner, text.c_str(), caption, win::MB_OK | (e ? win::MB_ICONINFORMATION : win::MB_ICONSTOP));
  // Every argument is recognised, so the result is always true, even for a table that does not
  // exist.
  return true;
}

}  // namespace

bool DumpCommand(win::HWND owner, const std::string& argument) { return Run(owner, argument, true); }
bool LoadCommand(win::HWND owner, const std::string& argument) { return Run(owner, argument, false); }

}  // namespace varo
