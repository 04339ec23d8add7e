// Loading a model for use: the model layer reads the file and resolves its names, the expression
// language compiles the model's expressions during that resolution. Programs, tests and tools call
// these two functions rather than the model layer's forms that take the compiler.
#pragma once

#include "model/model.h"
#include "model/model_resolve.h"

namespace varo {

// The compiler of the model's expressions (parse status messages as the expression language gives
// them; dependencies of defaults registered).
ModelExpressionCompiler& ModelExpressions();

// Reads the model file into `model`, resolves its names and compiles its expressions. False, with
// nothing filled, when the file cannot be opened or is not a model file; errors inside the file and
// resolution failures end the program through FatalError.
[[nodiscard]] bool LoadModel(DataModel& model, const char* fileName);

// Resolves a model built in memory (names and expressions), as the loader does after the last tag.
void ResolveModel(DataModel& model);

}  // namespace varo
