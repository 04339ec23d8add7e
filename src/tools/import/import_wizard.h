// The import wizard: six pages that make or load a template, choose the input file and the
// destination, the separator and options, map the file's columns to attributes and give fixed
// values to the rest; Finish saves the template and opens the progress window ("ImportWizard"),
// which runs the import while the interface stays alive.
#pragma once

#include <string>

#include "tools/import/import_template.h"
#include "win/types.h"

namespace varo {

struct Entity;

// Runs the wizard modally for `owner` with `entity` as the default destination (may be null). On
// Finish the template is saved and the progress window opens; the call returns at once then.
void OpenImportWizard(win::HWND owner, const Entity* entity);

// The folder the wizard keeps its templates in and takes relative input files from: the
// application folder, which the application makes the current directory at start-up (empty: the
// current directory). Tests point it elsewhere.
void SetImportFolder(const std::string& folder);
const std::string& ImportFolder();

// The template the wizard works on (it lives until the next wizard run resets it).
ImportTemplate& CurrentImportTemplate();

// Opens the progress window and starts processing `t` (the wizard's Finish does this). Returns the
// window.
win::HWND OpenImportProgress(win::HWND owner, const ImportTemplate& t);

}  // namespace varo
