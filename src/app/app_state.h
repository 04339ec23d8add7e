// The application frame's state: windows, file names, drawing resources, the registered
// messages, the database session of start-up, the logged-in user and the session clock. The
// running application object (app/application.h) owns it; App() answers for that object.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/types.h"

namespace varo {

class TSqlEnvironment;
class TSqlConnection;

// The user of the current session (filled by a successful login check).
struct UserRecord {
  std::string userId;       // the name typed at login, upper-cased
  std::string staffName;    // Staff_Name
  std::string loginScript;  // Start_Up_File: a menu command run after login
  std::string status;       // User_Status: Allowed, Denied, Inactive or anything else
  std::string menuFile;     // INI_File: the menu file instead of menu.ini
  std::string exitScript;   // on_exit_run: a menu command run when the program ends
};

// One colour named in the model: its text, value and solid brush.
struct ColourEntry {
  std::string text;
  win::COLORREF colour = 0;
  win::HBRUSH brush = 0;
};
inline constexpr int kColourTableSize = 128;

struct AppState {
  win::HINSTANCE instance = 1;
  win::HWND mainWindow = 0, statusBar = 0, splash = 0;

  std::string dmdFile = "varo.dmd";
  std::string appDirectory;  // absolute, after the directory rules
  std::string configPath;    // application directory + model name + ".INI"
  std::string helpFile;      // model name + ".CHM"
  std::string helpFolder;    // <model name>.help beside the configuration file, when present

  // Registered messages.
  win::UINT msgCommdlgHelp = 0, msgVellumRun = 0, msgVellumIsBusy = 0, msgVellumAck = 0;

  // Drawing resources.
  win::HFONT dialogFont = 0;
  win::COLORREF windowTextColour = 0, backgroundColour = 0;
  win::HBRUSH backgroundBrush = 0, paleYellowBrush = 0;
  win::HCURSOR waitCursor = 0, helpCursor = 0;
  std::string splashBitmap;  // the image file of "AppBitmap", empty when there is none
  std::vector<ColourEntry> colours;

  // The database session opened at start-up.
  std::unique_ptr<TSqlEnvironment> environment;
  std::unique_ptr<TSqlConnection> connection;
  std::string connectOverride;  // a connection string given on the command line

  // Login and session.
  UserRecord user;
  bool loggedIn = false;
  // The exit script of the last user who logged in: run when the program ends, also when that
  // user's session ended (LOGOUT, idle time-out) and no new login followed.
  std::string exitScript;
  std::tm lastActivity{};
  bool idleTimerRunning = false;

  // Help mode of the main window and the current help context.
  bool helpMode = false;
  int helpContext = 0;

  // No window: batch subcommands. Questions are not asked and boxes go to standard error.
  bool batch = false;

  // The report plug-in.
  void* reportLibrary = nullptr;

  // The F1 hook of modal dialogs and menus, and the cursor the wait cursor replaced.
  win::HHOOK helpHook = 0;
  win::HCURSOR cursorBeforeWait = 0;
};

// The state of the current application (Application::Current()). Between runs (and for the
// window tests that draw without a start, and the team server's sign-in check) it is a blank
// state of its own, which ResetAppState clears.
AppState& App();
// Frees what the state holds (brushes, font, connection, environment) and restores the defaults.
void ReleaseAppState(AppState& state);
// The same for App(), and nobody logged in.
void ResetAppState();

// The local time as the session sees it; tests replace the clock.
using SessionClock = std::function<std::tm()>;
void SetSessionClock(SessionClock clock);  // empty: the real local time
std::tm SessionNow();

// Notes the time of the last activity (key, command, menu selection, click).
void NoteActivity();

// The colour table: enters a colour text once (case-insensitive); false when the table is full
// or the text is not a colour.
[[nodiscard]] bool ColourTableAdd(const std::string& text);
// The entry for a text, or nullptr.
const ColourEntry* FindColour(const std::string& text);
// Parses a colour text: "RRGGBB" in hexadecimal (red first), or one of a few names.
[[nodiscard]] bool ParseColourText(const std::string& text, win::COLORREF* colour);

}  // namespace varo
