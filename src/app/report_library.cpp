// The report plug-in: upgrade, loading and calls.
#include "app/report_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "app/app_state.h"
#include "config/ui_hooks.h"
#include "sys/file_lookup.h"
#include "sys/process.h"

namespace varo {
namespace {

using InitLibraryFn = int (*)(win::HWND, const char*);
using RunReportFn = int (*)(win::HWND, const char*);
using OpenFileFn = int (*)(const char* path);
using SetFileOpenerFn = void (*)(OpenFileFn);

// What a plug-in calls to show a file it wrote to the person: the program's own way of opening
// files (the browser display's one-time link, xdg-open only without a display client).
// Only files: the absolute name of an existing file is never taken for an address.
int OpenFileForPlugin(const char* path) {
  if (!path || !*path) return 0;
  const auto file = sys::FindExistingPath(path);
  if (!file) return 0;
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(*file, ec).string();
  return !ec && sys::OpenWithAssociatedProgram(absolute) ? 1 : 0;
}

bool OwnedByUserOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

void Refused(const std::string& text) { ShowMessageBox(text, "WARNING", mb::kOk | mb::kIconExclamation); }

bool UpgradeIn(const std::string& dir) {
  const std::string fresh = JoinAppPath(dir, kReportLibraryNew);
  struct stat st {};
  if (::lstat(fresh.c_str(), &st) != 0) return false;
  // The delivered file becomes the plug-in: a link, or a file with a second name elsewhere (a
  // hard link), could bring in a file from outside the folder.
  std::string problem;
  if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode) || st.st_nlink != 1)
    problem = "it is a link or lies outside its folder";
  if (problem.empty()) (void)TrustedPluginFile(fresh, &problem);
  if (!problem.empty()) {
    Refused("The newer report library " + fresh + " was not introduced: " + problem + ".");
    return true;
  }
  const std::string current = JoinAppPath(dir, kReportLibrary), old = JoinAppPath(dir, kReportLibraryOld);
  if (std::rename(current.c_str(), old.c_str()) == 0) {
    ShowMessageBox("There is a newer version of the report library found, the old report library has been renamed",
                   "Information Message", mb::kOk | mb::kIconInformation);
  }
  if (std::rename(fresh.c_str(), current.c_str()) == 0) {
    ShowMessageBox("The newer version of the report library has been introduced to system", "Information Message",
                   mb::kOk | mb::kIconInformation);
    std::error_code ec;
    std::filesystem::remove(fresh, ec);
  }
  return true;
}

}  // namespace

bool TrustedPluginFile(const std::string& path, std::string* problem) {
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) {
    if (problem) *problem = "it cannot be found";
    return false;
  }
  const std::string file = resolved;
  const std::string folder = file.substr(0, std::max<size_t>(file.rfind('/'), 1));
  struct stat st {
  }, dir{};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::stat(folder.c_str(), &dir) != 0) {
    if (problem) *problem = "it is not a plain file";
    return false;
  }
  if (!OwnedByUserOrRoot(st) || !OwnedByUserOrRoot(dir)) {
    if (problem) *problem = "it or its folder belongs to another user";
    return false;
  }
  if ((st.st_mode & 022) != 0 || (dir.st_mode & 022) != 0) {
    if (problem) *problem = "it or its folder can be changed by other users";
    return false;
  }
  return true;
}

void UpgradeReportLibrary(const std::string& installDirectory, const std::string& currentDirectory) {
  if (!installDirectory.empty() && UpgradeIn(installDirectory)) return;
  UpgradeIn(currentDirectory);
}

bool LoadReportLibrary(win::HWND mainWindow, const std::string& appDirectory, const std::string& configPath,
                       const std::string& installDirectory) {
  AppState& a = App();
  FreeReportLibrary();
  // Only these folders are searched, never the system's library path: the installation folder
  // (where an upgrade takes effect), then the application's own.
  std::vector<std::string> names;
  if (!installDirectory.empty()) names.push_back(JoinAppPath(installDirectory, kReportLibrary));
  names.push_back(JoinAppPath(appDirectory, kReportLibrary));
  names.push_back(JoinAppPath(JoinAppPath(appDirectory, "report"), kReportLibrary));
  for (const std::string& name : names) {
    auto found = sys::FindExistingPath(name);
    if (!found) continue;
    std::string problem;
    if (!TrustedPluginFile(*found, &problem)) {
      Refused("The report library " + *found + " was not loaded: " + problem + ".");
      continue;
    }
    // The very file that was checked (links resolved), not whatever the name means by then.
    char resolved[PATH_MAX];
    if (!::realpath(found->c_str(), resolved)) continue;
    a.reportLibrary = ::dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (a.reportLibrary) break;
  }
  if (!a.reportLibrary) {
    SetStatusText("%s", "Warning: Could not find reporting library!");
    return false;
  }
  // A plug-in that shows files it writes gets the program's opener first (the entry point is
  // optional: plug-ins without it work as before).
  if (auto set = reinterpret_cast<SetFileOpenerFn>(::dlsym(a.reportLibrary, kReportFileOpenerEntry)))
    set(&OpenFileForPlugin);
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
