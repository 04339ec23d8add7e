// One running application: everything that belongs to one person's use of the program, built by
// one function for the windowed program and for the batch subcommands alike, and ended by its
// destructor.
//
//   Application        the object: the frame's state (paths, user, connection, resources), the
//                      front it was started with, and the handles of the engine's settings, model
//                      and hook tables, whose life it governs (reset when it is built, released
//                      and restored to their defaults when it ends)
//   ApplicationFront   what a start-up adds to the common steps: the windowed program's windows
//                      and dialogs, or a batch run's standard error for boxes and --user login
//   BuildApplication   the one start-up: hooks, services, the model, the application directory,
//                      the configuration file, the record cache, the connection (and creation),
//                      the login, with the front's steps in between
//
// At most one application exists at a time; it is the "current application" that the remaining
// process-wide accessors (App(), GlobalModel(), GlobalSettings(), Services(), Hooks(), ...) answer
// for (docs/application.md, "The application object", says which remain and why).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "win/types.h"

namespace varo {

struct AppServices;
struct ConnectionSettings;
struct DataModel;
struct Preferences;
struct Settings;
struct UiHooks;
class Application;
class TSqlConnection;

struct ApplicationOptions {
  std::string dmdFile = "varo.dmd";
  std::string connect;  // replaces the connection string of the "Network" keys when not empty
  // With a model that has logins: the user named at start (--user) and the password for it.
  // The windowed program still offers the login dialog when they fail; a batch run ends.
  std::string user, password;
};

// A start-up's own steps. Each step may end the start: it returns the exit code the program ends
// with, or std::nullopt to go on. Steps run in the order declared here.
class ApplicationFront {
 public:
  using Step = std::optional<int>;
  virtual ~ApplicationFront() = default;

  // True for a run without windows: questions are not asked and boxes go to standard error.
  virtual bool Batch() const = 0;
  // How boxes, status texts, the message pump and the wait cursor reach the person. Called first,
  // over the hooks in place (a test's replacement of `exitProcess` stays); every hook is restored
  // to its default when the application ends.
  virtual void InstallHooks(UiHooks& hooks) = 0;
  // Before the model is loaded (window classes, splash, main window).
  virtual Step BeforeModel(Application&) { return std::nullopt; }
  // Ends the busy state of start-up (wait cursor, capture) before a fatal box.
  virtual void LeaveBusy() {}
  // Makes `state.appDirectory` absolute from the model file's folder (`folder`, "" for the current
  // one). Fails with its exit code when the folder cannot be entered.
  virtual Step EnterDirectory(Application& app, const std::string& folder) = 0;
  // With the configuration and help file names set (help folder).
  virtual Step AfterDirectory(Application&) { return std::nullopt; }
  // After the configuration file and the record cache (resources, form templates, checks that
  // need the settings).
  virtual Step AfterConfiguration(Application&) { return std::nullopt; }
  // The owner of the connection's dialogs (0: none).
  virtual win::HWND Owner() const { return 0; }
  // The exit code when connecting or selecting the database fails (the reason has been shown).
  virtual int ConnectionFailedCode() const = 0;
  // After the database is selected, before the login.
  virtual Step AfterConnect(Application&) { return std::nullopt; }
  // The login of a model with logins (only called for one).
  virtual Step LogIn(Application& app) = 0;
  // After the login (menus, preferences, report plug-in, timers).
  virtual Step AfterLogin(Application&) { return std::nullopt; }
  // The front's part of the end, run first by the application's destructor (exit script,
  // windows). `running` is false when the start ended before it was complete.
  virtual void End(Application&, bool running) { (void)running; }
};

class Application {
 public:
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  // The end: the front's part, then the report plug-in, the connection, the model, the record
  // cache, the form templates, the frame's resources, the login, the settings, and every hook
  // table the start installed back to its defaults. A later BuildApplication in the same process
  // starts from scratch.
  ~Application();

  // The application being run, or nullptr between runs.
  static Application* Current();

  // Whether the start went through all its steps; when not, the exit code it ended with.
  bool Running() const { return running_; }
  int ExitCode() const { return exitCode_; }

  const ApplicationOptions& Options() const { return options_; }
  ApplicationFront& Front() { return *front_; }
  AppState& State() { return state_; }
  const UserRecord& User() const { return state_.user; }
  bool LoggedIn() const { return state_.loggedIn; }
  // The connection opened at start-up; nullptr before it (or when it failed to be made).
  TSqlConnection* Connection() const { return state_.connection.get(); }

  // The engine's parts of this application (still reached by their process-wide accessors too).
  DataModel& Model() const;
  Settings& Config() const;
  Preferences& UserPrefs() const;
  ConnectionSettings& ConnectionConfig() const;
  UiHooks& Hooks() const;
  AppServices& Services() const;

 private:
  friend std::unique_ptr<Application> BuildApplication(const ApplicationOptions&, std::unique_ptr<ApplicationFront>);
  Application(const ApplicationOptions& options, std::unique_ptr<ApplicationFront> front);
  // Runs the steps; sets running_ or exitCode_.
  void Start();

  ApplicationOptions options_;
  std::unique_ptr<ApplicationFront> front_;
  AppState state_;
  bool running_ = false;
  int exitCode_ = 0;
  bool current_ = false;  // false only for a refused second application (nothing was touched)
};

// The one start-up of the program. Always returns an object: Running() tells whether the start
// completed, ExitCode() the code it ended with when not; destroying the object ends the
// application in either case. While another application exists the new one is refused (exit
// code 1, "An application is already running in this process." on the default hooks) and
// touches nothing.
std::unique_ptr<Application> BuildApplication(const ApplicationOptions& options,
                                              std::unique_ptr<ApplicationFront> front);

// The common steps' pieces the fronts use.
// The model file's folder as an absolute, normalised path without a trailing separator (the
// current directory for a bare file name), found through the tolerant lookup; the current
// directory is not changed.
std::string AbsoluteAppDirectory(const std::string& folder);

}  // namespace varo
