// The expression compiler beyond the cases written as data (tests/expr/cases): deep nesting
// refused, and the dependencies a compiled default marks.
#include <gtest/gtest.h>

#include <string>

#include "expr/expr_error.h"
#include "expr/expression.h"
#include "support/model_yaml.h"
#include "support/ui_capture.h"

namespace varo {
namespace {

// The model the compiler cases are written against (shared with the case files).
std::string OrdersModel() { return test::TempDir::ReadFile(VARO_SOURCE_DIR "/tests/expr/cases/orders.yaml"); }

class ExprTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::LoadYamlModel(dir, OrdersModel(), model)); }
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
