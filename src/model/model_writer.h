// Writing a DataModel as a model file: the exact inverse of the loader.
#pragma once

#include <string>
#include <string_view>

#include "model/model.h"

namespace varo {

// The bytes of the model file for `model` with the given magic (one of the four). Only fields that
// differ from their defaults are written; counts are announced before their blocks. Returns false
// with `error` set when a value cannot be represented (a number outside i16, a text longer than
// 8191 bytes, an unknown magic).
[[nodiscard]] bool SerializeModel(const DataModel& model, std::string_view magic, std::string& bytes,
                                  std::string& error);

// SerializeModel into a file.
[[nodiscard]] bool WriteModelFile(const DataModel& model, std::string_view magic, const std::string& path,
                                  std::string& error);

}  // namespace varo
