// The DUMP and LOAD commands. The dump and load operations belong to the data tools; this build
// does not have them yet, so the commands say so instead of pretending to run.
#include "app/dump_load_commands.h"

#include "win/win.h"

namespace varo {

bool DumpCommand(win::HWND owner, const std::string&) {
  win::MessageBoxA(owner, "Dumping tables is not available in this build of VARO.", "Dump",
                   win::MB_OK | win::MB_ICONEXCLAMATION);
  return true;
}

bool LoadCommand(win::HWND owner, const std::string&) {
  win::MessageBoxA(owner, "Loading tables is not available in this build of VARO.", "Load",
                   win::MB_OK | win::MB_ICONEXCLAMATION);
  return true;
}

}  // namespace varo
