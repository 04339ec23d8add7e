// Scanner and precedence parser of the expression language.
//
// The parser reads an operand and then the operators that follow it. A binary operator parses its
// whole right side first and then rotates: it walks down the right side's left operands while they
// bind looser (or equally loose and group to the left) and takes the place of the node where the
// walk stops. Prefix operators take the leftmost operand of what follows them. This yields, from
// loosest to tightest: OR; AND; comparisons, LIKE, IN, IS NULL, BETWEEN; ||; + -; * / \ DIV MOD;
// prefix + - NOT; the path operator and operands.
//
// Contents: scanner · operands · operators · lists · entry point.
#include <cctype>
#include <cstdlib>

#include "expr/expr_error.h"
#include "expr/expression.h"
#include "expr/symbols.h"
#include "model/model.h"

namespace varo {
namespace {

// Nesting deeper than this is refused: it cannot come from a real model and would exhaust the stack.
constexpr int kMaxDepth = 1000;

using NodePtr = std::unique_ptr<TExprNode>;

NodePtr MakeNode(NodeKind kind, int op, int precedence) {
  auto n = std::make_unique<TExprNode>();
  n->kind = kind;
  n->op = op;
  n->precedence = precedence;
  return n;
}

bool Is(const std::string& token, const char* word) { return NamesEqual(token, word); }

class Parser {
 public:
  explicit Parser(std::string_view source) : src_(source) {}

  NodePtr ParseAll() {
    NodePtr root = Expression();
    if (!Failed() && root && !token_.empty()) Raise(exprerr::kExtraSymbols, token_);
    if (!Failed() && !root) {
      // Nothing was parsed and nothing said why: name the token that stopped the parse.
      if (!token_.empty()) {
        Raise(exprerr::kMisplacedSymbol, token_);
      } else {
        Raise(exprerr::kUnfinished, "");
      }
    }
    if (Failed()) return nullptr;
    return root;
  }

 private:
  // ------------------------------------------------------------------ scanner

  bool Failed() const { return FieldExpressionError().code() != 0; }
  void Raise(int code, std::string_view argument) {
    if (!Failed()) FieldExpressionError().Set(code, argument);
  }

