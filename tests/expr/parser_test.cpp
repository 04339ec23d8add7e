// The expression compiler: trees, precedence and grouping, errors with their arguments, binding.
#include <gtest/gtest.h>

#include "expr/expr_error.h"
#include "expr/expression.h"
#include "support/model_yaml.h"
#include "support/ui_capture.h"

namespace varo {
namespace {

constexpr const char* kModel = R"(
entities:
  - name: Orders
    attributes:
      - {name: a, sqlType: INTEGER}
      - {name: b, sqlType: INTEGER}
      - {name: c, sqlType: INTEGER}
      - {name: x, sqlType: INTEGER}
      - {name: y, sqlType: VARCHAR(10)}
      - {name: CustNo, sqlType: INTEGER, foreignrelname: Owner, primattrname: No}
    relationships:
      - {name: Items, withent: Lines, revname: Order, primaryentname: Orders, foreignentname: Lines,
         showOnForeignSide: true}
      - {name: Owner, withent: Customers, revname: Orders, primaryentname: Customers,
         foreignentname: Orders}
  - name: Lines
    attributes:
      - {name: OrderNo, sqlType: INTEGER, foreignrelname: Order, primattrname: a}
      - {name: Qty, sqlType: INTEGER}
    relationships:
      - {name: Order, withent: Orders, revname: Items, primaryentname: Orders, foreignentname: Lines}
  - name: Customers
    attributes:
      - {name: No, sqlType: INTEGER}
      - {name: Name, sqlType: VARCHAR(20)}
      - {name: Region, sqlType: INTEGER, foreignrelname: InRegion, primattrname: Id}
    relationships:
      - {name: Orders, withent: Orders, revname: Owner, primaryentname: Customers,
         foreignentname: Orders, showOnForeignSide: true}
      - {name: InRegion, withent: Regions, revname: Customers, primaryentname: Regions,
         foreignentname: Customers}
  - name: Regions
    attributes:
      - {name: Id, sqlType: INTEGER}
      - {name: Title, sqlType: VARCHAR(20)}
    relationships:
      - {name: Customers, withent: Customers, revname: InRegion, primaryentname: Regions,
         foreignentname: Customers, showOnForeignSide: true}
)";

class ExprTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::LoadYamlModel(dir, kModel, model)); }
  // The compiled tree in compact form, or "E<code> <message>" on failure.
  std::string Compile(const std::string& text, const char* entity = "Orders") {
    TExpression e;
    if (e.Compile(model, entity, text)) return DescribeTree(e.root.get());
    return "E" + std::to_string(FieldExpressionError().code()) + " " + FieldExpressionError().text();
  }
  test::TempDir dir;
  test::UiCapture ui;
  DataModel model;
};

TEST_F(ExprTest, TreesFollowPrecedenceAndGrouping) {
  struct Row {
    const char* text;
    const char* tree;
  };
  const Row rows[] = {
      {"a - b - c", "(- (- a b) c)"},
      {"a = b = c", "(= a (= b c))"},
      {"a OR b AND c", "(OR a (AND b c))"},
      {"a AND b OR c", "(OR (AND a b) c)"},
      {"NOT a = b", "(= (NOT a) b)"},
      {"NOT (a = b)", "(NOT (= a b))"},
      {"-2 * 3", "(* (- 2) 3)"},
      {"a * -b", "(* a (- b))"},
      {"a + b * c", "(+ a (* b c))"},
      {"(a + b) * c", "(* (+ a b) c)"},
      {"a + b IN (1, 2)", "(IN (+ a b) [1 2])"},
      {"NOT a IN (1, 2)", "(NOT (IN a [1 2]))"},
      {"x IS NULL AND y", "(AND (IS NULL x) y)"},
      {"x is not null", "(IS NOT NULL x)"},
      {"x BETWEEN 1 AND 5 AND y = 2", "(AND (BETWEEN x (AND 1 5)) (= y 2))"},
      {"x NOT BETWEEN a AND b", "(NOT BETWEEN x (AND a b))"},
      {"x not in (1)", "(NOT IN x [1])"},
      {"x IN ()", "(IN x [])"},
      {"y NOT LIKE 'a%'", "(NOT LIKE y 'a%')"},
      {"a != b", "(<> a b)"},
      {"a ^= b", "(<> a b)"},
      {"a <= b", "(<= a b)"},
      {"y || 'x' || y", "(|| (|| y 'x') y)"},
      {"'it''s'", "'it's'"},
      {"\"say \"\"hi\"\"\"", "'say \"hi\"'"},
      {"'abc", "'abc'"},
      {"1.5.2", "1.5r"},
      {"NULL", "''"},
      {"null", "''"},
      {"pi()", "(PI)"},
      {"MOD(7, 2)", "(MOD 7 2)"},
      {"7 MOD 2", "(MOD 7 2)"},
      {"7 \\ 2", "(\\ 7 2)"},
      {"7 div 2", "(\\ 7 2)"},
      {"CONCAT(y, 'a', 'b')", "(CONCAT y 'a' 'b')"},
      {"COUNT(Items:Qty)", "(COUNT Items:Qty)"},
      {"SUM(Items:Qty) + 1", "(+ (SUM Items:Qty) 1)"},
      {"GETPARTIALSUM(Items:Qty, 'Qty > 1')", "(GETPARTIALSUM Items:Qty 'Qty > 1')"},
      {"Owner:Name", "Owner:Name"},
      {"Owner:InRegion:Title", "Owner:InRegion:Title"},
      {"Owner:Name || y", "(|| Owner:Name y)"},
      {"CONVERT(a, SQL_VARCHAR)", "(CONVERT a SQL_VARCHAR)"},
      {"IF(a > 1, 'big', 'small')", "(IF (> a 1) 'big' 'small')"},
  };
  for (const Row& row : rows) EXPECT_EQ(Compile(row.text), row.tree) << row.text;
}

