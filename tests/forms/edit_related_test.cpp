// The relationship buttons and run buttons of the edit form: a related record added through the
// list reaches the database and the list of the form that opened it; a list delete; to-one; view
// with a single record; a run button hands its command list and the field-values file over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "config/preferences.h"
#include "db/spy_log.h"
#include "edit_fixture.h"
#include "forms/dialogs/app_services.h"
#include "forms/dialogs/window_manager.h"
#include "forms/templates/attribute_layout.h"
#include "records/record.h"
#include "support/backend_suite.h"
#include "sys/profile.h"
#include "win/win.h"

namespace varo::testing {
namespace {

#define REL_SUITE VARO_BACKEND_SUITE(EditRelated)
#define REL_TEST(name) TEST_F(REL_SUITE, name)
class REL_SUITE : public EditFormTest {
 protected:
  // Runs the fixture's own set-up first and stops when the test is skipped or set-up failed
  // fatally, so the insert never runs against a database that was not prepared; every test here
  // then starts with customer 1, "Ann".
  void SetUp() override {
    EditFormTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level) VALUES (1, 'Ann', 1, 0)");
  }
  // The edit form opened last (the topmost one that is not `except`).
  TEditDlg* NewestForm(TEditDlg* except) {
    // Keeps overwriting `found`, so the last match in the window manager's order wins and nullptr
    // comes back when none matches; the `f->Window() == h` test skips windows for which EditFormOf
    // returns a form whose own window is a different one.
    TEditDlg* found = nullptr;
    for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h))
      if (TEditDlg* f = EditFormOf(h); f && f != except && f->Window() == h) found = f;
    return found;
  }
};

REL_TEST(OrderAddedThroughTheListIsTiedToTheCustomerAndListed) {
  TEditDlg* customer = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(customer, nullptr);
  // `kListAdd + 0` is the add button of relationship 0, the customer's order list; pressing it
  // opens a blank order form.
  Press(customer, formid::kListAdd + 0);
  // Passing the customer form excludes it, so only a form opened by the press can be found.
  TEditDlg* order = NewestForm(customer);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetEntity().name, E("ord").name);
  // The foreign key comes from the customer and is fixed by it.
  EXPECT_EQ(driver_.Text(Value(order, "CustNo")), "1");
  // Both the key field and the lookup button of the to-one relationship are disabled, so the order
  // cannot be moved to another customer from this form.
  EXPECT_FALSE(win::IsWindowEnabled(Value(order, "CustNo")));
  EXPECT_FALSE(win::IsWindowEnabled(order->RelationshipControl(0, formid::kLookup)));
  Type(order, "OrderNo", "12");
  // The thousands separator is dropped before the store, which is why the row matches `Amount =
  // 1250.5`.
  Type(order, "Amount", "1,250.50");
  Press(order, formid::kSave);
  EXPECT_EQ(order->Message(), "Record successfully stored");
  EXPECT_EQ(Row("ord", "COUNT(*)", "OrderNo = 12 AND CustNo = 1 AND Amount = 1250.5"), "1");
  // The customer form was told: its list and its calculated count follow.
  EXPECT_EQ(driver_.Text(customer->RelationshipControl(0, formid::kListCount)), "(1)");
  EXPECT_EQ(driver_.Text(Value(customer, "OrderCount")), "1");
}

REL_TEST(ListDeleteRemovesTheSelectedRecord) {
  Exec("INSERT INTO " + Table("ord") + " VALUES (10, 1, 1.00)");
  Exec("INSERT INTO " + Table("ord") + " VALUES (11, 1, 2.00)");
  // With this preference the delete asks first; the queued Yes answers that question.
  UserPreferences().promptBeforeDelete = 1;
  TEditDlg* customer = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(customer, nullptr);
  // Row 1 is the second listed order, 11, so 11 goes and 10 stays.
  driver_.Select(customer->RelationshipControl(0, formid::kRelList), 1);
  answers_ = {mb::kIdYes};
  Press(customer, formid::kListDelete + 0);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_[0].text, "Do you wish to delete this record?");
  EXPECT_EQ(Row("ord", "OrderNo", "OrderNo = 11"), "<no row>");
  EXPECT_EQ(Row("ord", "OrderNo", "OrderNo = 10"), "10");
  EXPECT_EQ(driver_.Text(customer->RelationshipControl(0, formid::kListCount)), "(1)");
}

