// Fuzz target: compiling (and evaluating) arbitrary expression texts against the example model.
// Any text must compile or fail with a message; a compiled one must evaluate or fail, without a
// crash, a leak or a read past the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/ui_hooks.h"
#include "expr/evaluator.h"
#include "expr/expression.h"
#include "model/model.h"
#include "expr/model_expressions.h"
#include "records/record.h"
#include "values/scratch_string.h"

namespace {
struct FatalExit {};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool loaded = [] {
    varo::Hooks().messageBox = [](std::string_view, std::string_view, unsigned) { return 1; };
    varo::Hooks().exitProcess = [](int) { throw FatalExit{}; };
    return varo::LoadModel(varo::GlobalModel(), VARO_SOURCE_DIR "/fuzz/corpus/model_loader_fuzz/orders.dmd");
  }();
  if (!loaded) std::abort();
  // The text is given without a terminator, so a read past its end is caught.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  varo::Entity& entity = varo::GlobalModel().entities[size % varo::GlobalModel().entities.size()];
  varo::TExpression expression;
  if (expression.Compile(entity, text)) {
    // Evaluate only what cannot reach the outside world (no database here, no programs started).
    const std::string s(text);
    if (s.find("EXECUTE") == std::string::npos && s.find("execute") == std::string::npos &&
        s.find("QUERY") == std::string::npos) {
      varo::TDBRecord record(entity);
      std::string out;
      (void)varo::EvaluateToText(expression, record, out, 12, 8192, 0);  // failing is fine here
    }
  }
  if (varo::TempStringPool::InUse() > 1) std::abort();  // only the kept evaluation result
  return 0;
}
