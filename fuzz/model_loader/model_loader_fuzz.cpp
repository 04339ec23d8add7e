// Fuzz target: the model file loader. Any input must end in a loaded model, a refusal, or one of the
// loader's and resolver's fatal messages, never in a crash or a read outside a buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/ui_hooks.h"
#include "expr/model_expressions.h"
#include "values/buffered_file.h"
#include "values/scratch_string.h"

namespace {

struct FatalExit {};

// The loader reads a file; a memory-backed folder keeps each run cheap where there is one.
std::string ScratchPath() {
  static std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/varo-fuzz-model-" +
                            std::to_string(::getpid()) + ".dmd";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = [] {
    varo::Hooks().messageBox = [](std::string_view, std::string_view, unsigned) { return 1; };
    varo::Hooks().exitProcess = [](int) { throw FatalExit{}; };
    return true;
  }();
  (void)installed;
  FILE* f = std::fopen(ScratchPath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  varo::DataModel model;
  try {
    (void)varo::LoadModel(model, ScratchPath().c_str());  // any outcome; only crashes and leaks count
  } catch (const FatalExit&) {}
  if (varo::TempStringPool::InUse() != 0 || varo::BufferedFile::OpenCount() != 0) std::abort();
  return 0;
}
