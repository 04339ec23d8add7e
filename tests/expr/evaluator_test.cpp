// Evaluation: operators with the mixed rules, functions, column formatting, LIKE, and the mended
// faults (REPLACE that must end, FORMATSTRING without printf, calculations that read themselves).
#include "expr/evaluator.h"

#include <gtest/gtest.h>

#include "expr/expr_error.h"
#include "expr/functions.h"
#include "records/record.h"
#include "support/global_model.h"
#include "support/ui_capture.h"
#include "values/sql_type.h"

namespace varo {
namespace {

constexpr const char* kModel = R"yaml(
name: testmodel
defaultUser: alice
reportDatabase: reports
entities:
  - name: T
    attributes:
      - {name: n, sqlType: INTEGER}
      - {name: price, sqlType: "NUMERIC(10,2)"}
      - {name: s, sqlType: VARCHAR(20)}
      - {name: d, sqlType: DATE}
      - {name: total, sqlType: "NUMERIC(10,2)", shadow: true, calculated: true, defaultValue: "n * price"}
      - {name: loopA, sqlType: INTEGER, shadow: true, calculated: true, defaultValue: "loopB + 1"}
      - {name: loopB, sqlType: INTEGER, shadow: true, calculated: true, defaultValue: "loopA + 1"}
      - {name: self, sqlType: INTEGER, shadow: true, calculated: true, defaultValue: "self"}
)yaml";

class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override { test::LoadGlobalModel(dir, kModel); }
  // Evaluates `text` for a record with n = 3, price = 9.99, s = 'abc', d = '2024-03-15'.
  std::string Eval(const std::string& text) {
    TDBRecord r("T");
    r.SetValue("n", "3");
    r.SetValue("price", "9.99");
    r.SetValue("s", "abc");
    r.SetValue("d", "2024-03-15");
    if (r.EvaluateText(text, sqltype::kVarChar, 8192, 0)) return ScratchResult();
    const int code = FieldExpressionError().code();
    return code ? "E" + std::to_string(code) + " " + FieldExpressionError().text() : "FAIL";
  }
  test::TempDir dir;
  test::UiCapture ui;
};

TEST_F(EvalTest, OperatorsAndTheirTypeRules) {
  struct Row {
    const char* text;
    const char* result;
  };
  const Row rows[] = {
      {"7 / 2", "3.5"},
      {"7 \\ 2", "3"},
      {"7 DIV 2", "3"},
      {"7 / 0", "E214 Divide by zero: "},
      {"7 / 0.0", "E214 Divide by zero: "},
      {"7.0 / 0.0", "E214 Divide by zero: "},
      {"-7 MOD 2", "-1"},
      {"7 MOD 0", "E215 Illegal function call for: : MOD"},
      {"7 MOD -2", "E215 Illegal function call for: : MOD"},
      {"1.5 + 2", "3"},
      {"1.5 + 2.0", "3.5"},
      {"'2' + '3'", "5"},
      {"price * 2", "18"},
      {"price * 2.0", "19.98"},
      {"0.1 + 0.2", "0.3"},
      {"2147483647 + 1", "-2147483648"},
      {"1 = 1.0", "1"},
      {"'10' < '9'", "1"},
      {"10 < '9'", "0"},
      {"NULL IS NULL", "1"},
      {"0 IS NULL", "0"},
      {"'' = NULL", "1"},
      {"s IS NOT NULL", "1"},
      {"'abc' LIKE 'a%'", "1"},
      {"'abc' LIKE 'A%'", "0"},
      {"'abc' LIKE '_b_'", "1"},
      {"'ab' LIKE 'a_c'", "0"},
      {"s NOT LIKE '%z%'", "1"},
      {"n IN (1, 2, 3)", "1"},
      {"n NOT IN (1, 2)", "1"},
      {"n BETWEEN 1 AND 3", "1"},
      {"n NOT BETWEEN 1 AND 3", "0"},
      {"s || '-' || n", "abc-3"},
      {"NOT n", "0"},
      {"-n", "-3"},
      {"+'2.5'", "2.5"},
      {"n > 1 AND s = 'abc'", "1"},
      {"n > 5 OR 1 / 0", "E214 Divide by zero: "},
      {"n > 1 OR 1 / 0", "1"},
      {"n < 1 AND 1 / 0", "0"},
      {"total", "29.97"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.text), row.result) << row.text;
}

