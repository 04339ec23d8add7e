// The one set-up of the file dialog for the program's dialogs (see file_choice.h).
#include "forms/dialogs/file_choice.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace varo {

std::optional<std::string> AskFileName(win::HWND owner, const FileQuestion& q) {
  // The dialog writes the chosen path back into this zeroed buffer. The strncpy copies at most
  // 4095 characters of `initial`, so the last byte stays NUL even when `initial` is longer.
  std::vector<char> file(4096, '\0');
  std::strncpy(file.data(), q.initial.c_str(), file.size() - 1);
  win::OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = q.filter;
  // Index 1 selects the first filter pair; without a filter the index is 0.
  ofn.nFilterIndex = q.filter ? 1 : 0;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<win::DWORD>(file.size());
  ofn.lpstrInitialDir = q.folder.empty() ? nullptr : q.folder.c_str();
  ofn.lpstrTitle = q.title;
  ofn.lpstrDefExt = q.defaultExtension;
  ofn.Flags = q.flags;
  if (q.save ? win::GetSaveFileNameA(&ofn) : win::GetOpenFileNameA(&ofn)) return std::string(file.data());
  // A cancel leaves the extended error at 0, so only a real failure of the dialog shows the box.
  if (const win::DWORD error = win::CommDlgExtendedError()) {
    char text[64];
    std::snprintf(text, sizeof text, "Error %ld returned", static_cast<long>(error));
    win::MessageBoxA(owner, text, "WARNING", win::MB_OK | win::MB_ICONSTOP);
  }
  return std::nullopt;
}

}  // namespace varo
