// The report plug-in: upgrade, loading and calls.
#include "app/report_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "app/app_paths.h"
#include "app/app_state.h"
#include "config/ui_hooks.h"
#include "sys/file_lookup.h"

namespace varo {
namespace {

using InitLibraryFn = int (*)(win::HWND, const char*);
using RunReportFn = int (*)(win::HWND, const char*);

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool UpgradeIn(const std::string& dir) {
  const std::string fresh = JoinAppPath(dir, kReportLibraryNew);
  if (dir.empty() && !Exists(kReportLibraryNew)) return false;
  if (!dir.empty() && !Exists(fresh)) return false;
  const std::string current = JoinAppPath(dir, kReportLibrary), old = JoinAppPath(dir, kReportLibraryOld);
  if (std::rename(current.c_str(), old.c_str()) == 0) {
    ShowMessageBox("There is a newer version of the report library found, the old report library has been renamed",
                   "Information Message", mb::kOk | mb::kIconInformation);
  }
  if (std::rename(fresh.c_str(), current.c_str()) == 0) {
    ShowMessageBox("The newer version of the report library has been introduced to system",
                   "Information Message", mb::kOk | mb::kIconInformation);
    std::error_code ec;
    std::filesystem::remove(fresh, ec);
  }
  return true;
}

}  // namespace

void UpgradeReportLibrary(const std::string& installDirectory, const std::string& currentDirectory) {
  if (!installDirectory.empty() && UpgradeIn(installDirectory)) return;
  UpgradeIn(currentDirectory);
}

bool LoadReportLibrary(win::HWND mainWindow, const std::string& appDirectory, const std::string& configPath) {
  AppState& a = App();
  FreeReportLibrary();
  // Only the application's own folder is searched, never the system's library path.
  for (const std::string& name : {JoinAppPath(appDirectory, kReportLibrary),
                                  JoinAppPath(JoinAppPath(appDirectory, "report"), kReportLibrary)}) {
    auto found = sys::FindExistingPath(name);
    if (!found) continue;
    std::string path = std::filesystem::absolute(*found).string();
    a.reportLibrary = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (a.reportLibrary) break;
  }
  if (!a.reportLibrary) {
    SetStatusText("%s", "Warning: Could not find reporting library!");
    return false;
  }
  if (auto init = reinterpret_cast<InitLibraryFn>(::dlsym(a.reportLibrary, "InitLibrary"))) {
    // The plug-in opens the file itself: give it the name the file has here ("orders.INI" is
    // found as "orders.ini"), not the name the configuration is looked up by.
    const std::string existing = sys::FindExistingPath(configPath).value_or(configPath);
    init(mainWindow, existing.c_str());
  }
  return true;
}

void FreeReportLibrary() {
  AppState& a = App();
  if (a.reportLibrary) ::dlclose(a.reportLibrary);
  a.reportLibrary = nullptr;
}

bool CallRunReport(win::HWND owner, const std::string& name) {
  void* library = App().reportLibrary;
  if (!library) return false;
  auto run = reinterpret_cast<RunReportFn>(::dlsym(library, "RunReport"));
  if (!run) return false;
  run(owner, name.c_str());
  return true;
}

}  // namespace varo
