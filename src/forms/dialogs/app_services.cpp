// The process-wide services table and the wrappers that apply its defaults.
#include "forms/dialogs/app_services.h"

namespace varo {

// Created on the first call and shared by every caller for the rest of the run.
AppServices& Services() {
  static AppServices services;
  return services;
}

bool RunMenuCommand(win::HWND owner, const std::string& command) {
  auto& s = Services();
  // With no runner installed, the command counts as not recognised.
  return s.runCommand ? s.runCommand(owner, command) : false;
}

bool RunFormCommands(win::HWND owner, const std::string& commands, TDBRecord* record) {
  auto& s = Services();
  return s.runFormCommands ? s.runFormCommands(owner, commands, record) : false;
}

bool UserRightsInForce() {
  auto& s = Services();
  return s.rightsInForce ? s.rightsInForce() : false;
}

int UserRightsFor(win::HWND owner, const std::string& table, bool warn) {
  // Without rights in force every right is granted.
  if (!UserRightsInForce()) return 3;
  auto& s = Services();
  // Rights in force but no userRights service installed means no rights at all.
  return s.userRights ? s.userRights(owner, table, warn) : 0;
}

bool FindNamedColour(const std::string& text, win::COLORREF* colour) {
  auto& s = Services();
  // An empty text never reaches the colour table, and with no table installed the answer is false.
  return !text.empty() && s.findColour && s.findColour(text, colour);
}

std::string ApplicationDirectory() {
  auto& s = Services();
  std::string dir = s.applicationDirectory ? s.applicationDirectory() : std::string();
  // An empty answer from an installed service also becomes the current directory.
  return dir.empty() ? std::string(".") : dir;
}

std::string ConfigurationPath() {
  auto& s = Services();
  // An empty path means there is no configuration file.
  return s.configurationPath ? s.configurationPath() : std::string();
}

}  // namespace varo
