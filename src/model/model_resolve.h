// Name resolution of a loaded model: references between objects, derived fields, and the
// compilation of the model's expressions through the expression language.
#pragma once

#include <memory>
#include <string>

#include "model/model.h"

namespace varo {

// The expression language as name resolution needs it. Resolution compiles each expression of the
// model at its own point of the passes (so that the first failure reported is the one the passes
// meet first); the model knows only this interface, the expression language implements it
// (expr/model_expressions.h, which is also what programs call to load a model).
class ModelExpressionCompiler {
 public:
  virtual ~ModelExpressionCompiler() = default;
  // Compiles `text` in the context of `entity`; on failure false, with the language's message in
  // `error` and `out` untouched.
  virtual bool Compile(DataModel& model, Entity& entity, const std::string& text, std::shared_ptr<TExpression>& out,
                       std::string& error) = 0;
  // Registers the dependencies of an attribute's default (a calculation when `calculation`).
  virtual void MarkDependencies(TExpression& expression, bool calculation) = 0;
};

// Resolves `model` in three passes over its entities (types and pages; relationships and foreign
// keys; attributes' derived flags, shadows and expressions). Every failure ends the program through
// FatalError with its message and the name it could not resolve.
void ResolveModel(DataModel& model, ModelExpressionCompiler& expressions);

}  // namespace varo
