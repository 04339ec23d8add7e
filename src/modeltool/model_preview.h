// varo-model preview: opens the generated edit forms of a model file for viewing.
#pragma once

#include <iosfwd>

#include "modeltool/model_commands.h"

namespace varo {

// preview FILE.dmd [ENTITY] [--text]
[[nodiscard]] int ModelPreviewCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);

}  // namespace varo
