// The main window (class "VARO"): status bar, menus from the menu file, tool-bar and popup
// buttons, help mode, the idle timer and the fixed commands 100-108; every other command number
// runs the command text of the menu item that carries it through the command runner.
#pragma once

#include <functional>
#include <string>

#include "app/menu_file.h"
#include "win/types.h"

namespace varo {

inline constexpr int kStatusBarId = 5000;
inline constexpr win::UINT kMsgShowHelp = 1034;

// Registers "VARO" and "LoadingWindow" (the generated forms' classes are registered by the
// forms). Shows the class's failure box and returns false on failure.
[[nodiscard]] bool RegisterAppWindowClasses();

// Creates the main window and its status bar (two parts), shown with `show`. 0 on failure.
win::HWND CreateMainWindow(int show);

// Reads the menu file (the user's or menu.ini) and the preferences, and builds the menu bar and
// the buttons on the main window.
void LoadMenus(win::HWND mainWindow);
// Destroys the tool-bar and popup buttons (LOGOUT).
void DestroyMainButtons(win::HWND mainWindow);
// The menus in force.
const MenuSet& CurrentMenus();
MenuSet& MutableMenus();

// Makes the background brush of the generated windows again from the preference and repaints
// every generated window.
void ApplyBackgroundPreference();

// Shows help topic `context` (0: the contents), when the application has a help folder and a
// help viewer is installed; else does nothing.
void ShowHelpTopic(int context);

// Where help pages are shown (the program installs the web display's): `setFolder` learns the
// help folder at start-up, `open` shows one of its pages (a file name such as "12.html").
struct HelpViewer {
  std::function<void(const std::string& folder)> setFolder;
  std::function<void(const std::string& page)> open;
};
void SetHelpViewer(HelpViewer viewer);
// Start-up: hands the application's help folder (when there is one) to the viewer.
void PublishHelpFolder();

// Runs the command of a menu number (menu item, fixed command) as the main window does.
void RunMenuNumber(win::HWND mainWindow, int number);

// Shows the items of the popup button titled `title` at the focused control and runs the chosen
// item's command (the run buttons' MENU). False when no popup button has that title.
[[nodiscard]] bool RunPopupByTitle(win::HWND owner, const std::string& title);

// The splash window: created at start-up, closes itself after two seconds.
win::HWND CreateSplashWindow();

}  // namespace varo
