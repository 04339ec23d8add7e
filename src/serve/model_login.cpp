// Sign-in against the model's users table.
#include "serve/model_login.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <iostream>
#include <mutex>

#include "app/app_paths.h"
#include "app/app_state.h"
#include "app/configuration.h"
#include "app/connect.h"
#include "app/login.h"
#include "config/connection_settings.h"
#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "expr/model_expressions.h"
#include "model/model.h"
#include "model/model_options.h"
#include "records/record_list.h"
#include "sys/file_lookup.h"
#include "sys/text_compare.h"

namespace varo::serve {

// Works on a local DataModel and a local Settings, not the global ones, so only the odbcLogin
// option is read and the global model is left alone.
bool ModelAsksForLogins(const std::string& dmdFile, bool* asks, std::string* error) {
  DataModel model;
  if (!LoadModel(model, dmdFile.c_str())) {
    *error = "cannot load the model " + dmdFile;
    return false;
  }
  Settings settings;
  ApplyModelOptions(model, settings);
  *asks = settings.odbcLogin;
  ResetModel(model);
  return true;
}

Authenticate PrepareModelLogin(const std::string& dmdFile, const std::string& connect, std::string* error) {
  // The order matters: the globals are reset, the model is loaded into GlobalModel, its options
  // are applied, the configuration file is read over them, and only then is the database
  // connected.
  ResetSettings();
  ResetPreferences();
  ResetConnectionSettings();
  AppState& a = App();
  a.batch = true;
  a.connectOverride = connect;
  // Boxes of the engine become lines of the server's log; questions are answered No.
  Hooks().messageBox = [](std::string_view text, std::string_view caption, unsigned flags) {
    std::cerr << "varo serve: " << caption << ": " << text << std::endl;
    // The low four bits of flags choose the button set: yes/no and yes/no/cancel questions get No,
    // and every other box gets OK.
    return (flags & 0xF) == mb::kYesNo || (flags & 0xF) == mb::kYesNoCancel ? mb::kIdNo : mb::kIdOk;
  };
  Hooks().statusText = [](int, std::string_view) {};
  DataModel& model = GlobalModel();
  ResetModel(model);
  if (!LoadModel(model, dmdFile.c_str())) {
    *error = "cannot load the model " + dmdFile;
    return {};
  }
  ApplyModelOptions(model, GlobalSettings());
  const AppPaths paths = DeriveAppPaths(dmdFile, model.name);
  std::error_code ec;
  a.dmdFile = dmdFile;
  // The model's folder is used as found on disk when FindExistingPath finds it, otherwise as
  // given, and "." when empty; it is then made absolute and normalized, and ec swallows any
  // failure.
  a.appDirectory =
      std::filesystem::absolute(
          paths.directory.empty() ? "." : sys::FindExistingPath(paths.directory).value_or(paths.directory), ec)
          .lexically_normal()
          .string();
  // Trims a trailing slash, but the size check keeps a bare "/" intact.
  if (a.appDirectory.size() > 1 && a.appDirectory.back() == '/') a.appDirectory.pop_back();
  a.configPath = JoinAppPath(a.appDirectory, model.name + ".INI");
  ReadConfiguration(a.configPath, GlobalSettings());
  record_cache::Allocate(GlobalSettings().recListCacheSize);
  if (!ConnectDatabase(0) || !SelectDatabase(0)) {
    *error = "cannot connect to the model's database to check sign-ins";
    return {};
  }
  // The mutex sits in a shared_ptr, so every copy of the returned function shares one lock and the
  // checks run one at a time.
  auto lock = std::make_shared<std::mutex>();
  return [lock](const std::string& name, const std::string& password) {
    // Over-long input is refused before taking the lock or touching the database.
    if (name.size() > 29 || password.size() > 29) return false;  // the login dialog's limits
    std::lock_guard<std::mutex> guard(*lock);
    UserRecord user;
    // Name and password are upper-cased before the query. The status is compared without regard to
    // case, so "ALLOWED" passes as well.
    return CheckLogin(user, sys::UpperAscii(name), sys::UpperAscii(password)) &&
           sys::EqualsNoCase(user.status, "Allowed");
  };
}

}  // namespace varo::serve
