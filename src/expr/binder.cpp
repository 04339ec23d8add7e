// The binder: resolves the names of a parsed tree against an entity's attributes and relationships.
//
// A relationship counts as to-many when its showOnForeignSide flag is set, as to-one otherwise.
// The first failure raises its code into FieldExpressionError and stops the binding.
#include "expr/expr_error.h"
#include "expr/expression.h"
#include "expr/symbols.h"
#include "model/model.h"

namespace varo {
namespace {

bool ToMany(const Relationship& r) { return r.showOnForeignSide; }

bool Fail(int code, std::string_view argument) {
  FieldExpressionError().Set(code, argument);
  return false;
}

void MakeAttributeRef(TExprNode& n, Entity& entity, Attribute& a) {
  n.kind = NodeKind::AttributeRef;
  n.integer = entity.AttributeIndex(&a);
  n.attribute = &a;
  n.text.clear();
}

void MakeRelationshipRef(TExprNode& n, Entity& entity, Relationship& r) {
  n.kind = NodeKind::RelationshipRef;
  n.integer = entity.RelationshipIndex(&r);
  n.relationship = &r;
  n.text.clear();
}

bool Bind(TExprNode& n, Entity& e);

bool BindIdentifier(TExprNode& n, Entity& e) {
  Attribute* a = FindAttribute(e, n.text);
  if (!a) return Fail(exprerr::kUndefinedAttribute, n.text);
  MakeAttributeRef(n, e, *a);
  return true;
}

// «R:rest»: R a to-one relationship of e; the rest is bound against R's entity.
bool BindPath(TExprNode& n, Entity& e) {
  TExprNode& left = *n.left;
  TExprNode& right = *n.right;
  const bool rightOk = right.kind == NodeKind::Identifier || (right.kind == NodeKind::Binary && right.op == op::kPath);
  if (left.kind != NodeKind::Identifier || !rightOk) return Fail(exprerr::kBadRelationshipExpression, "");
  Relationship* r = FindRelationship(e, left.text);
  if (!r || ToMany(*r) || !r->withEntity) return Fail(exprerr::kNotToOne, left.text);
  MakeRelationshipRef(left, e, *r);
  if (right.kind == NodeKind::Identifier) return BindIdentifier(right, *r->withEntity);
  return BindPath(right, *r->withEntity);
}

// F(R:A) over a to-many relationship R of e; A an attribute of R's entity.
bool BindAggregate(TExprNode& call, Entity& e) {
  TExprNode* path = call.right.get();
  if (!path || path->kind != NodeKind::Binary || path->op != op::kPath || path->left->kind != NodeKind::Identifier ||
      path->right->kind != NodeKind::Identifier) {
    return Fail(exprerr::kBadRelationshipExpression, "");
  }
  Relationship* r = FindRelationship(e, path->left->text);
  if (!r) return Fail(exprerr::kUndefinedRelationship, path->left->text);
  if (!ToMany(*r) || !r->withEntity) return Fail(exprerr::kNotToMany, path->left->text);
  MakeRelationshipRef(*path->left, e, *r);
  if (!BindIdentifier(*path->right, *r->withEntity)) return false;
  for (TExprNode* arg = path->next.get(); arg; arg = arg->next.get()) {
    if (!Bind(*arg, e)) return false;
  }
  return true;
}

bool Bind(TExprNode& n, Entity& e) {
  switch (n.kind) {
    case NodeKind::Identifier: return BindIdentifier(n, e);
    case NodeKind::Unary: return Bind(*n.left, e);
    case NodeKind::Binary:
      if (n.op == op::kPath) return BindPath(n, e);
      return Bind(*n.left, e) && Bind(*n.right, e);
    case NodeKind::ValueList:
      if (!Bind(*n.left, e)) return false;
      for (TExprNode* v = n.right.get(); v; v = v->next.get()) {
        if (!Bind(*v, e)) return false;
      }
      return true;
    case NodeKind::FunctionCall:
      if (n.op == op::kConvert) return !n.right || Bind(*n.right, e);  // the type name stays a name
      if (IsRelationshipAggregate(n.op)) return BindAggregate(n, e);
      for (TExprNode* a = n.right.get(); a; a = a->next.get()) {
        if (!Bind(*a, e)) return false;
      }
      return true;
    default: return true;
  }
}

}  // namespace

bool BindTree(TExprNode& root, Entity& entity) { return Bind(root, entity); }

}  // namespace varo
