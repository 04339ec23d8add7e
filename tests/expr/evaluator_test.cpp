// Evaluation beyond the cases written as data (tests/expr/cases: operators with the mixed rules,
// functions): RAND, calculations that read themselves, column formatting, LIKE, and FORMATSTRING's
// arguments that never reach printf.
#include "expr/evaluator.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/expr_error.h"
#include "expr/functions.h"
#include "records/record.h"
#include "support/global_model.h"
#include "support/ui_capture.h"
#include "values/sql_type.h"

namespace varo {
namespace {

// The model the evaluation cases are written against (shared with the case files).
std::string SampleModel() { return test::TempDir::ReadFile(VARO_SOURCE_DIR "/tests/expr/cases/sample.yaml"); }

class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override { test::LoadGlobalModel(dir, SampleModel()); }
  // Evaluates `text` for a record with n = 3, price = 9.99, s = 'abc', d = '2024-03-15'.
  std::string Eval(const std::string& text) {
    TDBRecord r("T");
    r.SetValue("n", "3");
    r.SetValue("price", "9.99");
    r.SetValue("s", "abc");
    r.SetValue("d", "2024-03-15");
    // The record is built afresh on each call, so values never carry over between calls. The text
    // is evaluated as a varchar of up to 8192 characters and read back from ScratchResult(). A
    // refusal becomes "E<code> <message>", and "FAIL" means the evaluation failed without setting
    // an error code.
    if (r.EvaluateText(text, sqltype::kVarChar, 8192, 0)) return ScratchResult();
    const int code = FieldExpressionError().code();
    return code ? "E" + std::to_string(code) + " " + FieldExpressionError().text() : "FAIL";
  }
  test::TempDir dir;
  test::UiCapture ui;
};

// The same seed gives the same text on both calls, and that text, read with stod, must lie between
// 0 and 1 inclusive.
TEST_F(EvalTest, RandIsRepeatableForASeedAndWithinRange) {
  const std::string a = Eval("RAND(7)");
  EXPECT_EQ(Eval("RAND(7)"), a);
  const double v = std::stod(a);
  EXPECT_GE(v, 0.0);
  EXPECT_LE(v, 1.0);
}

// Going by the messages, "self" reads itself directly and "loopA" reaches itself through loopB.
// EvaluatedValue on a fresh record gives "?", sets kInvalidData and leaves the expression "loopB +
// 1" in the record's error text.
TEST_F(EvalTest, CalculationsThatReadThemselvesAreRefused) {
  EXPECT_EQ(Eval("self"), "E219 Calculation refers to itself: : T.self");
  EXPECT_EQ(Eval("loopA").substr(0, 5), "E219 ");
  TDBRecord r("T");
  EXPECT_EQ(r.EvaluatedValue("loopA"), "?");
  EXPECT_EQ(r.ErrorCode(), recerr::kInvalidData);
  EXPECT_EQ(RecordErrorText().text(), "Invalid Field Data : : loopB + 1");
}

// Numeric and decimal cut to their scale ("12.7" at scale 0 gives "12"), real prints seven
// decimals (9.99999999 gives "10.0000000"), and varchar cuts to its length while char does not
// pad. Integer leaves "?x" and "" as they are, a non-zero bit gives "1", and smallint drops the
// fraction (3.9 gives "3").
TEST(FormatForColumn, ByType) {
  struct Row {
    TExprValue value;
    int type, length, scale;
    const char* text;
  };
  const Row rows[] = {
      {TExprValue::Real(2.0), sqltype::kNumeric, 10, 2, "2.00"},
      {TExprValue::Real(2.005), sqltype::kDecimal, 10, 1, "2.0"},
      {TExprValue::Text("12.7"), sqltype::kNumeric, 10, 0, "12"},
      {TExprValue::Real(1.23456789), sqltype::kReal, 0, 0, "1.2345679"},
      {TExprValue::Real(9.99999999), sqltype::kReal, 0, 0, "10.0000000"},
      {TExprValue::Text("-0.99999999"), sqltype::kReal, 0, 0, "-1.0000000"},
      {TExprValue::Text("abcdef"), sqltype::kVarChar, 3, 0, "abc"},
      {TExprValue::Text("abcdef"), sqltype::kChar, 10, 0, "abcdef"},
      {TExprValue::Text("?x"), sqltype::kInteger, 0, 0, "?x"},
      {TExprValue::Text(""), sqltype::kInteger, 0, 0, ""},
      {TExprValue::Text("5"), sqltype::kBit, 0, 0, "1"},
      {TExprValue::Integer(0), sqltype::kBit, 0, 0, "0"},
      {TExprValue::Real(3.9), sqltype::kSmallInt, 0, 0, "3"},
      {TExprValue::Real(2.5), sqltype::kDouble, 0, 0, "2.5"},
      {TExprValue::Text("2024-01-01"), sqltype::kDate, 0, 0, "2024-01-01"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FormatForColumn(row.value, row.type, row.length, row.scale), row.text)
        << row.value.AsText() << " as type " << row.type;
  }
}

// '%' matches any run, the empty one included, and '_' matches exactly one character; matching is
// case-sensitive, and an empty pattern matches only empty text. "abcbc" against "a%bc" passes only
// if '%' can take "bc", so the first "bc" found is not kept.
TEST(LikeMatch, Patterns) {
  struct Row {
    const char* text;
    const char* pattern;
    bool match;
  };
  const Row rows[] = {
      {"abc", "a%", true},     {"abc", "%c", true},   {"abc", "%b%", true},  {"abc", "a%%c", true},
      {"abc", "%", true},      {"", "%", true},       {"", "", true},        {"a", "", false},
      {"abc", "_b_", true},    {"ab", "a_c", false},  {"abc", "ABC", false}, {"aXbXc", "a%b%c", true},
      {"abcbc", "a%bc", true}, {"abd", "a%c", false}, {"a%c", "a%c", true},
  };
  for (const Row& row : rows) EXPECT_EQ(LikeMatch(row.text, row.pattern), row.match) << row.text << " " << row.pattern;
}

// Each %s takes the next argument, and a missing one gives "" ("%s-%s-%s" with two arguments gives
// "x-%s%n-"). Argument text is copied without being scanned again. Width 8 pads "x" with seven
// spaces and no zeros, while the unsupported "%-*s" stays as literal text. A width of 99999999 is
// capped at 8191 characters.
TEST(FormatTextArguments, NeverReachesPrintf) {
  std::string args[2] = {"x", "%s%n"};
  EXPECT_EQ(FormatTextArguments("%s-%s-%s", args, 2), "x-%s%n-");
  EXPECT_EQ(FormatTextArguments("%08.3s|%-*s", args, 2), "       x|%-*s");
  EXPECT_EQ(FormatTextArguments("100%", args, 0), "100%");
  EXPECT_EQ(FormatTextArguments("%99999999s", args, 1).size(), 8191u);
}

}  // namespace
}  // namespace varo
