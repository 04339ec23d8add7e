// The command runner: one implementation for the menus, the tool bar, the popup buttons, the
// login and exit scripts and the edit forms' run buttons.
//
//   EDIT entity            the entity's edit form
//   VIEW entity [params] [where]   a list of the entity's records ("[C=Customer;D=From~curdate(),1]"
//                          asks for values; "C$" in the where clause takes the value entered, with
//                          its single quotes doubled, so a typed value is never SQL)
//   VELLUM report | *.TPT | *.TPL  the report program
//   RUN command line       a program, started without a shell
//   SHELL file             the file opened with its associated program
//   DUMP / LOAD [* | table]   dump and load of tables
//   FUNCTION RunScript | name  the script runner, or the report plug-in's RunReport
// Run buttons add EVAL expression and MENU popup title, and several commands separated by ";".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/types.h"

namespace varo {

class TDBRecord;
class TDBRecList;
struct Entity;

// True when the command was recognised and started (the caller shows "Cannot run command" else).
[[nodiscard]] bool RunCommand(win::HWND owner, const std::string& command);

// The run buttons' form: ";"-separated commands with EVAL and MENU; true when every command ran.
[[nodiscard]] bool RunCommandList(win::HWND owner, const std::string& commands, TDBRecord* record);

// One parameter of a VIEW command: name, prompt (up to "~"), initial text (after "~"), kind (0
// text, 1 date) and the value entered.
struct ViewParameter {
  std::string name, prompt, initial, value;
  int kind = 0;
};
// Parses "[a=Prompt~init,1;b=...]" at the start of `text`; `rest` receives what follows "]".
std::vector<ViewParameter> ParseViewParameters(const std::string& text, std::string* rest);
// Replaces each "$" directly after a parameter's name (the name being the text since the last
// blank, quote, "=", ">" or "<") together with the name by the value, single quotes doubled.
std::string SubstituteParameters(const std::string& where, const std::vector<ViewParameter>& params);
// The "Enter Parameters" dialog: true (values filled) on OK.
bool AskViewParameters(win::HWND owner, std::vector<ViewParameter>& params);

// The command line of a report: the VELLUM settings, the database (the model's report database,
// else the connection's database name) and the user (see the runner).
std::string ReportCommandLine(const std::string& report);

// Starts the report program by its command line with the VELLUM show state. The database password,
// which never goes on a command line (any local user can read those), is handed to that child
// alone in its environment as VELLUM_PASSWORD. True when it started.
[[nodiscard]] bool LaunchReportProgram(const std::string& commandLine);

// The ways commands reach the outside, replaceable by tests.
struct CommandLaunchers {
  // Starts a program from a classic command line with a show state; true when it started.
  std::function<bool(const std::string& commandLine, int show)> startProgram;
  // The same for the report program, with variables ("NAME=value") for that child's environment.
  std::function<bool(const std::string& commandLine, int show, const std::vector<std::string>& environment)>
      startReportProgram;
  // Opens a file with its associated program.
  std::function<bool(const std::string& file)> openFile;
  // Opens the edit form of an entity / a list window of records.
  std::function<bool(win::HWND owner, Entity& entity)> openEditForm;
  std::function<bool(win::HWND owner, Entity& entity, const std::string& where)> openViewWindow;
  // Dump and load (the data tools fill these in): the command's argument ("", "*" or a table).
  std::function<bool(win::HWND owner, const std::string&argument)> dump, load;
  // Evaluates an expression on a record; false (and a message) on failure.
  std::function<bool(TDBRecord* record, const std::string& expression)> evaluate;
};
CommandLaunchers& Launchers();
// Back to the real ones.
void ResetLaunchers();

// Installs the runner, the rights and the data tools into the forms' services table.
void InstallAppServices();

}  // namespace varo
