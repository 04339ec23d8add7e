// Storing and deleting from the edit form: changed keys by preference, prompts, the cascade
// question, conflicts with another user, and the database after each (rolled back when declined).
#include <gtest/gtest.h>

#include "config/preferences.h"
#include "config/settings.h"
#include "forms/dialogs/app_services.h"
#include "support/backend_suite.h"
#include "win/win.h"
#include "edit_fixture.h"
#include "forms/templates/attribute_layout.h"
#include "records/record.h"

namespace varo::testing {
namespace {

#define STORE_SUITE VARO_BACKEND_SUITE(EditStore)
#define STORE_TEST(name) TEST_F(STORE_SUITE, name)
class STORE_SUITE : public EditFormTest {
 protected:
  // The name is pasted into the statement as written, so it must hold no single quote.
  void Customer(int no, const std::string& name) {
    Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level) VALUES (" + std::to_string(no) + ", '" +
         name + "', 1, 0)");
  }
  std::string Keys() { return Scalar("SELECT COUNT(*) FROM " + Table("cust")) + ":" + Row("cust", "CustNo", ""); }
};

// One run of the changed-key test: `preference` goes into `ifKeysAreChanged` and `rows` is the
// comma-joined list of the keys 1 and 2 that still exist.
struct KeyCase {
  int preference;
  int answer;        // the button pressed in the question (0: no question)
  bool defaultIsNo;  // the question offers No as its default
  std::string rows;  // customer numbers afterwards
};

STORE_TEST(ChangedKeysFollowThePreference) {
  const KeyCase cases[] = {
      {0, 0, false, "1,2"},           // always insert
      {1, 0, false, "2"},             // always update in place
      {2, mb::kIdYes, false, "1,2"},  // ask, Insert default: Yes inserts
      {3, mb::kIdNo, true, "2"},      // ask, Update default: No updates
      {3, mb::kIdCancel, true, "1"},  // Cancel changes nothing
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE("If_Keys_Are_Changed " + std::to_string(c.preference) + " answer " + std::to_string(c.answer));
    // Each case starts again from customer 1 alone, whatever the previous case stored.
    Run("DELETE FROM " + Table("cust"));
    Customer(1, "Ann");
    UserPreferences().ifKeysAreChanged = c.preference;
    TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
    ASSERT_NE(f, nullptr);
    // Changes the key from 1 to 2, which is what the preference decides about.
    Type(f, "CustNo", "2");
    boxes_.clear();
    // An answer is queued only when a question is expected; cases with answer 0 must see no box at
    // all.
    if (c.answer) answers_.push_back(c.answer);
    Press(f, formid::kSave);
    if (c.answer) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].text.rfind("You have changed the record's key fields.", 0), 0u);
      // `kDefButton2` set means the second button, No, is the default.
      EXPECT_EQ((boxes_[0].flags & mb::kDefButton2) != 0, c.defaultIsNo);
      EXPECT_EQ(boxes_[0].flags & 0xF, mb::kYesNoCancel);
    } else {
      EXPECT_TRUE(boxes_.empty());
    }
    // Builds the same form as `c.rows`: e.g. both rows present gives "1,2", only row 2 gives "2".
    std::string rows;
    for (int no : {1, 2})
      if (Row("cust", "CustNo", "CustNo = " + std::to_string(no)) != "<no row>")
        rows += (rows.empty() ? "" : ",") + std::to_string(no);
    EXPECT_EQ(rows, c.rows);
    if (c.answer == mb::kIdCancel) {
      EXPECT_EQ(driver_.Text(Value(f, "CustNo")), "2");  // the form keeps the edit
    }
    // Each case closes its form so the next case's form is the only one open.
    win::DestroyWindow(f->Window());
    driver_.RunUntilIdle();
  }
}

STORE_TEST(PromptBeforeUpdateAsksAndNoKeepsTheRow) {
  Customer(1, "Ann");
  UserPreferences().promptBeforeUpdate = 1;
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(f, nullptr);
  // The record is unchanged, so this first save asks whether to update anyway, with No as default;
  // No stores nothing.
  answers_ = {mb::kIdNo};
  Press(f, formid::kSave);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "You have not altered the record. Do you still wish to update it?");
  EXPECT_NE(boxes_[0].flags & mb::kDefButton2, 0u);
  Type(f, "Name", "Anne");
  answers_ = {mb::kIdNo};
  // After an edit the question changes wording; No again leaves "Ann" in the database.
  Press(f, formid::kSave);
  EXPECT_EQ(boxes_.back().text, "Record has changed. Update it?");
  EXPECT_EQ(Row("cust", "Name", "CustNo = 1"), "Ann");
  answers_ = {mb::kIdYes};
  Press(f, formid::kSave);
  EXPECT_EQ(Row("cust", "Name", "CustNo = 1"), "Anne");
  EXPECT_EQ(f->Message(), "Record successfully stored");
}

