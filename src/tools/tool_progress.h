// The progress a data tool's dialog shows while it works: a status line and a progress bar among
// its controls, each repainted as soon as it changes, and the messages that wait meanwhile, handled
// as the main loop would handle them so that the application stays usable during a long run.
#pragma once

#include <string>

#include "win/types.h"

namespace varo {

// Puts `text` into the dialog's status control `id` and repaints it.
void ShowToolStatus(win::HWND dialog, int id, const std::string& text);

// Moves the dialog's progress bar `id` to `percent` and repaints it.
void ShowToolProgress(win::HWND dialog, int id, int percent);

}  // namespace varo
