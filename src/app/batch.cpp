// The batch runs: their front of the application (boxes on standard error, the --user login),
// RunBatch, and `varo script`.
#include "app/batch.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "app/app_state.h"
#include "app/application.h"
#include "app/login.h"
#include "app/script_runner.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "records/preferences_table.h"
#include "sys/text_compare.h"
#include "tools/tool_services.h"

namespace varo {
namespace {

// Reads a password from the terminal without echo; false when there is no terminal.
bool PromptPassword(const std::string& user, std::string* password) {
  std::FILE* tty = std::fopen("/dev/tty", "r+");
  if (!tty) return false;
  std::fprintf(tty, "Password for %s: ", user.c_str());
  std::fflush(tty);
  termios old{};
  const int fd = fileno(tty);
  const bool termios_ok = tcgetattr(fd, &old) == 0;
  if (termios_ok) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  char buffer[256] = {};
  const bool read = std::fgets(buffer, sizeof buffer, tty) != nullptr;
  if (termios_ok) tcsetattr(fd, TCSAFLUSH, &old);
  std::fprintf(tty, "\n");
  std::fclose(tty);
  if (!read) return false;
  std::string p = buffer;
  while (!p.empty() && (p.back() == '\n' || p.back() == '\r')) p.pop_back();
  *password = p;
  return true;
}

void Usage(std::ostream& err) {
  err << "usage: varo SUBCOMMAND FILE.dmd [--connect STRING] [--user NAME] ARGS...\n"
         "  --connect STRING, or the environment variable VARO_CONNECT: the ODBC connection string in\n"
         "  place of the configuration's \"Network\" keys (VARO_CONNECT keeps a password out of ps)\n";
  for (const BatchCommand& c : BatchCommands()) err << "  varo " << c.name << " FILE.dmd " << c.usage << "\n";
}

}  // namespace

namespace {

// A batch run's part of start-up: boxes on standard error, no questions, the application
// directory without entering it, the login of --user with its password from the environment or
// the terminal.
class BatchFront final : public ApplicationFront {
 public:
  BatchFront(std::string command, std::ostream& err) : command_(std::move(command)), err_(err) {}

  bool Batch() const override { return true; }

  // Boxes become lines on standard error; questions are answered No.
  void InstallHooks(UiHooks& hooks) override {
    std::ostream* err = &err_;
    hooks.messageBox = [err](std::string_view text, std::string_view caption, unsigned flags) {
      std::string t(text);
      for (char& c : t) {
        if (c == '\n') c = ' ';
      }
      *err << caption << ": " << t << "\n";
      return (flags & 0xF) == mb::kYesNo || (flags & 0xF) == mb::kYesNoCancel ? mb::kIdNo : mb::kIdOk;
    };
    hooks.statusText = [](int, std::string_view) {};
  }

  // The current directory stays, so that the subcommand's own file arguments mean what the
  // caller typed.
  Step EnterDirectory(Application& app, const std::string& folder) override {
    app.State().appDirectory = AbsoluteAppDirectory(folder);
    return std::nullopt;
  }

  Step AfterConfiguration(Application& app) override {
    if (GlobalSettings().odbcLogin && app.Options().user.empty()) {
      err_ << "varo " << command_ << ": this model asks for logins: give --user NAME\n";
      return 2;
    }
    return std::nullopt;
  }

  int ConnectionFailedCode() const override { return 1; }

  Step LogIn(Application& app) override {
    AppState& a = app.State();
    const std::string& user = app.Options().user;
    std::string password;
    if (const char* env = std::getenv("VARO_PASSWORD")) {
      password = env;
    } else if (!PromptPassword(user, &password)) {
      err_ << "varo " << command_ << ": no password: set VARO_PASSWORD or run on a terminal\n";
      return 1;
    }
    if (!CheckLogin(a.user, sys::UpperAscii(user), sys::UpperAscii(password))) {
      err_ << "Login Unsuccessful: Invalid Username or Password!\n";
      return 1;
    }
    if (!sys::EqualsNoCase(a.user.status, "Allowed")) {
      err_ << "Login Unsuccessful: the user's status is " << (a.user.status.empty() ? "not set" : a.user.status)
           << "\n";
      return 1;
    }
    SetLoggedIn(true);
    return std::nullopt;
  }