REL_TEST(ListDeleteRunsInATransactionWhateverTheModelSays) {
  // The model's transaction switch is off, yet the log below must still show one around the
  // delete.
  GlobalModel().useTransactions = false;
  Exec("INSERT INTO " + Table("ord") + " VALUES (10, 1, 1.00)");
  TEditDlg* customer = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(customer, nullptr);
  driver_.Select(customer->RelationshipControl(0, formid::kRelList), 0);
  // The statement log is on only for the press, so the log read below holds just this delete's
  // statements.
  SqlSpyOn = true;
  Press(customer, formid::kListDelete + 0);
  SqlSpyOn = false;
  EXPECT_EQ(Row("ord", "OrderNo", "OrderNo = 10"), "<no row>");
  // The statement log shows the delete between the start of a transaction and its commit.
  const std::string log = dir_.Read("SQLSPY.LOG");
  // The commit is searched for from the delete's position onward, so a commit logged before the
  // delete does not count.
  const size_t start = log.find("Start transaction");
  const size_t del = log.find("DELETE FROM " + E("ord").name);
  ASSERT_NE(start, std::string::npos) << log;
  ASSERT_NE(del, std::string::npos) << log;
  EXPECT_LT(start, del) << log;
  EXPECT_NE(log.find("Commit", del), std::string::npos) << log;
}

REL_TEST(ListButtonsNeedAStoredRecord) {
  TEditDlg* blank = OpenBlank("cust");
  ASSERT_NE(blank, nullptr);
  // The customer form is blank, so there is no stored main record to relate an order to: a box is
  // shown and no form opens.
  Press(blank, formid::kListAdd + 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "You have not yet found/stored the main record.\nYou should do this first.");
  EXPECT_EQ(NewestForm(blank), nullptr);
}

REL_TEST(ToOneOpensTheReferredRecordOrABlankForm) {
  Exec("INSERT INTO " + Table("ord") + " VALUES (10, 1, 1.00)");
  auto order = Load("ord", "OrderNo", "10");
  TEditDlg* f = OpenOn(std::move(order));
  ASSERT_NE(f, nullptr);
  // Called directly rather than through a button; RunUntilIdle lets the new form finish opening
  // before it is looked for.
  f->OnToOne(0);
  driver_.RunUntilIdle();
  TEditDlg* customer = NewestForm(f);
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(customer->OpeningMode(), 1);
  EXPECT_EQ(driver_.Text(Value(customer, "Name")), "Ann");
  // Destroyed so the next NewestForm call cannot return this form again.
  win::DestroyWindow(customer->Window());
  // No customer 77 exists, so the to-one form opens blank (mode 0) instead of on a record.
  Type(f, "CustNo", "77");
  f->OnToOne(0);
  driver_.RunUntilIdle();
  customer = NewestForm(f);
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(customer->OpeningMode(), 0);
  EXPECT_EQ(driver_.Text(Value(customer, "Name")), "");
}

REL_TEST(RunButtonHandsItsCommandsAndTheRecordOver) {
  const std::string install = dir_.File("install");
  ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  ASSERT_TRUE(sys::WriteProfileString("VARO", "InstallPath", install));
  // The key `<entity name>:3` holds the command list of run button 3; button 4 has no entry, which
  // the end of the test relies on.
  dir_.Write("menu.ini", "[Run]\n" + E("cust").name + ":3=RUN report.exe;SHELL notes.txt\n");
  const std::string folder = dir_.path();
  Services().applicationDirectory = [folder] { return folder; };
  std::string ran;
  TDBRecord* seen = nullptr;
  // Captures what the form hands over and reports success instead of running any command.
  Services().runFormCommands = [&](win::HWND, const std::string& commands, TDBRecord* record) {
    ran = commands;
    seen = record;
    return true;
  };
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(f, nullptr);
  f->OnRunButton(3);
  EXPECT_EQ(ran, "RUN report.exe;SHELL notes.txt");
  EXPECT_EQ(seen, f->GetRecord());
  // The field-values file lands under the install path written to the profile; `rfind(..., 0) ==
  // 0` checks that it starts with the table line followed by one `name=value` line per field.
  const std::string values = dir_.Read("install/~FLDVALS.TMP");
  EXPECT_EQ(values.rfind("TABLE " + E("cust").name + "\nCustNo=1\nName=Ann\n", 0), 0u) << values;
  // A button without a command says so.
  f->OnRunButton(4);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().text, "No command specified in .INI file");
  EXPECT_EQ(boxes_.back().caption, "Cannot run command");
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace varo::testing
