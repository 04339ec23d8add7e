// Node lifetime and the compact tree description.
#include "expr/node.h"

#include <cstdio>

#include "expr/symbols.h"
#include "model/model.h"

namespace varo {

// Each loop step moves a node's `next` into `chain`, so the node being dropped already has an
// empty `next` when it is destroyed. A chain of n arguments or values costs n loop steps, not n
// nested destructor calls. `left` and `right` are still freed by ordinary recursion.
TExprNode::~TExprNode() {
  // Unlink the chain first so that a long list is freed in a loop.
  std::unique_ptr<TExprNode> chain = std::move(next);
  while (chain) chain = std::move(chain->next);
}

// Arguments start at `right` and follow `next`, so index 0 is `right` itself. For a three-argument
// call, index 3 walks past the last argument and gives nullptr. A negative index skips the loop
// and gives the first argument.
TExprNode* TExprNode::Argument(int index) const {
  TExprNode* arg = right.get();
  for (int i = 0; arg && i < index; ++i) arg = arg->next.get();
  return arg;
}

std::string DescribeTree(const TExprNode* n) {
  if (!n) return "<none>";
  switch (n->kind) {
    case NodeKind::TextLiteral: return "'" + n->text + "'";
    case NodeKind::IntegerLiteral: return std::to_string(n->integer);
    case NodeKind::RealLiteral: {
      char buffer[64];
      // For example, 1.5 prints "1.5r" and 1.0 prints "1r", which keeps a real apart from the
      // integer 1.
      std::snprintf(buffer, sizeof buffer, "%gr", n->real);
      return buffer;
    }
    case NodeKind::Identifier: return n->text;
    // A reference with no resolved attribute shows its stored index instead, for example "#3".
    case NodeKind::AttributeRef: return n->attribute ? n->attribute->name : "#" + std::to_string(n->integer);
    case NodeKind::RelationshipRef: return n->relationship ? n->relationship->name : "#" + std::to_string(n->integer);
    case NodeKind::Unary: return std::string("(") + SymbolAt(n->op).name + " " + DescribeTree(n->left.get()) + ")";
    case NodeKind::Binary:
      // The path operator prints infix with no parentheses, for example "Lines:Amount"; every
      // other binary prints in prefix form.
      if (n->op == op::kPath) return DescribeTree(n->left.get()) + ":" + DescribeTree(n->right.get());
      return std::string("(") + SymbolAt(n->op).name + " " + DescribeTree(n->left.get()) + " " +
             DescribeTree(n->right.get()) + ")";
    case NodeKind::ValueList: {
      // The tested operand comes first, then the values chained from `right`, for example "(IN x
      // [1 2])".
      std::string s = std::string("(") + SymbolAt(n->op).name + " " + DescribeTree(n->left.get()) + " [";
      for (const TExprNode* v = n->right.get(); v; v = v->next.get()) {
        s += DescribeTree(v);
        if (v->next) s += " ";
      }
      return s + "])";
    }
    case NodeKind::FunctionCall: {
      std::string s = std::string("(") + SymbolAt(n->op).name;
      for (const TExprNode* a = n->right.get(); a; a = a->next.get()) s += " " + DescribeTree(a);
      return s + ")";
    }
  }
  // Reached only for a kind value outside the listed enumerators.
  return "?";
}

}  // namespace varo
