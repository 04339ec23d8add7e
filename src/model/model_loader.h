// Loading the model file into a DataModel.
#pragma once

#include "model/model.h"
#include "model/model_resolve.h"

namespace varo {

// Reads the model file `fileName` into `model` and resolves its names, compiling its expressions
// with `expressions`. Programs call LoadModel(model, fileName) of expr/model_expressions.h.
// Returns false, with nothing filled, when the file cannot be opened or does not start with one of
// the four magics (the caller reports "Unable to load DMD file"). Any error inside the file ends the
// program through FatalError with "Invalid DMD file format!"; resolution errors end it with their
// own messages.
[[nodiscard]] bool LoadModel(DataModel& model, const char* fileName, ModelExpressionCompiler& expressions);

}  // namespace varo
