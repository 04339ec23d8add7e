// Test support: loads a YAML model source as the program's global model for one test fixture.
#pragma once

#include <gtest/gtest.h>

#include "model/model.h"
#include "support/model_yaml.h"

namespace varo::test {

inline void LoadGlobalModel(const TempDir& dir, const std::string& yaml) {
  ResetModel(GlobalModel());
  ASSERT_TRUE(LoadYamlModel(dir, yaml, GlobalModel()));
}

}  // namespace varo::test
