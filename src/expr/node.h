// The compiled form of an expression: a tree of TExprNode.
//
// Children are owned. A node's "left operand" (what the parser's rotations walk through) is the
// operand of a Unary, the left side of a Binary and the tested operand of a ValueList; other kinds
// have none. Argument and value lists are chained through `next`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace varo {

struct Attribute;
struct Relationship;

enum class NodeKind : uint8_t {
  TextLiteral = 0,
  IntegerLiteral = 1,
  RealLiteral = 2,
  Identifier = 3,
  Unary = 4,
  Binary = 5,
  ValueList = 6,
  FunctionCall = 7,
  AttributeRef = 8,
  RelationshipRef = 9,
};

struct TExprNode {
  int op = 0;          // index into the symbol table; 0 for literals and names
  int precedence = 9;  // parse level; 9 for operands, calls and parenthesised expressions
  NodeKind kind = NodeKind::TextLiteral;
  std::unique_ptr<TExprNode> next;  // following argument or list value

  std::string text;                            // TextLiteral, Identifier
  int32_t integer = 0;                         // IntegerLiteral; FunctionCall: argument count; *Ref: index
  double real = 0;                             // RealLiteral
  std::unique_ptr<TExprNode> left;             // Unary operand, Binary left, ValueList tested operand
  std::unique_ptr<TExprNode> right;            // Binary right, ValueList first value, FunctionCall first argument
  const Attribute* attribute = nullptr;        // AttributeRef
  const Relationship* relationship = nullptr;  // RelationshipRef

  // Deep chains (long argument lists) are freed iteratively, never by deep recursion of `next`.
  ~TExprNode();

  bool HasLeftOperand() const {
    return (kind == NodeKind::Unary || kind == NodeKind::Binary || kind == NodeKind::ValueList) && left != nullptr;
  }
  TExprNode* Argument(int index) const;  // FunctionCall: the index-th argument, or nullptr
};

// A compact, readable form of a tree for tests and tools, e.g. "(+ a (* b 2))", "(IN x [1 2])",
// "(SUM Lines:Amount)", "'text'", "1.5r".
std::string DescribeTree(const TExprNode* node);

}  // namespace varo
