// Compiling the model's expressions during name resolution.
#include "expr/model_expressions.h"

#include "expr/expr_error.h"
#include "expr/expression.h"
#include "model/model_loader.h"

namespace varo {
namespace {

// Passes the model loader's compile requests on to TExpression. It holds no state, so the one
// static instance serves every model.
class ExpressionLanguageCompiler final : public ModelExpressionCompiler {
 public:
  // The expression is built apart and moved into `out` only after it compiles. On failure `out` is
  // left as it was, and `error` takes the text of the field-expression error the compile raised.
  bool Compile(DataModel& model, Entity& entity, const std::string& text, std::shared_ptr<TExpression>& out,
               std::string& error) override {
    auto expression = std::make_shared<TExpression>();
    if (!expression->Compile(model, entity.name, text)) {
      error = FieldExpressionError().text();
      return false;
    }
    out = std::move(expression);
    return true;
  }

  void MarkDependencies(TExpression& expression, bool calculation) override {
    expression.MarkDependencies(calculation);
  }
};

}  // namespace

// Returns the same compiler object on every call.
ModelExpressionCompiler& ModelExpressions() {
  static ExpressionLanguageCompiler compiler;
  return compiler;
}

// Both helpers pass the shared compiler to the model layer's forms.
bool LoadModel(DataModel& model, const char* fileName) { return LoadModel(model, fileName, ModelExpressions()); }

void ResolveModel(DataModel& model) { ResolveModel(model, ModelExpressions()); }

}  // namespace varo
