// The model tool's schema commands: the creation script of a model, the alteration script between
// two models, and the drift between a model and a live database.
#pragma once

#include <iosfwd>

#include "model/schema_sql.h"
#include "modeltool/model_commands.h"

namespace varo {

// sql FILE.dmd [--dialect sqlite|postgres] [-o FILE]
[[nodiscard]] int ModelSqlCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
// migrate OLD.dmd NEW.dmd [--dialect sqlite|postgres] [-o FILE] [--allow-data-loss] [--connect STRING]
[[nodiscard]] int ModelMigrateCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
// diff FILE.dmd --connect STRING
[[nodiscard]] int ModelDiffCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);

}  // namespace varo