STORE_TEST(DeclinedCascadeLeavesTheDatabaseAsItWas) {
  Customer(1, "Ann");
  Exec("INSERT INTO " + Table("ord") + " VALUES (10, 1, 5.00)");
  // Keys are updated in place, and cascaded updates are allowed, so the order that refers to
  // customer 1 brings up the cascade question.
  UserPreferences().ifKeysAreChanged = 1;
  UserPreferences().allowCascadedUpdates = 1;
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(f, nullptr);
  Type(f, "CustNo", "5");
  Type(f, "Name", "Changed");
  answers_ = {mb::kIdNo};
  Press(f, formid::kSave);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            "Related record(s) have been found.\n\nDo you wish to update these as well (i.e. cascade update)?");
  EXPECT_NE(boxes_[0].flags & mb::kDefButton2, 0u);
  // Declining rolls back both the customer and the order, including the name change.
  EXPECT_EQ(Row("cust", "CustNo, Name", ""), "1|Ann");
  EXPECT_EQ(Row("ord", "CustNo", "OrderNo = 10"), "1");
  EXPECT_FALSE(f->Message().empty());
  // The form still holds the user's edits, and the record still knows its stored key.
  EXPECT_EQ(driver_.Text(Value(f, "CustNo")), "5");
  // The record keeps its stored key 1, so the retry below updates row 1 instead of inserting a row
  // 5.
  EXPECT_EQ(f->GetRecord()->SavedValue("CustNo"), "1");

  // Accepted, the orders follow the new key.
  answers_ = {mb::kIdYes};
  Press(f, formid::kSave);
  EXPECT_EQ(f->Message(), "Record successfully stored");
  EXPECT_EQ(Row("cust", "CustNo, Name", ""), "5|Changed");
  EXPECT_EQ(Row("ord", "CustNo", "OrderNo = 10"), "5");
}

STORE_TEST(ConflictWithAnotherUserAsksOverwriteReloadOrCancel) {
  struct Case {
    int answer;
    std::string stored, shown;
  };
  // Cancel keeps the other user's row and the user's edit; No reloads the stored "First" into the
  // form; Yes overwrites with "Second".
  for (const Case& c : {Case{mb::kIdCancel, "First", "Second"}, Case{mb::kIdNo, "First", "First"},
                        Case{mb::kIdYes, "Second", "Second"}}) {
    SCOPED_TRACE(c.answer);
    Run("DELETE FROM " + Table("cust"));
    Customer(1, "Ann");
    TEditDlg* a = OpenOn(Load("cust", "CustNo", "1"));
    // Both forms read the row while it still says "Ann", so b's copy is stale once a stores.
    TEditDlg* b = OpenOn(Load("cust", "CustNo", "1"));
    ASSERT_TRUE(a && b);
    Type(a, "Name", "First");
    Press(a, formid::kSave);
    ASSERT_EQ(a->Message(), "Record successfully stored");
    Type(b, "Name", "Second");
    boxes_.clear();
    answers_ = {c.answer};
    Press(b, formid::kSave);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text,
              "Record has been changed by another user.\n\nOverwrite the other user's changes (YES) or reload "
              "the record and lose your changes (NO)?");
    // The mask leaves out the icon bits, which the next line checks on their own.
    EXPECT_EQ(boxes_[0].flags & 0xFF0F, mb::kYesNoCancel | 0x200u);
    EXPECT_EQ(boxes_[0].flags & 0xF0, mb::kIconExclamation);
    EXPECT_EQ(Row("cust", "Name", "CustNo = 1"), c.stored);
    EXPECT_EQ(driver_.Text(Value(b, "Name")), c.shown);
    win::DestroyWindow(a->Window());
    win::DestroyWindow(b->Window());
    driver_.RunUntilIdle();
  }
}

// Order 10 refers to customer 1, so that delete is refused with a stop icon and the row stays.
STORE_TEST(DeleteRefusedWhileOrdersReferToTheCustomer) {
  Customer(1, "Ann");
  Customer(2, "Bea");
  Exec("INSERT INTO " + Table("ord") + " VALUES (10, 1, 5.00)");
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(f, nullptr);
  Press(f, formid::kDelete);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().caption, "Could not delete record");
  EXPECT_EQ(boxes_.back().flags & 0xF0, mb::kIconStop);
  EXPECT_EQ(Row("cust", "Name", "CustNo = 1"), "Ann");

  TEditDlg* g = OpenOn(Load("cust", "CustNo", "2"));
  ASSERT_NE(g, nullptr);
  // Customer 2 has no orders; with the prompt on, No keeps the row and Yes deletes it and leaves
  // the form blank.
  UserPreferences().promptBeforeDelete = 1;
  answers_ = {mb::kIdNo};
  Press(g, formid::kDelete);
  EXPECT_EQ(Row("cust", "Name", "CustNo = 2"), "Bea");
  answers_ = {mb::kIdYes};
  Press(g, formid::kDelete);
  EXPECT_EQ(g->Message(), "Record successfully deleted");
  EXPECT_EQ(Row("cust", "Name", "CustNo = 2"), "<no row>");
  EXPECT_EQ(driver_.Text(Value(g, "Name")), "");
  EXPECT_EQ(g->EditState(), EditFormState::kBlank);
}