TEST_F(EvalTest, Functions) {
  struct Row {
    const char* text;
    const char* result;
  };
  const Row rows[] = {
      {"LEFT('abc', 5)", "abc"},
      {"LEFT('abc', -1)", "E215 Illegal function call for: : LEFT"},
      {"RIGHT('abcdef', 2)", "ef"},
      {"SUBSTRING('abcdef', 2, 3)", "bcd"},
      {"SUBSTRING('abc', 2, 10)", "bc"},
      {"SUBSTRING('abc', 9, 1)", ""},
      {"SUBSTRING('abc', 0, 1)", "E215 Illegal function call for: : SUBSTRING"},
      {"LOCATE('hello world', 'o')", "5"},
      {"LOCATE('hello world', 'o', 6)", "8"},
      {"LOCATE('abc', 'x')", "0"},
      {"LOCATE('abc', 'a', 9)", "0"},
      {"LOCATE('abc', 'a', 0)", "E215 Illegal function call for: : LOCATE"},
      {"INSERT('abcdef', 3, 2, 'XY')", "abXYef"},
      {"INSERT('abc', 9, 1, 'Z')", "abcZ"},
      {"INSERT('abc', 2, 5, 'Z')", "aZ"},
      {"REPLACE('aabb', 'ab', '')", ""},
      {"REPLACE('abc', 'b', 'bb')", "abbc"},
      {"REPLACE('aaa', 'a', 'aa')", "aaaaaa"},
      {"REPLACE('abc', '', 'x')", "abc"},
      {"REPEAT('ab', 3)", "ababab"},
      {"LENGTH(REPEAT('abcdefgh', 5000))", "8191"},
      {"LENGTH(CONCAT(REPEAT('x', 8000), REPEAT('y', 8000)))", "8191"},
      {"UCASE('aBc1')", "ABC1"},
      {"LCASE('aBc1')", "abc1"},
      {"LTRIM('  x ')", "x "},
      {"RTRIM(' x \t')", " x"},
      {"ASCII('A')", "65"},
      {"CHAR(66)", "B"},
      {"CONCAT('a', 1, 2.5)", "a12.5"},
      {"FORMATSTRING('[%5s|%-3s|%.2s] %d %%', 'ab', 'c', 'xyz')", "[   ab|c  |xy] %d %"},
      {"FORMATSTRING('%s%s%s%s%n', 'a')", "a%n"},
      {"FORMATSTRING('only %s')", "only %s"},
      {"YEAR('2024-03-15')", "2024"},
      {"MONTH(d)", "3"},
      {"DAYOFMONTH(d)", "15"},
      {"QUARTER(d)", "1"},
      {"YEAR('2024-3-15')", "E215 Illegal function call for: : YEAR"},
      {"HOUR(NOW())", "E215 Illegal function call for: : HOUR"},
      {"HOUR('10:30:59') + MINUTE('10:30:59') + SECOND('10:30:59')", "99"},
      {"DAYOFWEEK('2024-03-15')", "6"},
      {"DAYOFYEAR('2024-03-01')", "61"},
      {"WEEK('2024-01-06')", "1"},
      {"WEEK('2024-01-07')", "2"},
      {"WEEK('2024-1-7')", "E215 Illegal function call for: : DAYOF../WEEK"},
      {"COMPAREDATES('2021-01-01', '2020-01-01')", "365"},
      {"ADDTODATE('2024-01-31', 0, 1, 0)", "2024-03-02"},
      {"ADDTODATE('2024-03-01', -1, 0, 0)", "2024-02-29"},
      {"ADDTODATE('2023-12-31', 1, 0, 0)", "2024-01-01"},
      {"ADDTODATE('2024-03-10', -40, 0, 0)", "2024-01-30"},
      {"ADDTODATE('2024-03-10', 3650, 0, 0)", "2034-03-08"},
      {"LENGTH(CURDATE()) + LENGTH(CURTIME()) + LENGTH(NOW())", "37"},
      {"CONVERT('12.5', SQL_INTEGER)", "12"},
      {"CONVERT(3, MSQL_VARCHAR)", "3"},
      {"CONVERT('1.5', NUMERIC) + 1.0", "2.5"},
      {"CONVERT(1, BLOB)", "E216 Unknown SQL data type: : BLOB"},
      {"CEILING(2.1)", "3"},
      {"FLOOR(-2.1)", "-3"},
      {"SIGN(-0.5)", "-1"},
      {"ABS(-4)", "4"},
      {"ABS(-4.5)", "4.5"},
      {"MOD(7, 0)", "E215 Illegal function call for: : MOD"},
      {"MOD(-7, 2)", "-1"},
      {"LOG(0)", "E215 Illegal function call for: : LOG"},
      {"ROUND(1)", "E206 Undefined function: : ROUND"},
      {"POW(2, 10)", "1024"},
      {"PI()", "3.14159265359"},
      {"SQRT(16)", "4"},
      {"ATAN2(1, 0)", "0"},
      {"VAL('3.5') + 1", "4"},
      {"VAL('3.5') + 1.0", "4.5"},
      {"VAL('3') + 1.5", "4"},
      {"INT('42abc')", "42"},
      {"REAL(2)", "2"},
      {"IF(0, 1/0, 2)", "2"},
      {"IFNULL('', 'x')", "x"},
      {"IFNULL('a', 1/0)", "a"},
      {"USER()", "alice"},
      {"DATABASE()", "reports"},
      {"DISPLAYERROR(1)", ""},
      {"STR(1.25)", "1.25"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.text), row.result) << row.text;
}

