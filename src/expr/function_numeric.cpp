// Numeric functions: ABS, the trigonometric family, CEILING, FLOOR, LOG, MOD, PI, POW, RAND, SIGN,
// INT, REAL, VAL.
#include <cmath>
#include <cstdlib>

#include "expr/expr_error.h"
#include "expr/functions.h"
#include "expr/symbols.h"

namespace varo::detail {
namespace {

// Converts a real to int32 by saturating instead of casting, because casting an out-of-range
// double is undefined. NaN gives 0 and 3e9 gives INT32_MAX.
int32_t ToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

bool NumericFunction(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out, bool& ok) {
  TExprValue a, b;
  auto arg = [&](int i, TExprValue& v) { return Arg(x, r, n, i, v); };
  auto illegal = [](std::string_view name) { return !Illegal(name); };
  ok = false;
  switch (n->op) {
    case op::kAbs:
      if (!arg(0, a)) return true;
      if (a.type() == TExprValue::kReal) {
        out.SetReal(std::fabs(a.real()));
      } else {
        const int32_t v = a.ToInteger();
        // The negation of INT32_MIN has no int32 value, so that one value is returned unchanged.
        out.SetInteger(v == INT32_MIN ? v : std::abs(v));
      }
      break;
    case op::kAcos:
    case op::kAsin:
    case op::kAtan:
    case op::kCos:
    case op::kSin:
    case op::kTan:
    case op::kExp:
    case op::kSqrt: {
      if (!arg(0, a)) return true;
      const double v = a.ToReal();
      double result = 0;
      switch (n->op) {
        case op::kAcos: result = std::acos(v); break;
        case op::kAsin: result = std::asin(v); break;
        case op::kAtan: result = std::atan(v); break;
        case op::kCos: result = std::cos(v); break;
        case op::kSin: result = std::sin(v); break;
        case op::kTan: result = std::tan(v); break;
        case op::kExp: result = std::exp(v); break;
        default: result = std::sqrt(v); break;
      }
      out.SetReal(result);
      break;
    }
    case op::kAtan2:
      if (!arg(0, a) || !arg(1, b)) return true;
      // std::atan2 takes y first, so ATAN2(0, 1) evaluates atan2(1, 0), which is π/2.
      out.SetReal(std::atan2(b.ToReal(), a.ToReal()));  // a is x, b is y
      break;
    case op::kCot: {
      if (!arg(0, a)) return true;
      const double v = a.ToReal();
      // The cotangent is refused only when the sine is exactly zero. The call then returns with
      // the divide-by-zero code set and ok false.
      if (std::sin(v) == 0.0) {
        FieldExpressionError().Set(exprerr::kDivideByZero, "");
        return true;
      }
      out.SetReal(std::cos(v) / std::sin(v));
      break;
    }
    case op::kCeiling:
    case op::kFloor:
      if (!arg(0, a)) return true;
      // Integers pass through unchanged. Reals are rounded and then saturated: CEILING(2.1) gives
      // 3 and FLOOR(-2.1) gives -3, both as integers.
      if (a.type() == TExprValue::kInteger) {
        out = a;
      } else {
        const double v = a.ToReal();
        out.SetInteger(ToInt32(n->op == op::kCeiling ? std::ceil(v) : std::floor(v)));
      }
      break;
    case op::kLog: {
      if (!arg(0, a)) return true;
      const double v = a.ToReal();
      if (v <= 0) return illegal("LOG");
      out.SetReal(std::log(v));
      break;
    }
    case op::kModFn: {
      if (!arg(0, a) || !arg(1, b)) return true;
      const int32_t d = b.ToInteger();
      // The divisor must be positive. C++ % truncates toward zero, so MOD(-7, 3) gives -1.
      if (d <= 0) return illegal("MOD");
      out.SetInteger(a.ToInteger() % d);
      break;
    }
    case op::kPi: out.SetReal(3.141592653589793); break;
    case op::kPow:
      if (!arg(0, a) || !arg(1, b)) return true;
      out.SetReal(std::pow(a.ToReal(), b.ToReal()));
      break;
    case op::kRand:
      // The node's integer counts the written arguments, so RAND with an argument reseeds the
      // generator before drawing.
      if (n->integer >= 1) {
        if (!arg(0, a)) return true;
        std::srand(static_cast<unsigned>(a.ToInteger()));
      }
      // Values 0..32767, as the classic generator gives them.
      out.SetReal(static_cast<double>(std::rand() % 32768) / 32767.0);
      break;
    case op::kSign:
      if (!arg(0, a)) return true;
      if (a.type() == TExprValue::kInteger) {
        out.SetInteger(a.integer() > 0 ? 1 : a.integer() < 0 ? -1 : 0);
      } else {
        const double v = a.ToReal();
        out.SetInteger(v > 0 ? 1 : v < 0 ? -1 : 0);
      }
      break;
    case op::kInt:
      if (!arg(0, a)) return true;
      out.SetInteger(a.ToInteger());
      break;
    case op::kReal:
      if (!arg(0, a)) return true;
      out.SetReal(a.ToReal());
      break;
    case op::kVal:
      if (!arg(0, a)) return true;
      // Values that are not text pass unchanged. A text with a dot becomes a real ("3.5" gives
      // 3.5), and any other text becomes an integer ("42" gives 42).
      if (a.type() != TExprValue::kText) {
        out = a;
      } else if (a.text().find('.') != std::string::npos) {
        out.SetReal(a.ToReal());
      } else {
        out.SetInteger(a.ToInteger());
      }
      break;
    // Not a numeric operator, so the call is left for another family.
    default: return false;
  }
  ok = true;
  return true;
}

}  // namespace varo::detail