STORE_TEST(UpdateOptionHoldsOverTheRights) {
  // The option "no" for updates of this entity is set before any form opens; the rights stub below
  // reports 3.
  GlobalModel().options.push_back({"UPDATE:" + E("cust").name, "no"});
  int rights = 3;
  Services().rightsInForce = [] { return true; };
  // `rights` is captured by reference, so changing it later changes what forms opened afterwards
  // see.
  Services().userRights = [&rights](win::HWND, const std::string&, bool) { return rights; };
  auto saveEnabled = [&](TEditDlg* f) {
    return win::IsWindowEnabled(win::GetDlgItem(f->Window(), formid::kSave)) != 0;
  };
  Customer(1, "Ann");
  // A stored record cannot be saved again, whatever the rights allow.
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(f, nullptr);
  // A form on a stored record has Save disabled even though the rights allow more.
  EXPECT_FALSE(saveEnabled(f));
  // A new one can, as far as the rights allow.
  TEditDlg* g = OpenBlank("cust");
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(saveEnabled(g));
  Type(g, "CustNo", "2");
  EXPECT_TRUE(saveEnabled(g));
  // Only forms opened after this change see the new rights value.
  rights = 2;  // delete only
  TEditDlg* h = OpenBlank("cust");
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(saveEnabled(h));
  Type(h, "CustNo", "3");  // the first edit applies the option again
  EXPECT_FALSE(saveEnabled(h));
}

STORE_TEST(NoLockOutlivesAStoreOrADelete) {
  GlobalSettings().useForUpdateClause = true;
  Customer(1, "Ann");
  Customer(2, "Bea");
  Exec("INSERT INTO " + Table("ord") + " VALUES (10, 1, 5.00)");
  Exec("INSERT INTO " + Table("ord") + " VALUES (11, 1, 6.00)");
  // Another connection can lock the rows at once (PostgreSQL; SQLite has no row locks).
  auto unlocked = [&](const std::string& table, const std::string& where) {
    if (ThisBackend() != Backend::PostgreSQL) return true;
    const std::string r = Scalar("SELECT 1 FROM " + Table(table) + " WHERE " + where + " FOR UPDATE NOWAIT");
    EXPECT_EQ(r, "1") << table << " " << where;
    return r == "1";
  };
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(f, nullptr);
  Type(f, "Name", "Anne");
  Press(f, formid::kSave);
  ASSERT_EQ(f->Message(), "Record successfully stored");
  // The record reads for update only inside its transaction.
  EXPECT_FALSE(f->GetRecord()->ForUpdate());
  Press(f, formid::kNext);
  EXPECT_EQ(driver_.Text(Value(f, "Name")), "Bea");
  // Back on customer 1, whose two orders the calculated field counts.
  Press(f, formid::kPrevious);
  EXPECT_EQ(driver_.Text(Value(f, "OrderCount")), "2");
  EXPECT_TRUE(unlocked("cust", "CustNo IN (1, 2)"));
  EXPECT_TRUE(unlocked("ord", "CustNo = 1"));
  // A delete from the form's list: the same.
  driver_.Select(f->RelationshipControl(0, formid::kRelList), 0);
  // Deletes the first listed order, leaving one order for customer 1.
  Press(f, formid::kListDelete + 0);
  EXPECT_EQ(Row("ord", "COUNT(*)", "CustNo = 1"), "1");
  EXPECT_FALSE(f->GetRecord()->ForUpdate());
  EXPECT_TRUE(unlocked("cust", "CustNo IN (1, 2)"));
  EXPECT_TRUE(unlocked("ord", "CustNo = 1"));
  // And a delete of the form's record.
  TEditDlg* g = OpenOn(Load("cust", "CustNo", "2"));
  ASSERT_NE(g, nullptr);
  // Customer 2 has no orders, so this delete goes through, after which customer 1 must still be
  // free to lock.
  Press(g, formid::kDelete);
  EXPECT_EQ(g->Message(), "Record successfully deleted");
  EXPECT_FALSE(g->GetRecord()->ForUpdate());
  EXPECT_TRUE(unlocked("cust", "CustNo = 1"));
}

STORE_TEST(AutoCloseAfterStore) {
  // With this preference value a successful store closes the form, so its window no longer exists
  // afterwards.
  UserPreferences().autoClose = 2;
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  const win::HWND h = f->Window();
  Type(f, "CustNo", "4");
  Press(f, formid::kSave);
  EXPECT_FALSE(win::IsWindow(h));
  EXPECT_EQ(Row("cust", "CustNo", "CustNo = 4"), "4");
}

}  // namespace
}  // namespace varo::testing
