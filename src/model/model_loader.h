// Loading the model file into a DataModel.
#pragma once

#include "model/model.h"

namespace varo {

// Reads the model file `fileName` into `model` and resolves its names.
// Returns false, with nothing filled, when the file cannot be opened or does not start with one of
// the four magics (the caller reports "Unable to load DMD file"). Any error inside the file ends the
// program through FatalError with "Invalid DMD file format!"; resolution errors end it with their
// own messages.
bool LoadModel(DataModel& model, const char* fileName);

}  // namespace varo
