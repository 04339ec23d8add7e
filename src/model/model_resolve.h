// Name resolution of a loaded model: references between objects, derived fields, and the
// compilation of the model's expressions.
#pragma once

#include "model/model.h"

namespace varo {

// Resolves `model` in three passes over its entities (types and pages; relationships and foreign
// keys; attributes' derived flags, shadows and expressions). Every failure ends the program through
// FatalError with its message and the name it could not resolve.
void ResolveModel(DataModel& model);

}  // namespace varo
