// Evaluating a typical default expression against a record, against a hand-written C++ function
// that computes the same text from the same field texts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/ui_hooks.h"
#include "expr/evaluator.h"
#include "expr/expression.h"
#include "model/model.h"
#include "expr/model_expressions.h"
#include "ratio.h"
#include "records/record.h"
#include "values/sql_type.h"

namespace {

// With Quantity 12, UnitPrice 2.50 and Discount -1.25, 12 >= 10 selects 12 * 2.50 * 0.95 = 28.5,
// and adding ABS(-1.25) gives 29.75. HandWritten must produce the same value.
constexpr const char* kExpression =
    "IF(Quantity >= 10, Quantity * UnitPrice * 0.95, Quantity * UnitPrice) + ABS(REAL(Discount))";

// Builds the global model on the first call only: a single Lines entity of four NUMERIC(12,2)
// attributes, which replaces any entities already there, is resolved. Every call then returns that
// entity.
varo::Entity& LineEntity() {
  static bool ready = [] {
    varo::DataModel& m = varo::GlobalModel();
    m.entities.resize(1);
    varo::Entity& e = m.entities[0];
    e.name = "Lines";
    for (const char* name : {"Quantity", "UnitPrice", "Discount", "Amount"}) {
      varo::Attribute a;
      a.name = name;
      a.sqlType = "NUMERIC(12,2)";
      e.attributes.push_back(a);
    }
    varo::ResolveModel(m);
    return true;
  }();
  (void)ready;
  return varo::GlobalModel().entities[0];
}

// Computes the same formula directly on doubles, with the ternaries standing for IF and ABS, and
// formats the result with two decimals: "12", "2.50" and "-1.25" give "29.75".
std::string HandWritten(const std::string& quantity, const std::string& price, const std::string& discount) {
  const double q = std::strtod(quantity.c_str(), nullptr), p = std::strtod(price.c_str(), nullptr);
  const double d = std::strtod(discount.c_str(), nullptr);
  const double amount = (q >= 10 ? q * p * 0.95 : q * p) + (d < 0 ? -d : d);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", amount);
  return buffer;
}

void BM_HandWritten(benchmark::State& state) {
  const std::string q = "12", p = "2.50", d = "-1.25";
  for (auto _ : state) benchmark::DoNotOptimize(HandWritten(q, p, d));
}

// Compiles once, outside the timed loop, and aborts if compilation fails, so only the evaluation
// against the record is timed.
void BM_Evaluate(benchmark::State& state) {
  varo::Entity& entity = LineEntity();
  varo::TExpression expression;
  if (!expression.Compile(entity, kExpression)) std::abort();
  varo::TDBRecord record(entity);
  record.SetValue("Quantity", "12");
  record.SetValue("UnitPrice", "2.50");
  record.SetValue("Discount", "-1.25");
  std::string out;
  for (auto _ : state) {
    // The result is rendered as NUMERIC(12,2) text so it can be compared with HandWritten's
    // two-decimal output.
    if (!varo::EvaluateToText(expression, record, out, varo::sqltype::kNumeric, 12, 2)) {
      return state.SkipWithError("the evaluation failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Compares the last result with the hand-written one, so a fast but wrong evaluation is reported
  // as an error.
  if (out != HandWritten("12", "2.50", "-1.25")) { state.SkipWithError(("different results: " + out).c_str()); }
}

BENCHMARK(BM_HandWritten);
BENCHMARK(BM_Evaluate);
VARO_BENCH_RATIO("evaluate a default expression vs hand-written C++", "BM_Evaluate", "BM_HandWritten");

}  // namespace
