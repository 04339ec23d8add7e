// Dependency marks of compiled default expressions.
//
// An expression that reads an attribute marks it as a recalculation trigger. A path or an aggregate
// over relationship R of entity E, whose reverse V leads back to E, tells V's foreign entity (the
// entity holding the other end) that E depends on it: as a recalculation relationship when the
// expression computes a calculated attribute, and as a dependent entity otherwise.
#include "expr/expression.h"
#include "expr/symbols.h"
#include "model/model.h"

namespace varo {
namespace {

bool ToMany(const Relationship& r) { return r.showOnForeignSide; }

// The reverse V of R qualifies when it leads from E (its primary entity) and is not a to-many
// relationship of E onto itself.
Relationship* QualifyingReverse(const Relationship& r, const Entity& e) {
  Relationship* v = r.reverse;
  if (!v || v->primaryEntity != &e || !v->foreignEntity) return nullptr;
  if (v->foreignEntity == &e && ToMany(*v)) return nullptr;
  return v;
}

void Mark(const TExprNode* n, Entity& e, bool recalculate) {
  if (!n) return;
  switch (n->kind) {
    case NodeKind::AttributeRef: const_cast<Attribute*>(n->attribute)->recalcTrigger = true; return;
    case NodeKind::Binary:
      if (n->op == op::kPath) {
        const Relationship* r = n->left->relationship;
        if (!r) return;
        if (r->foreignEntity == &e) {
          for (auto it = e.attributes.rbegin(); it != e.attributes.rend(); ++it) {
            if (it->foreignRelationship == r) {
              it->recalcTrigger = true;
              break;
            }
          }
        }
        if (Relationship* v = QualifyingReverse(*r, e)) {
          if (recalculate) v->foreignEntity->AddRecalcRelationship(v);
          v->foreignEntity->AddDependentEntity(&e);
        }
        return;  // the right side of a path belongs to another entity
      }
      Mark(n->left.get(), e, recalculate);
      Mark(n->right.get(), e, recalculate);
      return;
    case NodeKind::Unary: Mark(n->left.get(), e, recalculate); return;
    case NodeKind::ValueList:
      Mark(n->left.get(), e, recalculate);
      for (const TExprNode* v = n->right.get(); v; v = v->next.get()) Mark(v, e, recalculate);
      return;
    case NodeKind::FunctionCall:
      if (IsRelationshipAggregate(n->op)) {
        const Relationship* r = n->right ? n->right->left->relationship : nullptr;
        if (!r) return;
        if (Relationship* v = QualifyingReverse(*r, e)) {
          if (recalculate) {
            v->foreignEntity->AddRecalcRelationship(v);
          } else {
            v->foreignEntity->AddDependentEntity(&e);
          }
        }
        return;
      }
      for (const TExprNode* a = n->right.get(); a; a = a->next.get()) Mark(a, e, recalculate);
      return;
    default: return;
  }
}

}  // namespace

void TExpression::MarkDependencies(bool recalculate) {
  if (entity && root) Mark(root.get(), *entity, recalculate);
}

}  // namespace varo
