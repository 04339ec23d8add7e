// Name resolution: references, derived fields, page and template counts, and every failure message.
#include <gtest/gtest.h>

#include "support/model_yaml.h"
#include "support/ui_capture.h"

namespace varo {
namespace {

using test::FatalText;
using test::LoadYamlModel;
using test::TempDir;
using test::UiCapture;

// Two entities joined by a one-to-many relationship pair, and a code list.
constexpr const char* kShop = R"(
name: shop
codeLists:
  - name: Colours
    items: [{code: R, text: Red}, {code: G, text: Green}]
entities:
  - name: Customer
    attributes:
      - {name: Id, sqlType: INTEGER, key: true, mandatory: true}
      - {name: Name, sqlType: VARCHAR(40), mandatory: true, flags: "@E!"}
      - {name: Colour, sqlType: CHAR(1), codelistname: colours, mandatory: true}
    relationships:
      - {name: Orders, withent: ORDERS, revname: customer, primaryentname: Customer,
         foreignentname: Orders, showOnForeignSide: true, placement: 2}
  - name: Orders
    attributes:
      - {name: No, sqlType: INTEGER, key: true}
      - {name: CustId, sqlType: INTEGER, foreignrelname: Customer, primattrname: ID, page: 2}
    relationships:
      - {name: Customer, withent: customer, revname: Orders, primaryentname: Customer,
         foreignentname: Orders, placement: 31}
)";

// Each call resolves a YAML source through the model file into a fresh model, so a failing case
// never sees links left by an earlier one.
class ResolveTest : public ::testing::Test {
 protected:
  // Loads a model source; returns the fatal text, or "" when it resolved.
  std::string Resolve(const std::string& yaml) {
    model = DataModel{};
    ui.boxes.clear();
    // ASSERT_TRUE inside the lambda only returns from the lambda, so a failed build still yields
    // the fatal text rather than ending the test.
    return FatalText(ui, [&] { ASSERT_TRUE(LoadYamlModel(dir, yaml, model)); });
  }
  TempDir dir;
  UiCapture ui;
  DataModel model;
};

TEST_F(ResolveTest, ReferencesAndDerivedFields) {
  ASSERT_EQ(Resolve(kShop), "");
  Entity& customer = model.entities[0];
  Entity& orders = model.entities[1];
  // Entity lookup ignores case, so "customer" finds Customer; an unknown name gives null rather
  // than a failure.
  EXPECT_EQ(FindEntity(model, "customer"), &customer);
  EXPECT_EQ(FindEntity(model, "nobody"), nullptr);
  // Attribute lookup also ignores case.
  EXPECT_EQ(FindAttribute(orders, "CUSTID"), &orders.attributes[1]);
  Relationship& toMany = customer.relationships[0];
  Relationship& toOne = orders.relationships[0];
  // withent ORDERS names Orders, and each side's revname finds the other relationship, so the pair
  // points at each other.
  EXPECT_EQ(toMany.withEntity, &orders);
  EXPECT_EQ(toMany.reverse, &toOne);
  EXPECT_EQ(toOne.reverse, &toMany);
  // Both sides name Customer as primary and Orders as foreign, so the to-one side records them
  // too.
  EXPECT_EQ(toOne.primaryEntity, &customer);
  EXPECT_EQ(toOne.foreignEntity, &orders);
  const Attribute& fk = orders.attributes[1];
  // foreignrelname links the foreign key to the to-one relationship, and primattrname ID matches
  // Id on the primary entity.
  EXPECT_EQ(fk.foreignRelationship, &toOne);
  EXPECT_EQ(fk.primaryAttribute, &customer.attributes[0]);
  // codelistname colours matches the code list Colours regardless of case.
  EXPECT_EQ(customer.attributes[2].codeList, &model.codeLists[0]);
  // VARCHAR(40) splits into type code 12 and length 40.
  EXPECT_EQ(customer.attributes[1].typeCode, 12);
  EXPECT_EQ(customer.attributes[1].typeLength, 40);
  // Flags E, F and ! : never mandatory (still upper-cased by the forms).
  EXPECT_FALSE(customer.attributes[1].notNull);
  // Colour has no exempting flag, so mandatory sets notNull.
  EXPECT_TRUE(customer.attributes[2].notNull);
  // Page 2 attribute and placement 31: three secondary pages, five templates; plus one for Customer.
  EXPECT_EQ(customer.pageCount, 0);
  EXPECT_EQ(orders.pageCount, 3);
  EXPECT_EQ(model.templateCount, 1 + 5);
}

// An entity with a form kind still counts its pages but adds no templates; only B's single
// template remains.
TEST_F(ResolveTest, EntitiesWithAFormKindContributeNoTemplates) {
  ASSERT_EQ(Resolve(R"(
entities:
  - {name: A, formKind: custom, attributes: [{name: X, sqlType: BIT, page: 1}]}
  - {name: B, attributes: [{name: X, sqlType: BIT}]}
)"),
            "");
  EXPECT_EQ(model.entities[0].pageCount, 1);
  EXPECT_EQ(model.templateCount, 1);
}

// A shadow resolves to the index of the real attribute with the same name ignoring case; the real
// attribute itself keeps -1.
TEST_F(ResolveTest, ShadowsFindTheirRealAttribute) {
  ASSERT_EQ(Resolve(R"(
entities:
  - name: E
    attributes:
      - {name: Code, sqlType: INTEGER}
      - {name: CODE, sqlType: INTEGER, shadow: true}
      - {name: code, sqlType: INTEGER, shadow: true}
      - {name: Computed, sqlType: INTEGER, shadow: true, calculated: true, defaultValue: "1"}
)"),
            "");
  const Entity& e = model.entities[0];
  // Both CODE and code point at index 0, not at each other.
  EXPECT_EQ(e.attributes[0].realAttribute, -1);
  EXPECT_EQ(e.attributes[1].realAttribute, 0);
  EXPECT_EQ(e.attributes[2].realAttribute, 0);
  EXPECT_EQ(e.attributes[3].realAttribute, -1) << "a shadow with a default needs no real attribute";
}

TEST_F(ResolveTest, FailureMessages) {
  struct Case {
    const char* yaml;
    const char* message;
  };
  // Each case names in turn the earlier references correctly, so that the one under test is the
  // first to fail; relationships check withent, then primaryentname, foreignentname and revname.
  const Case cases[] = {
      {"entities: [{name: E, attributes: [{name: A, sqlType: 'INTEGER '}]}]",
       "Invalid SQL data type encountered: INTEGER  (E.A)"},
      {"entities: [{name: E, attributes: [{name: A}]}]", "Invalid SQL data type encountered"},
      {"entities: [{name: E, relationships: [{name: R, withent: X}]}]", "Could not find entity for withent: X (E.R)"},
      {"entities: [{name: E, relationships: [{name: R, withent: E, primaryentname: P}]}]",
       "Could not find entity for primaryentname: P (E.R)"},
      {"entities: [{name: E, relationships: [{name: R, withent: E, primaryentname: E, "
       "foreignentname: F}]}]",
       "Could not find entity for foreignentname: F (E.R)"},
      {"entities: [{name: E, relationships: [{name: R, withent: E, primaryentname: E, "
       "foreignentname: E, revname: Q}]}]",
       "Could not find relationship for revname: Q (E.R)"},
      {"entities: [{name: E, attributes: [{name: A, sqlType: BIT, codelistname: L}]}]",
       "Could not find code list for codelistname: L (E.A)"},
      {"entities: [{name: E, attributes: [{name: A, sqlType: BIT, foreignrelname: R}]}]",
       "Could not find relationship for foreignrelname: R (E.A)"},
      {"entities: [{name: E, attributes: [{name: A, sqlType: BIT, foreignrelname: R, "
       "primattrname: Z}], relationships: [{name: R, withent: E, primaryentname: E, "
       "foreignentname: E, revname: R}]}]",
       "Could not find attribute for primattrname: Z (E.A)"},
      {"entities: [{name: E, attributes: [{name: A, sqlType: BIT, shadow: true}]}]",
       "Real attribute non-existent for shadow attribute: A"},
      {"entities: [{name: E, attributes: [{name: A, sqlType: BIT, validation: 'A +'}]}]",
       "Invalid Validation for attribute A of entity E: Unfinished expression: "},
      {"entities: [{name: E, attributes: [{name: A, sqlType: BIT, defaultValue: 'B'}]}]",
       "Invalid Default Value for attribute A of entity E: Undefined attribute: : B"},
      {"entities: [{name: E, attributes: [{name: A, sqlType: BIT, defaultAtStore: 'A #'}]}]",
       "Invalid Default at Store for attribute A of entity E: Invalid symbol encountered: : #"},
      {"entities: [{name: E, relationships: [{name: R, withent: E, primaryentname: E, "
       "foreignentname: E, revname: R, whereClause: 'Q = 1'}]}]",
       "Invalid Validation for where clause of relationship E:R Undefined attribute: : Q"},
  };
  for (const Case& c : cases) {
    std::string text = Resolve(c.yaml);
    // Only the prefix is compared, since some messages continue past the expected text.
    EXPECT_EQ(text.substr(0, std::string(c.message).size()), c.message) << c.yaml;
  }
}

// Resetting a resolved model drops its name, entities, code lists and template count.
TEST_F(ResolveTest, ResetEmptiesTheModel) {
  ASSERT_EQ(Resolve(kShop), "");
  ResetModel(model);
  EXPECT_TRUE(model.name.empty());
  EXPECT_TRUE(model.entities.empty());
  EXPECT_TRUE(model.codeLists.empty());
  EXPECT_EQ(model.templateCount, 0);
}

}  // namespace
}  // namespace varo
