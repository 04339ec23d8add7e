// The preview command: loads a model file, lays out its forms as the program does at start-up and
// opens them (all, or one entity's) with empty controls and no database. With --text, or while no
// browser display is built in, the forms are opened on the headless display and written out as a
// text account of their windows and controls.
#include "modeltool/model_preview.h"

#include <ostream>
#include <string>

#include "config/model_options.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/form_catalogue.h"
#include "forms/form_classes.h"
#include "forms/form_preview.h"
#include "forms/window_manager.h"
#include "model/model_loader.h"
#include "win/headless.h"
#include "win/win.h"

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

  (void)text;  // the headless display is the only one built in so far
  win::HeadlessDriver driver;
  std::string error;
  const int opened = OpenPreviewForms(model, entity, &error);
  if (!opened) {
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
