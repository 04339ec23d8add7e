// The UI state as the page reads it: a snapshot of the layer encoded as JSON, one object per
// top-level window (so that a change sends only the windows that changed) plus the few fields of
// the whole interface (focus, active window, cursor, popup menu, beeps). Rectangles are pixels:
// the layer has already mapped dialog units with the dialog font's base units.
#pragma once

#include <nlohmann/json.hpp>

#include "win/snapshot.h"

namespace web {

nlohmann::json WindowJson(const win::WindowSnapshot& window);
// Everything but the windows.
nlohmann::json InterfaceJson(const win::UiSnapshot& snapshot);

}  // namespace web
