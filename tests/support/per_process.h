// Test support: table names of this process. Database tests of several test programs may run at
// once against one PostgreSQL database; a model's "{P}" becomes "_<process id>" so that each
// process has tables of its own.
#pragma once

#include <unistd.h>

#include <string>

namespace varo::test {

inline std::string PerProcess(std::string text) {
  const std::string suffix = "_" + std::to_string(getpid());
  for (size_t at; (at = text.find("{P}")) != std::string::npos;) text.replace(at, 3, suffix);
  return text;
}

}  // namespace varo::test
