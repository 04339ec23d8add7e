// The application object, its one start-up and its end.
#include "app/application.h"

#include <filesystem>

#include "app/app_paths.h"
#include "app/command_runner.h"
#include "app/configuration.h"
#include "app/connect.h"
#include "config/connection_settings.h"
#include "config/mail_hook.h"
#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "db/connection.h"
#include "db/environment.h"
#include "expr/functions.h"
#include "expr/model_expressions.h"
#include "forms/dialogs/app_services.h"
#include "forms/templates/form_catalogue.h"
#include "forms/windows/record_form.h"
#include "model/model.h"
#include "model/model_options.h"
#include "records/record_list.h"
#include "sys/file_lookup.h"

namespace varo {
namespace {

// The application being run. The one process-wide pointer of the frame: every accessor that
// still answers for "the application" goes through it (App()) or is governed by its life.
Application* g_current = nullptr;

}  // namespace

Application* Application::Current() { return g_current; }

Application::Application(const ApplicationOptions& options, std::unique_ptr<ApplicationFront> front)
    : options_(options), front_(std::move(front)) {
  if (!g_current) {
    g_current = this;
    current_ = true;
  }
}

Application::~Application() {
  if (!current_) return;
  front_->End(*this, running_);
  // Records and lists first (their statements use the connections), then the connection and
  // its environment with the rest of the frame's state.
  ResetModel(GlobalModel());
  record_cache::Free();
  ClearFormCatalogue();
  ReleaseAppState(state_);
  CurrentLogin() = LoginState{};
  ResetSettings();
  ResetPreferences();
  ResetConnectionSettings();
  // Every hook table the start installed, back to its defaults.
  ResetUiHooks();
  varo::Services() = AppServices{};
  MailService() = nullptr;
  RecordFormOpenerHook() = nullptr;
  g_current = nullptr;
}

DataModel& Application::Model() const { return GlobalModel(); }
Settings& Application::Config() const { return GlobalSettings(); }
Preferences& Application::UserPrefs() const { return UserPreferences(); }
ConnectionSettings& Application::ConnectionConfig() const { return GlobalConnectionSettings(); }
UiHooks& Application::Hooks() const { return varo::Hooks(); }
AppServices& Application::Services() const { return varo::Services(); }

void Application::Start() {
  AppState& a = state_;
  a.batch = front_->Batch();
  a.connectOverride = options_.connect;
  a.dmdFile = options_.dmdFile;
  ResetSettings();
  ResetPreferences();
  ResetConnectionSettings();
  front_->InstallHooks(varo::Hooks());
  // The runner, the user's rights, the data tools and the edit forms, for the dialogs and the
  // batch subcommands alike.
  InstallAppServices();
  auto ended = [this](int code) { exitCode_ = code; };

  if (const ApplicationFront::Step s = front_->BeforeModel(*this)) return ended(*s);

  // The model, with its names resolved and its expressions compiled, and its options.
  DataModel& model = GlobalModel();
  ResetModel(model);
  if (!LoadModel(model, a.dmdFile.c_str())) {
    front_->LeaveBusy();
    ShowMessageBox("Unable to load DMD file", "VARO", mb::kOk | mb::kIconStop);
    return ended(1);
  }
  ApplyModelOptions(model, GlobalSettings());

  // The application directory: the model file's folder.
  const AppPaths paths = DeriveAppPaths(a.dmdFile, model.name);
  if (const ApplicationFront::Step s = front_->EnterDirectory(*this, paths.directory)) return ended(*s);
  a.configPath = JoinAppPath(a.appDirectory, model.name + ".INI");
  a.helpFile = paths.helpFile;
  if (const ApplicationFront::Step s = front_->AfterDirectory(*this)) return ended(*s);

  // The configuration file and the record cache it sizes.
  ReadConfiguration(a.configPath, GlobalSettings());
  record_cache::Allocate(GlobalSettings().recListCacheSize);
  if (const ApplicationFront::Step s = front_->AfterConfiguration(*this)) return ended(*s);

  // The database: connected, selected (or created), altered.
  const win::HWND owner = front_->Owner();
  if (!ConnectDatabase(owner) || !SelectDatabase(owner)) return ended(front_->ConnectionFailedCode());
  if (const ApplicationFront::Step s = front_->AfterConnect(*this)) return ended(*s);

  // The login, for a model that asks for one.
  if (GlobalSettings().odbcLogin) {
    if (const ApplicationFront::Step s = front_->LogIn(*this)) return ended(*s);
  }
  if (const ApplicationFront::Step s = front_->AfterLogin(*this)) return ended(*s);
  running_ = true;
}

std::unique_ptr<Application> BuildApplication(const ApplicationOptions& options,
                                              std::unique_ptr<ApplicationFront> front) {
  // The constructor is private (only this function builds one), so make_unique cannot call it.
  std::unique_ptr<Application> app(new Application(options, std::move(front)));
  if (!app->current_) {
    ShowMessageBox("An application is already running in this process.", "VARO", mb::kOk | mb::kIconStop);
    app->exitCode_ = 1;
    return app;
  }
  app->Start();
  return app;
}

std::string AbsoluteAppDirectory(const std::string& folder) {
  std::error_code ec;
  std::string dir = std::filesystem::absolute(folder.empty() ? "." : sys::FindExistingPath(folder).value_or(folder), ec)
                        .lexically_normal()
                        .string();
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace varo
