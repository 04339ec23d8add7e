// TExpression: an expression of the language compiled against one entity.
//
// Compile cuts the text into tokens, parses them into a tree with the language's precedences and
// binds every name to an attribute or relationship of the entity. Failures leave the code and
// message in FieldExpressionError() and no tree.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "expr/node.h"

namespace varo {

struct DataModel;
struct Entity;

struct TExpression {
  Entity* entity = nullptr;
  std::unique_ptr<TExprNode> root;

  // Compiles `source` for the entity named `entityName` of `model` (the global model by default).
  // Returns true when a tree was built and bound.
  [[nodiscard]] bool Compile(std::string_view entityName, std::string_view source);
  [[nodiscard]] bool Compile(DataModel& model, std::string_view entityName, std::string_view source);
  // Compiles `source` for an entity already at hand.
  [[nodiscard]] bool Compile(Entity& entity, std::string_view source);

  // Registers the expression's reads with the model (see dependencies.cpp).
  void MarkDependencies(bool recalculate);
};

// Parser and binder, used by Compile; exposed for tests.
std::unique_ptr<TExprNode> ParseExpressionText(std::string_view source);  // errors as Compile
[[nodiscard]] bool BindTree(TExprNode& root, Entity& entity);

}  // namespace varo