TEST_F(ExprTest, ErrorsCarryTheirArgument) {
  struct Row {
    const char* text;
    const char* error;
  };
  const Row rows[] = {
      {"a # b", "E200 Invalid symbol encountered: : #"},
      {"a ! b", "E200 Invalid symbol encountered: : !"},
      {"a | b", "E200 Invalid symbol encountered: : |"},
      {"x in (1)", "E201 Misplaced symbol encountered: : in"},
      {"12abc", "E201 Misplaced symbol encountered: : abc"},
      {"a b", "E201 Misplaced symbol encountered: : b"},
      {"(a", "E201 Misplaced symbol encountered: : "},
      {"(", "E203 Unfinished expression: "},
      {"a +", "E203 Unfinished expression: "},
      {"a)", "E202 Extra symbols encountered starting with: : )"},
      {"a, b", "E202 Extra symbols encountered starting with: : ,"},
      {"x IN (1, #)", "E200 Invalid symbol encountered: : #"},
      {"x IN (1,)", "E201 Misplaced symbol encountered: : )"},
      {"x IN (1", "E203 Unfinished expression: "},
      {"x BETWEEN 1 OR 2", "E204 BETWEEN operator without AND: "},
      {"x IS 1", "E201 Misplaced symbol encountered: : 1"},
      {"x NOT 1", "E201 Misplaced symbol encountered: : 1"},
      {"PI", "E208 Undefined attribute: : PI"},
      {"nofunc(1)", "E206 Undefined function: : nofunc"},
      {"ABS()", "E207 Incorrect number of parameters for function: : ABS"},
      {"LEFT(y)", "E207 Incorrect number of parameters for function: : LEFT"},
      {"COUNT(Qty)", "E212 Incorrect relationship expression: "},
      {"COUNT(Nope:Qty)", "E209 Undefined relationship: : Nope"},
      {"COUNT(Owner:Name)", "E210 Relationship is not to-many: : Owner"},
      {"COUNT(Items:Nope)", "E208 Undefined attribute: : Nope"},
      {"Items:Qty", "E211 Relationship is not to-one: : Items"},
      {"Owner:1", "E212 Incorrect relationship expression: "},
      {"zz", "E208 Undefined attribute: : zz"},
      // A parse that ends with no tree and no message of its own.
      {")", "E201 Misplaced symbol encountered: : )"},
      {"x IN 5", "E201 Misplaced symbol encountered: : 5"},
      {"x BETWEEN", "E203 Unfinished expression: "},
      {"", "E203 Unfinished expression: "},
  };
  for (const Row& row : rows) EXPECT_EQ(Compile(row.text), row.error) << row.text;
  EXPECT_EQ(Compile("a", "Nowhere"), "E213 Undefined entity: : Nowhere");
}

TEST_F(ExprTest, DeepNestingIsRefusedNotOverflowed) {
  EXPECT_EQ(Compile(std::string(5000, '(') + "a" + std::string(5000, ')')).substr(0, 4), "E201");
  std::string sum = "a";
  for (int i = 0; i < 5000; ++i) sum += " + a";
  EXPECT_EQ(Compile(sum).substr(0, 4), "E201");
  std::string fine = "a";
  for (int i = 0; i < 200; ++i) fine += " + a";
  EXPECT_EQ(Compile(fine).substr(0, 4), "(+ (");
}

TEST_F(ExprTest, DependenciesOfDefaults) {
  Entity& orders = *FindEntity(model, "Orders");
  Entity& lines = *FindEntity(model, "Lines");
  Entity& customers = *FindEntity(model, "Customers");
  TExpression total;
  ASSERT_TRUE(total.Compile(model, "Orders", "SUM(Items:Qty) + a"));
  total.MarkDependencies(true);
  EXPECT_TRUE(FindAttribute(orders, "a")->recalcTrigger);
  EXPECT_FALSE(FindAttribute(lines, "Qty")->recalcTrigger) << "aggregate arguments are not visited";
  ASSERT_EQ(lines.recalcRelationships.size(), 1u);
  EXPECT_EQ(lines.recalcRelationships[0], FindRelationship(lines, "Order"));
  EXPECT_TRUE(lines.dependentEntities.empty()) << "a recalculation does not also add a dependent";

  TExpression name;
  ASSERT_TRUE(name.Compile(model, "Orders", "Owner:Name"));
  name.MarkDependencies(true);
  EXPECT_TRUE(FindAttribute(orders, "CustNo")->recalcTrigger) << "the foreign key of the path";
  EXPECT_FALSE(FindAttribute(customers, "Name")->recalcTrigger) << "the right side is not visited";
  // The reverse of Owner leads from Customers, not from Orders: no list changes.
  EXPECT_TRUE(customers.recalcRelationships.empty());
  EXPECT_TRUE(customers.dependentEntities.empty());

  TExpression count;
  ASSERT_TRUE(count.Compile(model, "Orders", "COUNT(Items:Qty)"));
  count.MarkDependencies(false);
  count.MarkDependencies(false);
  ASSERT_EQ(lines.dependentEntities.size(), 1u) << "added once";
  EXPECT_EQ(lines.dependentEntities[0], &orders);
  EXPECT_EQ(lines.recalcRelationships.size(), 1u);
}

}  // namespace
}  // namespace varo
