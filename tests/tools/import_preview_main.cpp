// The form previewer with the import wizard installed, for the browser test of the "&Import"
// button: `tools-import-preview FILE.dmd ENTITY --connect STRING` (as `varo-model preview`).
// Templates go to the model's folder and relative input files are taken from there.
#include <filesystem>
#include <iostream>

#include "forms/dialogs/app_services.h"
#include "modeltool/model_preview.h"
#include "tools/import/import_wizard.h"
#include "tools/tool_services.h"

int main(int argc, char** argv) {
  const varo::ToolArgs args(argv + 1, argv + argc);
  if (!args.empty()) {
    const std::filesystem::path folder = std::filesystem::absolute(args[0]).parent_path();
    varo::SetImportFolder(folder.string());
  }
  varo::InstallToolServices(varo::Services());
  return varo::ModelPreviewCommand(args, std::cout, std::cerr);
}
