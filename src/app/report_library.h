// The report plug-in: report.so of the installation folder (the user profile's "LANTERN" /
// "InstallPath", when set), else report.so or report/report.so of the application directory, with
// the entry points InitLibrary(HWND, const char* configurationPath) and RunReport(HWND, const char*
// name), both returning int, and optionally SetReportFileOpener(int (*openFile)(const char* path)),
// called before InitLibrary with the program's way of showing a file to the person (the browser
// display), which the plug-in uses for the files it writes instead of starting a viewer itself.
// A newer library delivered as "report_new.zq" replaces the old one at
// start-up (the old one kept as "report.old").
//
// A plug-in runs with all the rights of the program, so it is loaded only when nobody else can have
// put it there or changed it, as ssh treats its files: the file (after links) and its folder are
// owned by the user or root and writable by neither group nor others. A delivered "report_new.zq"
// must be a plain file of that folder (not a link, no second name elsewhere) passing the same rule.
#pragma once

#include <string>

#include "win/types.h"

namespace varo {

inline constexpr const char* kReportLibrary = "report.so";
inline constexpr const char* kReportLibraryOld = "report.old";
inline constexpr const char* kReportLibraryNew = "report_new.zq";
inline constexpr const char* kReportFileOpenerEntry = "SetReportFileOpener";

// The upgrade by renaming in `installDirectory` (the user profile's "LANTERN"/"InstallPath"),
// else in `currentDirectory`. Shows the two information boxes as it goes.
void UpgradeReportLibrary(const std::string& installDirectory, const std::string& currentDirectory);

// Whether a plug-in file may be loaded by the rule above; `problem` (may be null) says why not.
bool TrustedPluginFile(const std::string& path, std::string* problem);

// Loads the plug-in (installation folder first, where the upgrade puts it, then the application
// directory) and calls its InitLibrary. False (and the status "Warning: Could not find reporting
// library!") when there is none; a file refused by the rule is named in a warning box.
[[nodiscard]] bool LoadReportLibrary(win::HWND mainWindow, const std::string& appDirectory,
                                     const std::string& configPath, const std::string& installDirectory = "");
void FreeReportLibrary();

// Calls RunReport(owner, name); false when there is no library or no such entry point.
[[nodiscard]] bool CallRunReport(win::HWND owner, const std::string& name);

}  // namespace varo
