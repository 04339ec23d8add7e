// The evaluator: operands, operators with the mixed comparison and arithmetic rules, LIKE, and the
// formatting of results for a column. Functions are dispatched to functions.cpp (and the relationship
// family to the related-record queries).
//
// Contents: comparison and LIKE · column formatting · calculation guard · operators · Evaluate.
#include "expr/evaluator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "expr/expr_error.h"
#include "expr/expression_record.h"
#include "expr/functions.h"
#include "expr/symbols.h"
#include "model/model.h"
#include "values/sql_type.h"

namespace varo {

// ---------------------------------------------------------------- comparison and LIKE

int CompareMixed(TExprValue& a, TExprValue& b) {
  // A real on either side makes both sides reals; otherwise an integer on either side makes both
  // integers; only two texts compare by bytes, so "10" against "9" gives -1 because '1' comes
  // before '9'. The result is always -1, 0 or 1.
  if (a.type() == TExprValue::kReal || b.type() == TExprValue::kReal) {
    double x = a.ToReal(), y = b.ToReal();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (a.type() == TExprValue::kInteger || b.type() == TExprValue::kInteger) {
    int32_t x = a.ToInteger(), y = b.ToInteger();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  int c = std::strcmp(a.text().c_str(), b.text().c_str());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// "%" matches any run of characters and "_" matches one; any other character must be equal, byte
// for byte and case-sensitive, and there is no escape character. On a mismatch after a "%", the
// "%" takes one more character and matching resumes: text "abcbd" against "%bd" fails at 'c',
// retries from each following position, and matches at the second 'b'.
bool LikeMatch(std::string_view text, std::string_view pattern) {
  // Iterative matching with one backtrack point (the last "%"), linear in practice.
  size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '%') {
      while (p < pattern.size() && pattern[p] == '%') ++p;
      // A trailing "%" matches whatever text remains.
      if (p == pattern.size()) return true;
      starP = p;
      starT = t;
    } else if (p < pattern.size() && (pattern[p] == '_' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      p = starP;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

// ---------------------------------------------------------------- column formatting

namespace {

// Rounds half up at the seventh decimal when more than seven follow the point.
std::string RoundRealText(std::string s) {
  // Only the eighth decimal decides the rounding. "1.99999995" is cut to "1.9999999", the carry
  // turns the 9s into 0s, and the result is "2.0000000".
  const size_t point = s.find('.');
  // A text without a point, or with at most seven decimals, is returned unchanged.
  if (point == std::string::npos || s.size() - point - 1 < 8) return s;
  const bool up = s[point + 8] >= '5';
  s.resize(point + 8);
  if (!up) return s;
  int i = static_cast<int>(s.size()) - 1;
  for (; i >= 0; --i) {
    if (s[i] == '.') continue;
    if (s[i] == '-' || s[i] == '+') break;
    if (s[i] == '9') {
      s[i] = '0';
      continue;
    }
    ++s[i];
    return s;
  }
  // Carry out of the leading digit: insert a 1 after any sign.
  const size_t at = static_cast<size_t>(i + 1);
  return s.substr(0, at) + "1" + s.substr(at);
}

}  // namespace

std::string FormatForColumn(TExprValue v, int type, int length, int scale) {
  // An empty text, or one starting with '?', is returned unformatted whatever the column type.
  if (v.type() == TExprValue::kText && (v.text().empty() || v.text()[0] == '?')) return v.text();
  switch (type) {
    // Any nonzero value becomes 1.
    case sqltype::kBit: v.SetInteger(v.ToInteger() != 0 ? 1 : 0); return v.ToText();
    case sqltype::kInteger:
    case sqltype::kSmallInt:
    case sqltype::kTinyInt: v.ToInteger(); return v.ToText();
    case sqltype::kNumeric:
    case sqltype::kDecimal: {
      // A negative scale leaves the text unchanged; a positive one prints the value with that many
      // decimals, capped at 60, so 2.5 at scale 2 gives "2.50".
      if (scale == 0) {
        v.ToInteger();
        return v.ToText();
      }
      if (scale < 0) return v.ToText();
      const double r = TextToReal(v.ToText());
      const int digits = scale > 60 ? 60 : scale;
      // 512 bytes hold the largest double, 309 integer digits, with 60 decimals.
      char buffer[512];
      std::snprintf(buffer, sizeof buffer, "%.*f", digits, r);
      return buffer;
    }
    case sqltype::kReal: return RoundRealText(v.ToText());
    case sqltype::kVarChar:
    case sqltype::kChar: {
      std::string s = v.ToText();
      // A negative length means no limit; otherwise the text is cut to that many bytes, so
      // "abcdef" at length 4 gives "abcd".
      if (length >= 0 && s.size() > static_cast<size_t>(length)) s.resize(static_cast<size_t>(length));
      return s;
    }
    default: return v.ToText();
  }
}

// ---------------------------------------------------------------- calculation guard

namespace {

// One attribute of one entity whose calculation is in progress.
struct Calculation {
  const void* entity;
  int attribute;
};
// A single stack for the whole process: each accepted guard pushes on entry and pops on exit.
std::vector<Calculation>& Calculations() {
  static std::vector<Calculation> stack;
  return stack;
}
// Nested calculations deeper than this are refused even without a repeated attribute.
constexpr size_t kMaxCalculationDepth = 64;

}  // namespace

// A guard is refused when the same entity and attribute are already on the stack, or when 64
// calculations are nested. A refused guard pushes nothing and records kCircularCalculation, naming
// "Entity.attribute", or "?" for a null entity or an index out of range. The depth limit reports
// the same code.
CalculationGuard::CalculationGuard(const void* entity, int attribute) : ok_(true) {
  auto& stack = Calculations();
  for (const Calculation& c : stack) {
    if (c.entity == entity && c.attribute == attribute) ok_ = false;
  }
  if (stack.size() >= kMaxCalculationDepth) ok_ = false;
  if (ok_) {
    stack.push_back({entity, attribute});
  } else {
    const auto* e = static_cast<const Entity*>(entity);
    std::string name = e && attribute >= 0 && attribute < static_cast<int>(e->attributes.size())
                           ? e->name + "." + e->attributes[attribute].name
                           : std::string("?");
    FieldExpressionError().Set(exprerr::kCircularCalculation, name);
  }
}

// Only an accepted guard pops. Guards end in the reverse order they began, as their scopes do.
CalculationGuard::~CalculationGuard() {
  if (ok_) Calculations().pop_back();
}

// ---------------------------------------------------------------- operators

namespace {

bool Eval(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out) {
  return Evaluate(x, r, n, out);
}

// Any code not listed here is treated as less-than.
bool Comparison(int code, TExprValue& a, TExprValue& b) {
  const int c = CompareMixed(a, b);
  switch (code) {
    case op::kEq: return c == 0;
    case op::kNe: return c != 0;
    case op::kGt: return c > 0;
    case op::kGe: return c >= 0;
    case op::kLe: return c <= 0;
    default: return c < 0;  // op::kLt
  }
}

bool Arithmetic(int code, TExprValue& a, TExprValue& b, TExprValue& out) {
  // An integer on either side makes both sides integers, even against a real. The unsigned
  // arithmetic wraps, so 2147483647 + 1 gives -2147483648. Any code other than add or subtract
  // multiplies.
  if (a.type() == TExprValue::kInteger || b.type() == TExprValue::kInteger) {
    const uint32_t x = static_cast<uint32_t>(a.ToInteger()), y = static_cast<uint32_t>(b.ToInteger());
    // 32-bit arithmetic that wraps on overflow.
    const uint32_t r = code == op::kAdd ? x + y : code == op::kSub ? x - y : x * y;
    out.SetInteger(static_cast<int32_t>(r));
  } else {
    const double x = a.ToReal(), y = b.ToReal();
    out.SetReal(code == op::kAdd ? x + y : code == op::kSub ? x - y : x * y);
  }
  return true;
}

bool BinaryNode(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out) {
  const int code = n->op;
  TExprValue a, b;
  // The right side is skipped when the left decides, so 0 AND (1/0) gives 0 without a division
  // error. The result is always 0 or 1.
  if (code == op::kOr || code == op::kAnd) {
    if (!Eval(x, r, n->left.get(), a)) return false;
    const bool left = a.ToInteger() != 0;
    if (code == op::kOr && left) return out.SetInteger(1), true;
    if (code == op::kAnd && !left) return out.SetInteger(0), true;
    if (!Eval(x, r, n->right.get(), b)) return false;
    out.SetInteger(b.ToInteger() != 0 ? 1 : 0);
    return true;
  }
  if (code == op::kPath) return r.RelatedPath(x, n, out);
  // The right node holds both bounds, the low one as its left. Both ends are inclusive, so 5
  // BETWEEN 1 AND 5 gives 1; NOT BETWEEN gives the complement.
  if (code == op::kBetween || code == op::kNotBetween) {
    const TExprNode* bounds = n->right.get();
    TExprValue lo, hi;
    if (!Eval(x, r, n->left.get(), a) || !bounds || !Eval(x, r, bounds->left.get(), lo) ||
        !Eval(x, r, bounds->right.get(), hi)) {
      return false;
    }
    bool result;
    if (code == op::kBetween) {
      result = CompareMixed(a, lo) >= 0 && CompareMixed(a, hi) <= 0;
    } else {
      result = CompareMixed(a, lo) < 0 || CompareMixed(a, hi) > 0;
    }
    out.SetInteger(result ? 1 : 0);
    return true;
  }
  // The left side is evaluated first; if either side fails, the whole operation fails.
  if (!Eval(x, r, n->left.get(), a) || !Eval(x, r, n->right.get(), b)) return false;
  switch (code) {
    case op::kEq:
    case op::kNe:
    case op::kGt:
    case op::kGe:
    case op::kLe:
    case op::kLt: out.SetInteger(Comparison(code, a, b) ? 1 : 0); return true;
    case op::kLike:
    case op::kNotLike: {
      // Both sides are compared as texts.
      const bool match = LikeMatch(a.ToText(), b.ToText());
      out.SetInteger((code == op::kLike) == match ? 1 : 0);
      return true;
    }
    case op::kConcat: {
      std::string s = a.ToText();
      // The count appended is the room left under kMaxText. The min keeps that count at 0 when the
      // left text is already at the cap, rather than letting it wrap.
      s.append(b.ToText(), 0, TExprValue::kMaxText - std::min(s.size(), TExprValue::kMaxText));
      out.SetText(std::move(s));
      return true;
    }
    case op::kAdd:
    case op::kSub:
    case op::kMul: return Arithmetic(code, a, b, out);
    case op::kDiv:
      // Division always yields a real, even for two integers: 7 / 2 gives 3.5.
      if (a.type() == TExprValue::kInteger || b.type() == TExprValue::kInteger) {
        if (b.ToInteger() == 0) {
          FieldExpressionError().Set(exprerr::kDivideByZero, "");
          return false;
        }
        out.SetReal(static_cast<double>(a.ToInteger()) / static_cast<double>(b.ToInteger()));
        return true;
      }
      if (b.ToReal() == 0.0) {
        FieldExpressionError().Set(exprerr::kDivideByZero, "");
        return false;
      }
      out.SetReal(a.ToReal() / b.real());
      return true;
    // Division truncates toward zero, so -7 DIV 2 gives -3. INT32_MIN DIV -1 would not fit and
    // gives INT32_MIN, as the wrapping arithmetic does.
    case op::kIntDiv: {
      const int32_t d = b.ToInteger();
      if (d == 0) {
        FieldExpressionError().Set(exprerr::kDivideByZero, "");
        return false;
      }
      const int32_t v = a.ToInteger();
      out.SetInteger(v == INT32_MIN && d == -1 ? INT32_MIN : v / d);
      return true;
    }
    case op::kMod: {
      const int32_t d = b.ToInteger();
      // Only a positive divisor is accepted. The result takes the dividend's sign, so -7 MOD 3
      // gives -1.
      if (d <= 0) {
        FieldExpressionError().Set(exprerr::kIllegalCall, "MOD");
        return false;
      }
      out.SetInteger(a.ToInteger() % d);
      return true;
    }
    // An unknown code fails without recording an error.
    default: return false;
  }
}

bool UnaryNode(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out) {
  TExprValue a;
  if (!Eval(x, r, n->left.get(), a)) return false;
  switch (n->op) {
    case op::kNot: out.SetInteger(a.ToInteger() == 0 ? 1 : 0); return true;
    case op::kIsNull:
    case op::kIsNotNull: out.SetInteger((n->op == op::kIsNull) == a.IsNull() ? 1 : 0); return true;
    // An integer is kept as it is; any other operand becomes a real.
    case op::kPlus:
      if (a.type() == TExprValue::kInteger) {
        out = a;
      } else {
        out.SetReal(a.ToReal());
      }
      return true;
    case op::kMinus:
      if (a.type() == TExprValue::kInteger) {
        // Negating through unsigned leaves INT32_MIN as INT32_MIN instead of overflowing.
        out.SetInteger(static_cast<int32_t>(0u - static_cast<uint32_t>(a.integer())));
      } else {
        out.SetReal(-a.ToReal());
      }
      return true;
    default: return false;
  }
}

// The items are evaluated in order until one compares equal, and the rest are never evaluated. An
// empty list finds nothing, so IN gives 0 and NOT IN gives 1.
bool ListNode(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out) {
  TExprValue tested;
  if (!Eval(x, r, n->left.get(), tested)) return false;
  bool found = false;
  for (const TExprNode* v = n->right.get(); v && !found; v = v->next.get()) {
    TExprValue item;
    if (!Eval(x, r, v, item)) return false;
    found = CompareMixed(tested, item) == 0;
  }
  out.SetInteger((n->op == op::kIn) == found ? 1 : 0);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- Evaluate

bool Evaluate(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out) {
  // A null node, or an operator code outside the symbol table, fails before dispatch.
  if (!n || n->op < 0 || n->op >= kSymbolCount) return false;
  switch (n->kind) {
    case NodeKind::TextLiteral: out.SetText(n->text); return true;
    case NodeKind::IntegerLiteral: out.SetInteger(n->integer); return true;
    case NodeKind::RealLiteral: out.SetReal(n->real); return true;
    case NodeKind::AttributeRef: {
      bool ok = true;
      // n->integer is the attribute's index, set by the binder. The value is always text, so it
      // compares as a number only against a numeric operand.
      const std::string& text = r.OperandText(n->integer, ok);
      if (!ok) return false;
      out.SetText(text);
      return true;
    }
    case NodeKind::Unary: return UnaryNode(x, r, n, out);
    case NodeKind::Binary: return BinaryNode(x, r, n, out);
    case NodeKind::ValueList: return ListNode(x, r, n, out);
    case NodeKind::FunctionCall: return CallFunction(x, r, n, out);
    default: return false;  // an identifier left unbound, or a node the evaluator does not know
  }
}

bool EvaluateToText(const TExpression& x, ExpressionRecord& r, std::string& out, int type, int length, int scale) {
  // The error is cleared first so that one from an earlier evaluation does not remain; on failure,
  // out is left empty.
  FieldExpressionError().Clear();
  out.clear();
  if (!x.root) return false;
  TExprValue v;
  if (!Evaluate(x, r, x.root.get(), v)) return false;
  out = FormatForColumn(std::move(v), type, length, scale);
  // Formatting can lengthen a value, such as a decimal with 60 places, so the cap is applied again
  // afterwards.
  if (out.size() > TExprValue::kMaxText) out.resize(TExprValue::kMaxText);
  return true;
}

}  // namespace varo
