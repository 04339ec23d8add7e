// The life of the program: start-up in its fixed order, the message loop and the orderly end.
//
//   StartApplication  window classes, registered messages, splash, main window, the model file,
//                     model options, directories, configuration, record cache, colours, form
//                     templates, connection and creation, alteration script, report library
//                     upgrade, login, menus and preferences, report library, idle timer, F1 hook
//   RunMessageLoop    until the main window is destroyed (the quit message)
//   EndApplication    exit script, hook, report library, database, model, resources
// Fatal failures show their box and end the process with exit code 1 (FatalError); a missing
// connection, a declined creation or an abandoned login end the program in order.
// StartApplication builds the application object (app/application.h) with the windowed front and
// keeps it until EndApplication, whose work is that object's end.
#pragma once

#include <string>

namespace varo {

struct StartOptions {
  std::string dmdFile = "varo.dmd";
  std::string connect;  // replaces the connection string of the "Network" keys when not empty
  int show = 1;         // the main window's show state (SW_SHOWNORMAL)
  // With a model that has logins: log in as this user with this password instead of asking (a
  // session of the team server, which checked them); the dialog still comes when they fail.
  std::string user, password;
};

enum class StartResult { Running, Ended };

// Steps up to the message loop. Ended: the program ends now with *exitCode (after
// EndApplication). A start while an application runs ends that one first.
[[nodiscard]] StartResult StartApplication(const StartOptions& options, int* exitCode);
// The message loop; returns the quit message's code.
int RunMessageLoop();
// The orderly end; safe to call after any StartApplication result.
void EndApplication();

// Installs the hooks through which the engine shows boxes, writes the status bar, pumps messages
// and shows the wait cursor.
void InstallUiHooks();

// The whole program: start, loop, end. The exit code.
int RunApplication(const StartOptions& options);

}  // namespace varo
