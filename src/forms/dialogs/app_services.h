// The services the forms ask of the layers above them. Forms never include the application or the
// data tools: the application frame installs these at start-up (and tests install their own), and
// until something is installed every service answers in its harmless default: commands are not
// recognised, user rights are not in force, the import wizard and the output dialog are absent.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/types.h"

namespace varo {

struct Entity;
class TDBRecord;
class TDBRecList;

struct AppServices {
  // The command runner of the main menu (EDIT, VIEW, RUN, SHELL, VELLUM, FUNCTION, DUMP, LOAD ...),
  // given the owner window and the command text; true when the command was recognised and started.
  std::function<bool(win::HWND owner, const std::string& command)> runCommand;

  // The run buttons' and field commands' runner: the same keywords plus EVAL and MENU, several
  // commands separated by ";", evaluated against the form's record. True when every command ran.
  std::function<bool(win::HWND owner, const std::string& commands, TDBRecord* record)> runFormCommands;

  // User rights: in force only when the model asks for logins and somebody is logged in.
  std::function<bool()> rightsInForce;
  // The rights of the logged-in user for a table: bit 1 store, bit 2 delete. `warn` shows the
  // "Security Warning" box when the user has no rights row for the table.
  std::function<int(win::HWND owner, const std::string& table, bool warn)> userRights;

  // The import wizard for an entity, opened from an edit form's "&Import" button. Absent: the
  // form says so in a box.
  std::function<void(win::HWND owner, const Entity* entity)> openImportWizard;

  // The "Output Records" dialog for the records of a list window ("&Report"). The list is the
  // window's record list; `columns` are the attribute indexes the window shows, in order.
  std::function<void(win::HWND owner, TDBRecList* list, const std::vector<int>& columns)> openOutputDialog;

  // The named colour table of the application: the colour of a colour text, false when unknown.
  std::function<bool(const std::string& text, win::COLORREF* colour)> findColour;
  // The user logged in (for the per-user rows of preferences and menu files); empty when none.
  std::function<std::string()> currentUser;
  // The user's own menu file when rights are in force and the user has one; empty otherwise.
  std::function<std::string()> userMenuFile;
  // The application directory (configuration file, menu.ini, help files); empty: the current one.
  std::function<std::string()> applicationDirectory;
  // The configuration file's path (section "Exec" of field commands); empty: none.
  std::function<std::string()> configurationPath;
};

// The process-wide services; fields left empty answer with the defaults described above.
AppServices& Services();

// Convenience wrappers that apply the defaults.
[[nodiscard]] bool RunMenuCommand(win::HWND owner, const std::string& command);
[[nodiscard]] bool RunFormCommands(win::HWND owner, const std::string& commands, TDBRecord* record);
bool UserRightsInForce();
int UserRightsFor(win::HWND owner, const std::string& table, bool warn);
bool FindNamedColour(const std::string& text, win::COLORREF* colour);
std::string ApplicationDirectory();  // never empty: "." by default
std::string ConfigurationPath();

}  // namespace varo
