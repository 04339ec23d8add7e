// The command runner and the services the forms reach it through.
//
// Sections: launchers - VIEW parameters - the runner - run-button lists - services.
#include "app/command_runner.h"

#include <cctype>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "app/app_state.h"
#include "app/dump_load_commands.h"
#include "app/form_openers.h"
#include "app/login.h"
#include "app/main_window.h"
#include "app/report_library.h"
#include "app/script_runner.h"
#include "app/vellum_link.h"
#include "config/connection_settings.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/dialogs/app_services.h"
#include "model/model.h"
#include "sys/file_lookup.h"
#include "sys/process.h"
#include "sys/text_compare.h"
#include "win/win.h"
#include "forms/edit/edit_dlg.h"
#include "tools/tool_services.h"

namespace varo {
namespace {

using namespace win;
using sys::EqualsNoCase;
using sys::StartsWithNoCase;
using win::HWND;

// A started program's show state, for its environment (VARO_SHOW_STATE): there is no window
// system here through which this program could tell another how to show itself, so the child is
// told and decides (the report program starts minimised or without a window). The numbers are
// the classic show commands of the configuration's "Show" keys.
std::string ShowStateVariable(int show) {
  // Any number not listed below, including negative ones, keeps "normal"; for example a Show key
  // of 7 gives VARO_SHOW_STATE=minimized and 3 gives VARO_SHOW_STATE=maximized.
  const char* state = "normal";
  switch (show) {
    case 0: state = "hidden"; break;  // hide
    case 2:
    case 6:
    case 7:
    case 11: state = "minimized"; break;  // (show) minimised, (not activated), forced
    case 3: state = "maximized"; break;   // show maximised
    default: break;                       // normal, show, restore, default
  }
  return std::string("VARO_SHOW_STATE=") + state;
}

// Each launcher is wired to the real system here. Tests swap them through Launchers(). The program
// and report starts use NoWait, so they report whether the child started, not how it ended.
CommandLaunchers RealLaunchers() {
  CommandLaunchers l;
  // The extra environment list handed to a plain program holds only the show-state variable.
  l.startProgram = [](const std::string& line, int show) {
    return sys::StartProgram(line, sys::WaitMode::NoWait, {ShowStateVariable(show)}).started;
  };
  l.startReportProgram = [](const std::string& line, int show, const std::vector<std::string>& environment) {
    // The caller's list is copied, so the passed vector is left untouched. The show state is then
    // added after it, so the child gets both VELLUM_PASSWORD and VARO_SHOW_STATE.
    std::vector<std::string> all = environment;
    all.push_back(ShowStateVariable(show));
    return sys::StartProgram(line, sys::WaitMode::NoWait, all).started;
  };
  l.openFile = [](const std::string& file) { return sys::OpenWithAssociatedProgram(file); };
  l.openEditForm = &OpenEntityEditForm;
  l.openViewWindow = &OpenEntityViewWindow;
  l.dump = &DumpCommand;
  l.load = &LoadCommand;
  l.evaluate = &EvaluateOnRecord;
  return l;
}

// Callers return true after this box, so the command counts as recognised and the caller shows no
// second "Cannot run command".
void UnknownTable(HWND owner, const std::string& name) {
  const std::string text = "Unknown table " + name + ", please check your configuration file.";
  MessageBoxA(owner, text.c_str(), "Error: Unknown Table", MB_OK | MB_ICONSTOP);
}

// ---- VIEW ------------------------------------------------------------------------------------

// `command` is the command as written, `upper` the same upper-cased (the same length): the where
// clause is upper-cased, the parameters' initial texts are values and keep their case.
bool RunView(HWND owner, const std::string& upper, const std::string& command) {
  // substr(5) skips "VIEW ", which the caller has already matched, so both strings are at least 5
  // long. Upper-casing leaves the length and blanks alone, so one offset fits both strings, even
  // after trimming.
  std::string rest = sys::TrimAscii(upper.substr(5)), restAsWritten = sys::TrimAscii(command.substr(5));
  // The name ends at the first blank or "[". For example, "VIEW ORDERS[C=Customer] CUST='C$'"
  // gives the name ORDERS and the rest "[C=Customer] CUST='C$'".
  const size_t end = rest.find_first_of(" [");
  const std::string name = rest.substr(0, end);
  rest = end == std::string::npos ? std::string() : sys::TrimAscii(rest.substr(end));
  restAsWritten = end == std::string::npos ? std::string() : sys::TrimAscii(restAsWritten.substr(end));
  Entity* entity = FindEntity(GlobalModel(), name);
  if (!entity) {
    UnknownTable(owner, name);
    return true;
  }
  // Names and prompts come from the upper-cased parse. Only the initial texts are copied back from
  // the parse of the text as written, matched by position up to the shorter list.
  std::vector<ViewParameter> params;
  if (!rest.empty() && rest.front() == '[') {
    params = ParseViewParameters(rest, &rest);
    rest = sys::TrimAscii(rest);
    std::string ignored;
    const std::vector<ViewParameter> asWritten = ParseViewParameters(restAsWritten, &ignored);
    for (size_t i = 0; i < params.size() && i < asWritten.size(); ++i) params[i].initial = asWritten[i].initial;
    // Cancelling the dialog still returns true: the command was recognised, and nothing is opened.
    if (!params.empty() && !AskViewParameters(owner, params)) return true;
  }
  // Without parameters, the where clause is used exactly as it stands.
  const std::string where = params.empty() ? rest : SubstituteParameters(rest, params);
  return Launchers().openViewWindow(owner, *entity, where);
}

// ---- VELLUM -------------------------------------------------------------------------------------

bool IsReportCommand(const std::string& upper) {
  // In RunCommand this test comes before RUN and SHELL. So any command that contains .TPT or .TPL
  // anywhere goes to the report program.
  return StartsWithNoCase(upper, "VELLUM ") || upper.find(".TPT") != std::string::npos ||
         upper.find(".TPL") != std::string::npos;
}

// substr(7) skips "VELLUM ". For example, "vellum  Sales.tpl " gives "Sales.tpl", and a bare
// "Sales.TPT" is only trimmed.
std::string ReportName(const std::string& command) {
  return StartsWithNoCase(command, "VELLUM ") ? sys::TrimAscii(command.substr(7)) : sys::TrimAscii(command);
}

// The result is true even when the start fails: the box has already told the user, and the command
// was recognised.
bool StartReportProgram(HWND owner, const std::string& command) {
  if (!LaunchReportProgram(ReportCommandLine(ReportName(command)))) {
    MessageBoxA(owner, "VELLUM could not be run", "Cannot run command", MB_OK | MB_ICONEXCLAMATION);
  }
  return true;
}

}  // namespace

// The launchers are built on first use. Tests replace members through the returned reference, and
// those replacements last until ResetLaunchers.
CommandLaunchers& Launchers() {
  static CommandLaunchers launchers = RealLaunchers();
  return launchers;
}

// The whole struct is reassigned, so every replaced member goes back at once.
void ResetLaunchers() { Launchers() = RealLaunchers(); }

// Example: "[C=Customer;D=From~curdate(),1] X" gives C (prompt Customer, kind 0) and D (prompt
// From, initial curdate(), kind 1), with rest " X". Without a "]", the list runs to the end and
// rest is empty.
std::vector<ViewParameter> ParseViewParameters(const std::string& text, std::string* rest) {
  std::vector<ViewParameter> out;
  if (text.empty() || text.front() != '[') {
    *rest = text;
    return out;
  }
  const size_t close = text.find(']');
  const std::string list = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  *rest = close == std::string::npos ? std::string() : text.substr(close + 1);
  size_t start = 0;
  // When no ";" is left, start jumps past the end, so the final segment is still read once, even
  // when it is empty.
  while (start <= list.size()) {
    size_t semi = list.find(';', start);
    std::string def = list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    start = semi == std::string::npos ? list.size() + 1 : semi + 1;
    const size_t eq = def.find('=');
    // A definition without "=" is skipped, and one with an empty name is dropped further down.
    if (eq == std::string::npos) continue;
    ViewParameter p;
    p.name = sys::TrimAscii(def.substr(0, eq));
    std::string prompt = def.substr(eq + 1);
    // The last comma separates the kind. Text that is not a number gives kind 0 through atoi.
    const size_t comma = prompt.rfind(',');
    if (comma != std::string::npos) {
      p.kind = std::atoi(prompt.substr(comma + 1).c_str());
      prompt = prompt.substr(0, comma);
    }
    const size_t tilde = prompt.find('~');
    p.prompt = prompt.substr(0, tilde);
    if (tilde != std::string::npos) p.initial = prompt.substr(tilde + 1);
    if (!p.name.empty()) out.push_back(p);
  }
  return out;
}

// Example: with "CUST='C$'" and C's value O'Brien, the quote resets nameStart and "C$" is
// replaced, giving "CUST='O''Brien'". An unmatched "$" is kept as it is.
std::string SubstituteParameters(const std::string& where, const std::vector<ViewParameter>& params) {
  std::string out;
  size_t nameStart = 0;  // in `out`: where the current name began
  for (char c : where) {
    if (c == '$') {
      const std::string name = out.substr(nameStart);
      const ViewParameter* match = nullptr;
      for (const ViewParameter& p : params) {
        // There is no break here, so when two parameters share a name, the last one wins. Names
        // are compared without regard to case.
        if (!name.empty() && EqualsNoCase(p.name, name)) match = &p;
      }
      if (match) {
        out.erase(nameStart);
        // A value is data inside the configuration's own quotes: its quotes are doubled so that
        // it can never end the literal and become SQL.
        for (char v : match->value) {
          out += v;
          if (v == '\'') out += '\'';
        }
        nameStart = out.size();
        continue;
      }
    }
    out += c;
    if (c == ' ' || c == '\'' || c == '"' || c == '=' || c == '>' || c == '<') nameStart = out.size();
  }
  return out;
}

// Example: Filename vellum, Options -q, Version other than 16, database sales and user clerk give
// "vellum -q /D sales /U clerk Sales.tpl".
std::string ReportCommandLine(const std::string& report) {
  const Settings& s = GlobalSettings();
  const AppState& a = App();
  std::string name = report;
  // When sys::FindExistingPath returns a path under the application's reports folder, that path is
  // used. Otherwise the name is passed as given.
  if (auto found = sys::FindExistingPath(JoinAppPath(JoinAppPath(a.appDirectory, "reports"), report))) {
    name = *found;
  }
  std::string line;
  // Version "16" is given the model file after /D and no user. Every other version is given a
  // database and /U.
  if (s.vellumVersion == "16") {
    line = s.vellumFilename + " " + s.vellumOptions + " /D " + a.dmdFile + " ";
  } else {
    // The password is not put on the command line, where every local user could read it: the
    // report program finds it in its environment (VELLUM_PASSWORD) instead.
    const std::string& database =
        GlobalModel().reportDatabase.empty() ? GlobalConnectionSettings().databaseName : GlobalModel().reportDatabase;
    line = s.vellumFilename + " " + s.vellumOptions + " /D " + database + " /U " + GlobalConnectionSettings().userName +
           " ";
  }
  return line + name;
}

bool LaunchReportProgram(const std::string& commandLine) {
  std::vector<std::string> environment;
  const std::string& password = GlobalConnectionSettings().password;
  // An empty password adds no variable, so the child's environment then holds only the show state.
  if (!password.empty()) environment.push_back("VELLUM_PASSWORD=" + password);
  return Launchers().startReportProgram(commandLine, GlobalSettings().vellumShow, environment);
}

// The tests run in a fixed order: EDIT, VIEW, report, RUN, SHELL, DUMP, LOAD, FUNCTION. Prefixes
// are matched on the upper-cased copy. EDIT, DUMP and LOAD take their argument upper-cased; the
// others take it as written. The result is false only when no prefix matched.
bool RunCommand(HWND owner, const std::string& command) {
  const std::string upper = sys::UpperAscii(command);
  if (StartsWithNoCase(upper, "EDIT ")) {
    const std::string name = sys::TrimAscii(upper.substr(5));
    Entity* entity = FindEntity(GlobalModel(), name);
    if (!entity) {
      UnknownTable(owner, name);
      return true;
    }
    return Launchers().openEditForm(owner, *entity);
  }
  if (StartsWithNoCase(upper, "VIEW ")) return RunView(owner, upper, command);
  // Program lines, file names and report names keep their letter case: the file system that
  // finds them is case-sensitive.
  if (IsReportCommand(upper)) return StartReportProgram(owner, command);
  if (StartsWithNoCase(upper, "RUN ")) {
    if (!Launchers().startProgram(sys::TrimAscii(command.substr(4)), GlobalSettings().runShow)) {
      MessageBoxA(owner, "Could not run external program", "Run", MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
  }
  if (StartsWithNoCase(upper, "SHELL ")) {
    if (!Launchers().openFile(sys::TrimAscii(command.substr(6)))) {
      MessageBoxA(owner, "Could not open external file", "Shell", MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
  }
  // A bare "DUMP" passes an empty argument, "DUMP *" passes "*", and "DUMPX" matches nothing here.
  if (upper == "DUMP" || StartsWithNoCase(upper, "DUMP ")) {
    return Launchers().dump(owner, sys::TrimAscii(upper.substr(4)));
  }
  if (upper == "LOAD" || StartsWithNoCase(upper, "LOAD ")) {
    return Launchers().load(owner, sys::TrimAscii(upper.substr(4)));
  }
  if (StartsWithNoCase(upper, "FUNCTION ")) {
    const std::string name = sys::TrimAscii(command.substr(9));
    // RunScript is matched without regard to case. Any other name goes to CallRunReport.
    if (EqualsNoCase(name, "RunScript")) {
      RunScriptDialog(owner);
      return true;
    }
    if (!CallRunReport(owner, name)) {
      MessageBoxA(owner, "Could not execute custom function", "Function", MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
  }
  return false;
}

// Splitting follows ParseViewParameters, and empty pieces are dropped. For example, "EVAL a; ;MENU
// Tools;" becomes two commands. An all-blank list shows the box and returns false before anything
// runs.
bool RunCommandList(HWND owner, const std::string& commands, TDBRecord* record) {
  if (sys::TrimAscii(commands).empty()) {
    MessageBoxA(owner, "No command specified in .INI file", "Run", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::vector<std::string> list;
  size_t start = 0;
  while (start <= commands.size()) {
    const size_t semi = commands.find(';', start);
    std::string c =
        sys::TrimAscii(commands.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (!c.empty()) list.push_back(c);
    start = semi == std::string::npos ? commands.size() + 1 : semi + 1;
  }
  // Every command is tried even after a failure. The result is false if any one failed. Each call
  // comes before "&& all" so that it still runs after an earlier failure.
  bool all = true;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& c = list[i];
    // more tells the report runner whether further commands follow this one.
    const bool more = i + 1 < list.size();
    if (StartsWithNoCase(c, "EVAL ")) {
      SetStatusText("Running: %s", c.c_str());
      if (!Launchers().evaluate(record, sys::TrimAscii(c.substr(5)))) {
        MessageBoxA(owner, sys::TrimAscii(c.substr(5)).c_str(), "Could not evalute expression!", MB_OK | MB_ICONSTOP);
        all = false;
      }
    } else if (StartsWithNoCase(c, "MENU ")) {
      if (!RunPopupByTitle(owner, sys::TrimAscii(c.substr(5)))) {
        const std::string text = "Cannot open the menu: " + sys::TrimAscii(c.substr(5));
        MessageBoxA(owner, text.c_str(), "Open Menu", MB_OK | MB_ICONEXCLAMATION);
        all = false;
      }
    } else if (IsReportCommand(sys::UpperAscii(c))) {
      SetStatusText("Running VELLUM program: %s", ReportName(c).c_str());
      all = RunReportThroughProgram(owner, ReportName(c), more) && all;
    } else if (StartsWithNoCase(c, "RUN ") || StartsWithNoCase(c, "FUNCTION ") || StartsWithNoCase(c, "SHELL ")) {
      SetStatusText("Running: %s", c.c_str());
      all = RunCommand(owner, c) && all;
    } else {
      const std::string text = "Cannot run command: " + c;
      MessageBoxA(owner, text.c_str(), "Run", MB_OK | MB_ICONEXCLAMATION);
      all = false;
    }
  }
  return all;
}

void InstallAppServices() {
  AppServices& s = Services();
  s.runCommand = [](HWND owner, const std::string& c) { return RunCommand(owner, c); };
  s.runFormCommands = [](HWND owner, const std::string& c, TDBRecord* r) { return RunCommandList(owner, c, r); };
  // Each service reads App() and GlobalSettings() when it is called, not when it is installed, so
  // a later login is seen. Rights are in force only with logins configured and a user logged in.
  s.rightsInForce = [] { return GlobalSettings().odbcLogin && App().loggedIn; };
  s.configurationPath = [] { return App().configPath; };
  s.userRights = [](HWND owner, const std::string& table, bool warn) {
    return UserRights(owner, table, App().user.userId, warn);
  };
  s.currentUser = [] { return App().loggedIn ? App().user.userId : std::string(); };
  s.userMenuFile = [] { return App().loggedIn ? App().user.menuFile : std::string(); };
  s.applicationDirectory = [] { return App().appDirectory; };
  // A null colour pointer only tests whether the text names a known colour.
  s.findColour = [](const std::string& text, COLORREF* colour) {
    const ColourEntry* entry = FindColour(text);
    if (entry && colour) *colour = entry->colour;
    return entry != nullptr;
  };
  InstallToolServices(s);
  // The list windows' Add and Edit open the live edit form.
  InstallEditForms();
}

}  // namespace varo
