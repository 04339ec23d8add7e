// Test support: compiles a YAML model source into a model file and loads it, the way the program
// would read a model written with the model tool.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "expr/model_expressions.h"
#include "model/model_writer.h"
#include "model/model_source.h"
#include "support/temp_dir.h"

namespace varo::test {

// Writes `yaml` as a model file in `dir` and returns its path ("" on a source error).
inline std::string BuildModelFile(const TempDir& dir, const std::string& yaml, const std::string& name = "model.dmd") {
  DataModel source;
  std::string magic, error;
  if (!ParseModelSource(yaml, source, magic, error)) {
    ADD_FAILURE() << "model source: " << error;
    return {};
  }
  const std::string path = dir.File(name);
  if (!WriteModelFile(source, magic, path, error)) {
    ADD_FAILURE() << "model file: " << error;
    return {};
  }
  return path;
}

// Builds and loads; resolution failures end in FatalError as at start-up.
inline bool LoadYamlModel(const TempDir& dir, const std::string& yaml, DataModel& model) {
  const std::string path = BuildModelFile(dir, yaml);
  return !path.empty() && LoadModel(model, path.c_str());
}

}  // namespace varo::test
