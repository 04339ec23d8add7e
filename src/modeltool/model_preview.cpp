// The preview command: loads a model file, lays out its forms as the program does at start-up and
// opens them (all, or one entity's) with empty controls and no database. By default the forms are
// shown in the browser by the web display, and the loop runs until the last form is closed (or the
// tool is interrupted). With --text, or in a build without the web display, they are opened on the
// headless display and written out as a text account of their windows and controls.
//
// With --connect STRING the forms are live: they open on a blank record of the database the ODBC
// connection string names (an SQLite file or a PostgreSQL server), with every record command of
// the edit forms and the list windows they open, so that a model can be tried before the
// application frame exists. Message boxes then show in the display.
#include "modeltool/model_preview.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "model/model_options.h"
#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/templates/form_catalogue.h"
#include "forms/dialogs/form_classes.h"
#include "forms/form_preview.h"
#include "db/connection.h"
#include "db/environment.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_dlg.h"
#include "forms/windows/list_window_resources.h"
#include "records/record_list.h"
#include "expr/model_expressions.h"
#include "win/headless.h"
#include "win/win.h"
#ifdef VARO_HAVE_WEB_DISPLAY
#include "web/display_server.h"
#endif

namespace varo {
namespace {

constexpr const char* kUsage = "usage: varo-model preview FILE.dmd [ENTITY] [--text] [--connect STRING]\n";

void CloseAll() {
  while (win::HWND h = WindowManager().FirstWindow()) {
    if (!win::IsWindow(h)) {
      WindowManager().ReleaseWindow(h);
      continue;
    }
    win::DestroyWindow(h);
  }
}

#ifdef VARO_HAVE_WEB_DISPLAY
// The program's ordinary loop: dialog keys go to the open forms, everything else is dispatched.
int RunWebPreview(std::ostream& out, std::ostream& err) {
  web::DisplayOptions options;
  options.announce = &out;
  std::string error;
  std::unique_ptr<web::DisplayServer> display = web::StartDisplay(options, &error);
  if (!display) {
    err << "varo-model preview: " << error << '\n';
    return 1;
  }
  display->PublishNow();
  win::MSG msg;
  while (win::GetMessageA(&msg, 0, 0, 0)) {
    if (!WindowManager().RouteDialogMessage(&msg)) {
      win::TranslateMessage(&msg);
      win::DispatchMessageA(&msg);
    }
    if (WindowManager().Count() == 0) break;  // the last window was closed
  }
  CloseAll();
  return 0;
}
#endif

}  // namespace

int ModelPreviewCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
  std::string file, entity, connect;
  bool text = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--text")
      text = true;
    else if (a == "--connect" && i + 1 < args.size())
      connect = args[++i];
    else if (a == "--connect") {
      err << kUsage;
      return 2;
    } else if (file.empty())
      file = a;
    else if (entity.empty())
      entity = a;
    else {
      err << kUsage;
      return 2;
    }
  }
  if (file.empty()) {
    err << kUsage;
    return 2;
  }
  // Messages of loading and of the layout (model warnings) go to the error stream.
  Hooks().messageBox = [&err](std::string_view t, std::string_view caption, unsigned) {
    err << caption << ": " << t << '\n';
    return mb::kIdOk;
  };
  DataModel& model = GlobalModel();
  ResetModel(model);
  if (!LoadModel(model, file.c_str())) {
    err << "Unable to load DMD file\n";
    return 1;
  }
  ResetSettings();
  ApplyModelOptions(model, GlobalSettings());
  if (!RegisterFormClasses()) return 1;
  BuildFormCatalogue(model);

  // The live forms: a database session for the work connections, the record cache, and the list
  // windows and edit forms opening each other.
  std::unique_ptr<TSqlEnvironment> environment;
  std::unique_ptr<TSqlConnection> connection;
  if (!connect.empty()) {
    environment = std::make_unique<TSqlEnvironment>();
    TheEnvironment = environment.get();
    connection = std::make_unique<TSqlConnection>(*environment);
    if (!SqlSucceeded(connection->ConnectDriver(connect, 1))) {
      err << "varo-model preview: cannot connect: " << connection->Message() << '\n';
      TheEnvironment = nullptr;
      return 1;
    }
    environment->RememberConnectionString(connect, 1);
    record_cache::Allocate(GlobalSettings().recListCacheSize);
    // The preferences of the configuration file beside the model (model name + ".INI"), as the
    // program reads them without a logged-in user.
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    for (const char* ext : {".INI", ".ini"}) {
      const std::filesystem::path ini = folder / (model.name + ext);
      if (std::filesystem::exists(ini)) {
        ReadPreferencesFromProfile(ini.string(), UserPreferences());
        break;
      }
    }
    RegisterListWindowResources();
    InstallEditForms();
    if (!text) {
      Hooks().messageBox = [](std::string_view t, std::string_view caption, unsigned flags) {
        return static_cast<int>(
            win::MessageBoxA(win::GetActiveWindow(), std::string(t).c_str(), std::string(caption).c_str(), flags));
      };
    }
  }
  struct SessionEnd {
    std::unique_ptr<TSqlConnection>& connection;
    std::unique_ptr<TSqlEnvironment>& environment;
    ~SessionEnd() {
      if (!environment) return;
      CloseAll();
      record_cache::Free();
      connection.reset();
      TheEnvironment = nullptr;
      environment.reset();
    }
  } sessionEnd{connection, environment};
  auto openForms = [&](std::string* why) {
    return connect.empty() ? OpenPreviewForms(model, entity, why) : OpenLiveForms(model, entity, why);
  };

  std::string error;
#ifdef VARO_HAVE_WEB_DISPLAY
  if (!text) {
    if (!openForms(&error)) {
      err << "varo-model preview: " << error << '\n';
      return 1;
    }
    return RunWebPreview(out, err);
  }
#else
  (void)text;  // without the web display the text account is the only way to show the forms
#endif
  win::HeadlessDriver driver;
  if (!openForms(&error)) {
    err << "varo-model preview: " << error << '\n';
    return 1;
  }
  driver.RunUntilIdle();
  DescribeWindows(out);
  CloseAll();
  driver.RunUntilIdle();
  return 0;
}

}  // namespace varo