TEST_F(EvalTest, RandIsRepeatableForASeedAndWithinRange) {
  const std::string a = Eval("RAND(7)");
  EXPECT_EQ(Eval("RAND(7)"), a);
  const double v = std::stod(a);
  EXPECT_GE(v, 0.0);
  EXPECT_LE(v, 1.0);
}

TEST_F(EvalTest, CalculationsThatReadThemselvesAreRefused) {
  EXPECT_EQ(Eval("self"), "E219 Calculation refers to itself: : T.self");
  EXPECT_EQ(Eval("loopA").substr(0, 5), "E219 ");
  TDBRecord r("T");
  EXPECT_EQ(r.EvaluatedValue("loopA"), "?");
  EXPECT_EQ(r.ErrorCode(), recerr::kInvalidData);
  EXPECT_EQ(RecordErrorText().text(), "Invalid Field Data : : loopB + 1");
}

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

TEST(LikeMatch, Patterns) {
  struct Row {
    const char* text;
    const char* pattern;
    bool match;
  };
  const Row rows[] = {
      {"abc", "a%", true},   {"abc", "%c", true},     {"abc", "%b%", true},
      {"abc", "a%%c", true}, {"abc", "%", true},      {"", "%", true},
      {"", "", true},        {"a", "", false},        {"abc", "_b_", true},
      {"ab", "a_c", false},  {"abc", "ABC", false},   {"aXbXc", "a%b%c", true},
      {"abcbc", "a%bc", true}, {"abd", "a%c", false}, {"a%c", "a%c", true},
  };
  for (const Row& row : rows) EXPECT_EQ(LikeMatch(row.text, row.pattern), row.match) << row.text << " " << row.pattern;
}

TEST(FormatTextArguments, NeverReachesPrintf) {
  std::string args[2] = {"x", "%s%n"};
  EXPECT_EQ(FormatTextArguments("%s-%s-%s", args, 2), "x-%s%n-");
  EXPECT_EQ(FormatTextArguments("%08.3s|%-*s", args, 2), "       x|%-*s");
  EXPECT_EQ(FormatTextArguments("100%", args, 0), "100%");
  EXPECT_EQ(FormatTextArguments("%99999999s", args, 1).size(), 8191u);
}

}  // namespace
}  // namespace varo
