// Asking the person for a file name: the file dialog set up once for the program's own dialogs
// (script runner, output, import, a form's file field, print to file), with the "Error N returned"
// box when the dialog itself fails. The name comes back as chosen: file names are case-sensitive
// here, so nothing changes its letter case.
#pragma once

#include <optional>
#include <string>

#include "win/win.h"

namespace varo {

struct FileQuestion {
  bool save = false;                       // a name to write (GetSaveFileName) rather than one to read
  const char* title = nullptr;             // null: "Open" / "Save As"
  const char* filter = nullptr;            // "Name|*.a;*.b|All Files(*.*)|*.*||" or the NUL-separated form
  std::string initial;                     // the name (or folder) shown first
  std::string folder;                      // the folder shown first when `initial` names none
  const char* defaultExtension = nullptr;  // added to a name typed without one
  win::DWORD flags = win::OFN_HIDEREADONLY | win::OFN_PATHMUSTEXIST;
};

// The chosen path; nothing when the person cancelled, or when the dialog failed (said in a
// "WARNING" box owned by `owner`).
std::optional<std::string> AskFileName(win::HWND owner, const FileQuestion& question);

}  // namespace varo