  // The preferences of the logged-in user (without logins, of the operating-system user).
  Step AfterLogin(Application& app) override {
    ReadPreferences(app.State().configPath, PreferencesUser());
    return std::nullopt;
  }

 private:
  std::string command_;
  std::ostream& err_;
};

}  // namespace

std::unique_ptr<Application> BuildBatchApplication(const std::string& command, const ApplicationOptions& options,
                                                   std::ostream& err) {
  return BuildApplication(options, std::make_unique<BatchFront>(command, err));
}

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    Usage(err);
    return 2;
  }
  const BatchCommand* command = FindBatchCommand(args[0]);
  if (!command) {
    err << "varo: unknown subcommand " << args[0] << "\n";
    Usage(err);
    return 2;
  }
  BatchSession session;
  session.out = &out;
  session.err = &err;
  ApplicationOptions options;
  options.dmdFile.clear();
  std::vector<std::string> rest;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--connect" || args[i] == "--user") {
      if (i + 1 >= args.size()) {
        err << "varo " << command->name << ": " << args[i] << " needs a value\n";
        return 2;
      }
      // The option is looked at before its value is taken (the right side of an assignment is
      // evaluated first, so the two may not share one expression).
      std::string& target = args[i] == "--connect" ? options.connect : options.user;
      target = args[++i];
    } else if (options.dmdFile.empty()) {
      options.dmdFile = args[i];
    } else {
      rest.push_back(args[i]);
    }
  }
  if (options.dmdFile.empty()) {
    err << "usage: varo " << command->name << " FILE.dmd " << command->usage << "\n";
    return 2;
  }
  // A password on the command line shows in ps to every local user: the string may come from the
  // environment instead. --connect wins when both are given.
  if (options.connect.empty()) {
    if (const char* env = std::getenv("VARO_CONNECT")) options.connect = env;
  }
  session.dmdFile = options.dmdFile;

  // The application ends (connection closed, model and settings released, hooks restored) when
  // `app` goes, after the subcommand whatever it returns.
  const std::unique_ptr<Application> app = BuildBatchApplication(command->name, options, err);
  if (!app->Running()) return app->ExitCode();
  session.userId = app->LoggedIn() ? app->User().userId : std::string();
  return command->function(session, rest, out, err);
}

int BatchScript(BatchSession&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string script, log;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--log" && i + 1 < args.size()) {
      log = args[++i];
    } else if (script.empty() && args[i].rfind("--", 0) != 0) {
      script = args[i];
    } else {
      err << "usage: varo script FILE.dmd SCRIPT.sql [--log FILE]\n";
      return 2;
    }
  }
  if (script.empty()) {
    err << "usage: varo script FILE.dmd SCRIPT.sql [--log FILE]\n";
    return 2;
  }
  // A script is an operator's tool: with logins, only for a user the rights table allows it.
  if (!UserMayRunScripts()) {
    err << "Security Warning: You may not run scripts (the rights table gives you no \"" << kScriptRightsName
        << "\" row with store allowed).\n";
    return 1;
  }
  const ScriptRunResult r = RunScriptFile(0, script, log, [&err](const std::string& s, bool ok, const std::string& e) {
    if (!ok) err << "Error Returned: " << e << "\n  in: " << s << "\n";
  });
  if (!r.opened) {
    err << "Script: the file " << script << " cannot be opened\n";
    return 1;
  }
  out << r.statements << " statements run, " << r.failures << " failed.\n";
  return r.failures == 0 ? 0 : 1;
}

}  // namespace varo
