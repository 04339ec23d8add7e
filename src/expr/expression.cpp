// Compiling an expression text for an entity.
#include "expr/expression.h"

#include "expr/expr_error.h"
#include "model/model.h"

namespace varo {

bool TExpression::Compile(std::string_view entityName, std::string_view source) {
  return Compile(GlobalModel(), entityName, source);
}

bool TExpression::Compile(DataModel& model, std::string_view entityName, std::string_view source) {
  // The error is cleared and the old tree dropped before the lookup, so after a failure the code
  // comes only from this attempt and root is null.
  FieldExpressionError().Clear();
  root.reset();
  entity = FindEntity(model, entityName);
  if (!entity) {
    FieldExpressionError().Set(exprerr::kUndefinedEntity, entityName);
    return false;
  }
  return Compile(*entity, source);
}

bool TExpression::Compile(Entity& target, std::string_view source) {
  FieldExpressionError().Clear();
  root.reset();
  entity = &target;
  std::unique_ptr<TExprNode> tree = ParseExpressionText(source);
  // The parser may return a tree and still have set an error, so both are checked. The tree is
  // moved into root only after binding succeeds, so root stays null on any failure.
  if (!tree || FieldExpressionError().code() != 0) return false;
  if (!BindTree(*tree, *entity)) return false;
  root = std::move(tree);
  return true;
}

}  // namespace varo
