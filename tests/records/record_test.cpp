// The record object: slots, alias shadows, change tracking, errors, defaults and validation.
#include "records/record.h"

#include <gtest/gtest.h>

#include "support/global_model.h"
#include "support/ui_capture.h"

namespace varo {
namespace {

// Attribute indices follow this order, Id 0, Name 1, NAME 2, Age 3, Greeting 4 and so on, and the
// tests address fields by these numbers.
constexpr const char* kModel = R"(
entities:
  - name: Person
    attributes:
      - {name: Id, label: Number, sqlType: INTEGER, key: true}
      - {name: Name, label: Full name, sqlType: VARCHAR(20)}
      - {name: NAME, sqlType: VARCHAR(20), shadow: true}
      - {name: Age, label: Age, sqlType: INTEGER, defaultValue: "18", validation: "Age >= 0"}
      - {name: Greeting, sqlType: VARCHAR(40), shadow: true, calculated: true,
         defaultValue: "'Hello ' || Name"}
      - {name: Stamp, label: Stamp, sqlType: VARCHAR(10), defaultAtStore: "'stored'"}
      - {name: Twice, label: Twice, sqlType: INTEGER, calculated: true, defaultValue: "Age * 2"}
      - {name: Price, label: Price, sqlType: INTEGER, defaultAtStore: "3 + 4"}
      - {name: Amount, label: Amount, sqlType: INTEGER, calculated: true, defaultValue: "Age * Price"}
)";

class RecordTest : public ::testing::Test {
 protected:
  // The model is loaded into a fresh temporary directory before each test, so every TDBRecord
  // below resolves its entity from this text.
  void SetUp() override { test::LoadGlobalModel(dir, kModel); }
  test::TempDir dir;
  test::UiCapture ui;
};

TEST_F(RecordTest, AliasShadowSharesTheSlotOfItsRealAttribute) {
  // The entity name is matched ignoring case; EntityName returns it as the model spells it.
  TDBRecord r("person");
  EXPECT_STREQ(r.EntityName(), "Person");
  // Index 2 is the NAME shadow, so writing through it lands in Name's slot, and reading either
  // name gives the same value.
  r.SetNewValue(2, "Alias");
  EXPECT_EQ(r.Value("Name"), "Alias");
  r.SetValue(1, "Real");
  EXPECT_EQ(r.SavedValue(2), "Real");
  // "name" matches both Name and NAME ignoring case, and the first in model order wins.
  EXPECT_EQ(r.AttributeIndex("name"), 1) << "the first of the two names";
  EXPECT_EQ(r.FieldIndex("Greeting"), -1) << "a calculated shadow is no field";
  EXPECT_EQ(r.FieldIndex(4), -1);
  EXPECT_EQ(r.FieldIndex(2), 2);
  EXPECT_EQ(r.AttributeIndex("Greeting"), 4);
}

TEST_F(RecordTest, ChangesIgnoreLetterCase) {
  TDBRecord r("Person");
  r.SetValue("Name", "Smith");
  r.SetNewValue("Name", "SMITH");
  // Smith and SMITH differ only in case, so neither the field nor the record counts as changed.
  EXPECT_EQ(r.IsChanged("Name"), 0);
  EXPECT_EQ(r.AnyFieldChanged(), 0);
  r.SetValue("Id", "1");
  r.SetNewValue("Id", "2");
  EXPECT_EQ(r.KeyChanged(), 1);
  EXPECT_EQ(r.AnyFieldChanged(), 1);
  r.SetNewValue("Age", "40");
  EXPECT_EQ(r.IsChanged("Age"), 0) << "a new value without a saved one is no change";
  // CommitChanges turns the new values into saved ones, leaving only kHasValue on the key slot.
  r.CommitChanges();
  EXPECT_EQ(r.SavedValue("Id"), "2");
  EXPECT_EQ(r.Slot(0).flags, FieldValue::kHasValue);
  EXPECT_EQ(r.KeyChanged(), 0);

  TDBRecord copy(r);
  EXPECT_EQ(copy.SameKeyAs(r), 1);
  copy.SetNewValue("Id", "3");
  EXPECT_EQ(copy.SameKeyAs(r), 0);
  // CopyFrom overwrites the copy's changed key with r's, so it reads 2 again.
  copy.CopyFrom(r);
  EXPECT_EQ(copy.Value("Id"), "2");
  copy.Clear();
  EXPECT_EQ(copy.Value("Id"), "");
  EXPECT_EQ(copy.Slot(0).flags, 0u);
}

TEST_F(RecordTest, UnknownFieldsAndErrorTexts) {
  TDBRecord r("Person");
  // An unknown name gives "?" and sets an error whose text names the field.
  EXPECT_EQ(r.Value("XYZ"), "?");
  EXPECT_EQ(r.ErrorCode(), 101);
  EXPECT_EQ(RecordErrorText().text(), "Invalid field name: : XYZ");
  EXPECT_EQ(r.SavedValue(9), "?");
  // Index 9 is past the last attribute, and the message shows the number in place of a name.
  EXPECT_EQ(RecordErrorText().text(), "Invalid field name: : 9");
  r.SetNewValue("Nope", "x");
  EXPECT_EQ(r.ErrorCode(), 101);
  EXPECT_EQ(r.Value("Id"), "");
  EXPECT_TRUE(r.Ok()) << "every operation starts by clearing the error";
  r.SetError(108);
  EXPECT_EQ(RecordErrorText().text(), "Delete failed: ");
  r.SetError(999, "just this");
  EXPECT_EQ(RecordErrorText().text(), "just this");
  r.SetError(555, "x");
  // 555 is not a known code, so the text given with it is replaced by the unknown-error message.
  EXPECT_EQ(RecordErrorText().text(), "Unknown error message");
  EXPECT_EQ(r.FindEntityIndex("PERSON"), 0);
  EXPECT_EQ(r.FindEntityIndex("Nobody"), -1);
  // Constructing a record for an entity the model lacks is fatal, and the captured text names the
  // entity.
  EXPECT_EQ(test::FatalText(ui, [] { TDBRecord bad("Nobody"); }), "Invalid entity: Nobody");
}

TEST_F(RecordTest, DefaultsCalculationsAndValidation) {
  TDBRecord r("Person");
  r.SetNewValue("Name", "Ann");
  // Greeting is computed on request from the current Name, although ApplyDefaults has not run yet.
  EXPECT_EQ(r.EvaluatedValue("Greeting"), "Hello Ann");
  ASSERT_TRUE(r.ApplyDefaults());
  EXPECT_EQ(r.Value("Age"), "18");
  EXPECT_EQ(r.Value("Twice"), "36") << "calculated attributes are always recomputed";
  r.SetNewValue("Age", "20");
  ASSERT_TRUE(r.ApplyDefaults());
  EXPECT_EQ(r.Value("Age"), "20") << "a filled field keeps its value";
  EXPECT_EQ(r.Value("Twice"), "40");
  ASSERT_TRUE(r.ApplyStoreDefaults());
  EXPECT_EQ(r.Value("Stamp"), "stored");
  // Price is filled at store with 3 + 4 = 7, and Amount then recalculates as Age 20 times 7,
  // giving 140.
  EXPECT_EQ(r.Value("Price"), "7");
  EXPECT_EQ(r.Value("Amount"), "140") << "a calculation that reads a value filled at store sees it";
  EXPECT_TRUE(r.Validate());
  r.SetNewValue("Age", "-1");
  EXPECT_FALSE(r.Validate());
  // Age -1 fails the rule Age >= 0.
  EXPECT_EQ(r.ErrorCode(), 115);
  EXPECT_EQ(RecordErrorText().text(), "Invalid value entered for field : Age");
  ASSERT_TRUE(r.Recalculate());
  // Recalculate recomputes Twice from the invalid Age, -1 * 2 = -2.
  EXPECT_EQ(r.Value("Twice"), "-2");
  ASSERT_TRUE(r.CalculateShadows());
  EXPECT_EQ(r.Value("Greeting"), "Hello Ann");

  EXPECT_TRUE(r.EvaluateText("Age + 1", 4, 0, 0));
  // Age is still -1, so Age + 1 leaves "0" in the scratch result.
  EXPECT_STREQ(ScratchResult(), "0");
  EXPECT_FALSE(r.EvaluateText("Age +", 4, 0, 0));
  EXPECT_EQ(RecordErrorText().text(), "Invalid Field Data : : Age +");
  // A failed parse also empties the scratch result.
  EXPECT_STREQ(ScratchResult(), "");
}

}  // namespace
}  // namespace varo
