// The warnings of "varo-model check": things a model may say that the file format accepts but
// that make its forms lose or misread data.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"

namespace varo {

// Each warning names the entity and attribute ("Customers.Name: ..."), in model order. The model
// must be resolved (code lists and SQL types known).
std::vector<std::string> ModelWarnings(const DataModel& model);

}  // namespace varo