  // Reads the next token into token_; false (error 200 raised) on an invalid character.
  bool Next() {
    token_.clear();
    while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t')) ++pos_;
    if (pos_ >= src_.size()) return true;
    const char c = src_[pos_];
    auto peek = [&](size_t k) { return pos_ + k < src_.size() ? src_[pos_ + k] : '\0'; };
    if (c == '!' || c == '^') {
      if (peek(1) == '=') {
        token_ = "<>";
        pos_ += 2;
        return true;
      }
      Raise(exprerr::kInvalidSymbol, std::string(1, c));
      return false;
    }
    if (std::string_view("()*+,-/:=\\").find(c) != std::string_view::npos) {
      token_ = std::string(1, c);
      ++pos_;
      return true;
    }
    if (c == '<') {
      token_ = (peek(1) == '>' || peek(1) == '=') ? std::string{c, peek(1)} : "<";
      pos_ += token_.size();
      return true;
    }
    if (c == '>') {
      token_ = peek(1) == '=' ? ">=" : ">";
      pos_ += token_.size();
      return true;
    }
    if (c == '|') {
      if (peek(1) == '|') {
        token_ = "||";
        pos_ += 2;
        return true;
      }
      Raise(exprerr::kInvalidSymbol, "|");
      return false;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      while (pos_ < src_.size() && (std::isdigit(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '.')) {
        token_ += src_[pos_++];
      }
      return true;
    }
    if (c == '\'' || c == '"') {
      // Text constants keep a leading single quote whatever their delimiter; a doubled delimiter
      // stands for one; a missing closing delimiter simply ends the text.
      token_ = "'";
      ++pos_;
      while (pos_ < src_.size()) {
        if (src_[pos_] == c) {
          if (peek(1) == c) {
            token_ += c;
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        token_ += src_[pos_++];
      }
      return true;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      while (pos_ < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '_')) {
        token_ += src_[pos_++];
      }
      return true;
    }
    Raise(exprerr::kInvalidSymbol, std::string(1, c));
    return false;
  }

  // ------------------------------------------------------------------ operands

  // An expression: one operand and the operators that follow it. Nothing when there is no operand.
  NodePtr Expression() {
    if (++depth_ > kMaxDepth) {
      Raise(exprerr::kMisplacedSymbol, token_);
      --depth_;
      return nullptr;
    }
    NodePtr n = Operand();
    --depth_;
    return n;
  }

  NodePtr Operand() {
    if (!Next() || token_.empty() || token_ == ")") return nullptr;
    if (token_ == "(") {
      NodePtr inner = Expression();
      if (Failed()) return nullptr;
      if (!inner) {
        Raise(exprerr::kUnfinished, "");
        return nullptr;
      }
      if (token_ != ")") {
        Raise(exprerr::kMisplacedSymbol, token_);
        return nullptr;
      }
      inner->precedence = 9;
      return Operators(std::move(inner));
    }
    if (token_ == "+" || token_ == "-" || Is(token_, "NOT")) {
      const int code = token_ == "+" ? op::kPlus : token_ == "-" ? op::kMinus : op::kNot;
      NodePtr prefix = MakeNode(NodeKind::Unary, code, 8);
      NodePtr rest = Expression();
      if (Failed()) return nullptr;
      if (!rest) {
        Raise(exprerr::kUnfinished, "");
        return nullptr;
      }
      // The prefix operator takes the leftmost operand of what follows.
      NodePtr* slot = &rest;
      while ((*slot)->kind == NodeKind::Binary && (*slot)->precedence < 9) slot = &(*slot)->left;
      prefix->left = std::move(*slot);
      *slot = std::move(prefix);
      return rest;
    }
    const unsigned char first = static_cast<unsigned char>(token_[0]);
    if (!(std::isalnum(first) || first == '_' || first == '\'')) {
      Raise(exprerr::kMisplacedSymbol, token_);
      return nullptr;
    }
    NodePtr n;
    if (first == '\'') {
      n = MakeNode(NodeKind::TextLiteral, 0, 9);
      n->text = token_.substr(1);
    } else if (std::isdigit(first)) {
      if (token_.find('.') != std::string::npos) {
        n = MakeNode(NodeKind::RealLiteral, 0, 9);
        n->real = std::strtod(token_.c_str(), nullptr);
      } else {
        n = MakeNode(NodeKind::IntegerLiteral, 0, 9);
        n->integer = static_cast<int32_t>(std::strtoll(token_.c_str(), nullptr, 10));
      }
    } else if (Is(token_, "NULL")) {
      n = MakeNode(NodeKind::TextLiteral, 0, 9);
    } else {
      n = MakeNode(NodeKind::Identifier, 0, 9);
      n->text = token_;
    }
    return Operators(std::move(n));
  }

  // ------------------------------------------------------------------ operators

  NodePtr Operators(NodePtr left) {
    if (!Next()) return nullptr;
    if (token_.empty() || token_ == "," || token_ == ")") return left;
    const std::string t = token_;
    if (t == ":") return Binary(std::move(left), op::kPath, 9, false);
    if (t == "(" && left->kind == NodeKind::Identifier) return Call(std::move(left));
    if (t == "*") return Binary(std::move(left), op::kMul, 7, true);
    if (t == "/") return Binary(std::move(left), op::kDiv, 7, true);
    if (t == "\\" || Is(t, "DIV")) return Binary(std::move(left), op::kIntDiv, 7, true);
    if (Is(t, "MOD")) return Binary(std::move(left), op::kMod, 7, true);
    if (t == "+") return Binary(std::move(left), op::kAdd, 6, true);
    if (t == "-") return Binary(std::move(left), op::kSub, 6, true);
    if (t == "||") return Binary(std::move(left), op::kConcat, 5, true);
    if (t == "=") return Binary(std::move(left), op::kEq, 4, false);
    if (t == "<>") return Binary(std::move(left), op::kNe, 4, false);
    if (t == ">=") return Binary(std::move(left), op::kGe, 4, false);
    if (t == ">") return Binary(std::move(left), op::kGt, 4, false);
    if (t == "<=") return Binary(std::move(left), op::kLe, 4, false);
    if (t == "<") return Binary(std::move(left), op::kLt, 4, false);
    if (Is(t, "LIKE")) return Binary(std::move(left), op::kLike, 4, false);
    if (t == "IN") return List(std::move(left), op::kIn);
    if (Is(t, "IS")) {
      if (!Next()) return nullptr;
      int code = 0;
      if (Is(token_, "NULL")) {
        code = op::kIsNull;
      } else if (Is(token_, "NOT")) {
        if (!Next()) return nullptr;
        if (Is(token_, "NULL")) code = op::kIsNotNull;
      }
      if (code == 0) {
        Raise(exprerr::kMisplacedSymbol, token_);
        return nullptr;
      }
      NodePtr test = MakeNode(NodeKind::Unary, code, 4);
      test->left = std::move(left);
      return Operators(std::move(test));
    }
    if (Is(t, "BETWEEN")) return Between(std::move(left), op::kBetween);
    if (Is(t, "NOT")) {
      if (!Next()) return nullptr;
      if (Is(token_, "LIKE")) return Binary(std::move(left), op::kNotLike, 4, false);
      if (Is(token_, "IN")) return List(std::move(left), op::kNotIn);
      if (Is(token_, "BETWEEN")) return Between(std::move(left), op::kNotBetween);
      Raise(exprerr::kMisplacedSymbol, token_);
      return nullptr;
    }
    if (Is(t, "AND")) return Binary(std::move(left), op::kAnd, 2, true);
    if (Is(t, "OR")) return Binary(std::move(left), op::kOr, 0, true);
    Raise(exprerr::kMisplacedSymbol, t);
    return nullptr;
  }

  NodePtr Binary(NodePtr left, int code, int precedence, bool groupsLeft) {
    NodePtr right = Expression();
    if (Failed()) return nullptr;
    if (!right) {
      Raise(exprerr::kUnfinished, "");
      return nullptr;
    }
    NodePtr* slot = &right;
    while ((*slot)->HasLeftOperand() &&
           ((*slot)->precedence < precedence || ((*slot)->precedence == precedence && groupsLeft))) {
      slot = &(*slot)->left;
    }
    NodePtr node = MakeNode(NodeKind::Binary, code, precedence);
    node->left = std::move(left);
    node->right = std::move(*slot);
    *slot = std::move(node);
    return right;
  }

  // ------------------------------------------------------------------ lists

  // Parses "(a, b, ...)" after its opening parenthesis into a chain; false on failure.
  // An element that gives nothing is an error, except an empty list "()".
  bool ItemList(NodePtr& first, int& count) {
    NodePtr* tail = &first;
    count = 0;
    while (true) {
      NodePtr item = Expression();
      if (Failed()) return false;
      if (!item) {
        if (count == 0 && token_ == ")") return true;
        Raise(token_.empty() ? exprerr::kUnfinished : exprerr::kMisplacedSymbol, token_);
        return false;
      }
      *tail = std::move(item);
      tail = &(*tail)->next;
      ++count;
      if (token_ == ",") continue;
      if (token_ == ")") return true;
      Raise(token_.empty() ? exprerr::kUnfinished : exprerr::kMisplacedSymbol, token_);
      return false;
    }
  }

  NodePtr List(NodePtr tested, int code) {
    if (!Next()) return nullptr;
    if (token_ != "(") return nullptr;  // fails without a message of its own
    NodePtr node = MakeNode(NodeKind::ValueList, code, 4);
    node->left = std::move(tested);
    int count = 0;
    if (!ItemList(node->right, count)) return nullptr;
    return Operators(std::move(node));
  }

  NodePtr Call(NodePtr name) {
    const int code = FindFunction(name->text);
    if (code < 0) {
      Raise(exprerr::kUndefinedFunction, name->text);
      return nullptr;
    }
    NodePtr call = MakeNode(NodeKind::FunctionCall, code, 9);
    int count = 0;
    if (!ItemList(call->right, count)) return nullptr;
    call->integer = count;
    const Symbol& s = SymbolAt(code);
    if (count < s.minArgs || (s.maxArgs != -1 && count > s.maxArgs)) {
      Raise(exprerr::kParameterCount, s.name);
      return nullptr;
    }
    return Operators(std::move(call));
  }

  NodePtr Between(NodePtr tested, int code) {
    NodePtr rest = Expression();
    if (Failed() || !rest) return nullptr;
    NodePtr* slot = &rest;
    while ((*slot)->kind == NodeKind::Binary && (*slot)->precedence == 0) slot = &(*slot)->left;
    if (!((*slot)->kind == NodeKind::Binary && (*slot)->op == op::kAnd)) {
      Raise(exprerr::kBetweenWithoutAnd, "");
      return nullptr;
    }
    while ((*slot)->left && (*slot)->left->kind == NodeKind::Binary && (*slot)->left->op == op::kAnd) {
      slot = &(*slot)->left;
    }
    NodePtr node = MakeNode(NodeKind::Binary, code, 4);
    node->left = std::move(tested);
    node->right = std::move(*slot);
    *slot = std::move(node);
    return rest;
  }

  std::string_view src_;
  size_t pos_ = 0;
  std::string token_;
  int depth_ = 0;
};

}  // namespace

std::unique_ptr<TExprNode> ParseExpressionText(std::string_view source) {
  Parser parser(source);
  return parser.ParseAll();
}

}  // namespace varo
