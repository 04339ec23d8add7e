// The preview command: loads a model file, lays out its forms as the program does at start-up and
// opens them (all, or one entity's) with empty controls and no database. By default the forms are
// shown in the browser by the web display, and the loop runs until the last form is closed (or the
// tool is interrupted). With --text, or in a build without the web display, they are opened on the
// headless display and written out as a text account of their windows and controls.
#include "modeltool/model_preview.h"

#include <memory>
#include <ostream>
#include <string>

#include "model/model_options.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/templates/form_catalogue.h"
#include "forms/dialogs/form_classes.h"
#include "forms/form_preview.h"
#include "forms/dialogs/window_manager.h"
#include "expr/model_expressions.h"
#include "win/headless.h"
#include "win/win.h"
#ifdef VARO_HAVE_WEB_DISPLAY
#include "web/display_server.h"
#endif

namespace varo {
namespace {

constexpr const char* kUsage = "usage: varo-model preview FILE.dmd [ENTITY] [--text]\n";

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
    if (WindowManager().RouteDialogMessage(&msg)) continue;
    win::TranslateMessage(&msg);
    win::DispatchMessageA(&msg);
  }
  CloseAll();
  return 0;
}
#endif

}  // namespace

int ModelPreviewCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
  std::string file, entity;
  bool text = false;
  for (const std::string& a : args) {
    if (a == "--text") text = true;
    else if (file.empty()) file = a;
    else if (entity.empty()) entity = a;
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

  std::string error;
#ifdef VARO_HAVE_WEB_DISPLAY
  if (!text) {
    if (!OpenPreviewForms(model, entity, &error)) {
      err << "varo-model preview: " << error << '\n';
      return 1;
    }
    return RunWebPreview(out, err);
  }
#else
  (void)text;  // without the web display the text account is the only way to show the forms
#endif
  win::HeadlessDriver driver;
  if (!OpenPreviewForms(model, entity, &error)) {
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
