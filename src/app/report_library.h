// The report plug-in: report.so (or report/report.so) of the application directory, with the
// entry points InitLibrary(HWND, const char* configurationPath) and RunReport(HWND, const char*
// name), both returning int. A newer library delivered as "report_new.zq" replaces the old one at
// start-up (the old one kept as "report.old").
#pragma once

#include <string>

#include "win/types.h"

namespace varo {

inline constexpr const char* kReportLibrary = "report.so";
inline constexpr const char* kReportLibraryOld = "report.old";
inline constexpr const char* kReportLibraryNew = "report_new.zq";

// The upgrade by renaming in `installDirectory` (the user profile's "LANTERN"/"InstallPath"),
// else in `currentDirectory`. Shows the two information boxes as it goes.
void UpgradeReportLibrary(const std::string& installDirectory, const std::string& currentDirectory);

// Loads the plug-in from the application directory and calls its InitLibrary. False (and the
// status "Warning: Could not find reporting library!") when there is none.
bool LoadReportLibrary(win::HWND mainWindow, const std::string& appDirectory,
                       const std::string& configPath);
void FreeReportLibrary();

// Calls RunReport(owner, name); false when there is no library or no such entry point.
bool CallRunReport(win::HWND owner, const std::string& name);

}  // namespace varo
