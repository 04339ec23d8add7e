// The live edit form on a real database: how each kind of field shows a value and reads it back,
// presets, auto-find, the relationship list with its count, and the form's status-line hints.
#include <gtest/gtest.h>

#include "config/preferences.h"
#include "config/settings.h"
#include "edit_fixture.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_values.h"
#include "forms/templates/attribute_layout.h"
#include "records/record.h"
#include "support/backend_suite.h"
#include "win/win.h"

namespace varo::testing {
namespace {

#define EDIT_SUITE VARO_BACKEND_SUITE(EditForm)
#define EDIT_TEST(name) TEST_F(EDIT_SUITE, name)
class EDIT_SUITE : public EditFormTest {};

int Index(TEditDlg* f, const char* name) { return f->GetEntity().AttributeIndex(FindAttribute(f->GetEntity(), name)); }

EDIT_TEST(EachKindOfFieldShowsItsValueAndReadsItBack) {
  Exec("INSERT INTO " + Table("cust") +
       " (CustNo, Name, Vip, Active, Kind, Since, Notes, Level) VALUES (1, 'Ann', NULL, 1, NULL, '1901-01-01', NULL, "
       "2)");
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->EditState(), EditFormState::kShowing);
  // A nullable check box without a value is indeterminate; a not-null one shows its value.
  EXPECT_EQ(win::SendMessageA(Value(f, "Vip"), win::BM_GETCHECK, 0, 0), win::BST_INDETERMINATE);
  EXPECT_EQ(win::SendMessageA(Value(f, "Active"), win::BM_GETCHECK, 0, 0), win::BST_CHECKED);
  // A nullable drop-list starts with its blank entry ("-" for one character) and shows it.
  const win::ControlSnapshot kind = driver_.Control(Value(f, "Kind"));
  ASSERT_EQ(kind.items.size(), 3u);
  EXPECT_EQ(kind.items[0], "-");
  EXPECT_EQ(kind.selected, 0);
  // "1901-01-01" is no date.
  EXPECT_FALSE(driver_.Control(Value(f, "Since")).hasValue);
  // The radio group on the secondary page shows item 2.
  const int level = Index(f, "Level");
  win::HWND gold = f->Control(1, formid::kRadioBase + formid::kRadioStep * level + 2);
  ASSERT_NE(gold, 0u);
  EXPECT_EQ(win::SendMessageA(gold, win::BM_GETCHECK, 0, 0), win::BST_CHECKED);

  // Read back unchanged: the same values.
  ASSERT_TRUE(f->ReadRecord());
  TDBRecord& r = *f->GetRecord();
  EXPECT_EQ(r.Value("Vip"), "");
  EXPECT_EQ(r.Value("Active"), "1");
  EXPECT_EQ(r.Value("Kind"), "");
  EXPECT_EQ(r.Value("Since"), "");
  EXPECT_EQ(r.Value("Level"), "2");

  // Edits reach the database through a store.
  driver_.Click(Value(f, "Vip"));  // indeterminate -> unchecked
  driver_.SelectText(Value(f, "Kind"), "Wholesale");
  driver_.Select(win::GetDlgItem(f->Window(), formid::kTabControl), 1);
  driver_.Click(f->Control(1, formid::kRadioBase + formid::kRadioStep * level + 1));
  Press(f, formid::kSave);
  EXPECT_EQ(f->Message(), "Record successfully stored");
  EXPECT_EQ(Row("cust", "Vip, Kind, Level, Since", "CustNo = 1"), "0|W|1|");
}

EDIT_TEST(BlankFormPresetsNotNullFieldsAndStoresNullableOnesEmpty) {
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->EditState(), EditFormState::kBlank);
  // Not-null check box and radio group never start empty.
  EXPECT_EQ(f->GetRecord()->Value("Active"), "0");
  EXPECT_EQ(f->GetRecord()->Value("Level"), "0");
  EXPECT_EQ(win::SendMessageA(Value(f, "Active"), win::BM_GETCHECK, 0, 0), win::BST_UNCHECKED);
  Type(f, "CustNo", "3");
  EXPECT_EQ(f->EditState(), EditFormState::kEdited);
  Type(f, "Name", "Bo");
  Press(f, formid::kSave);
  EXPECT_EQ(f->Message(), "Record successfully stored");
  EXPECT_EQ(Row("cust", "Name, Active, Level", "CustNo = 3"), "Bo|0|0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + Table("cust") + " WHERE CustNo = 3 AND Vip IS NULL AND Kind IS NULL"),
            "1");
}

EDIT_TEST(BlankFormShowsAndStoresTheDefaultOfACheckBox) {
  auto checked = [&](TEditDlg* f) { return win::SendMessageA(Value(f, "Mailing"), win::BM_GETCHECK, 0, 0); };
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(checked(f), win::BST_CHECKED);  // the model's default "1"
  Type(f, "CustNo", "4");
  Press(f, formid::kSave);
  EXPECT_EQ(f->Message(), "Record successfully stored");
  EXPECT_EQ(Row("cust", "Mailing, Active", "CustNo = 4"), "1|0");
  // The form, blank again for the next record, shows the default again.
  EXPECT_EQ(checked(f), win::BST_CHECKED);
  // A stored record keeps its own value, and an unticked default is stored as 0.
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level, Mailing) VALUES (5, 'Eve', 1, 0, 0)");
  TEditDlg* g = OpenOn(Load("cust", "CustNo", "5"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(checked(g), win::BST_UNCHECKED);
  TEditDlg* h = OpenBlank("cust");
  ASSERT_NE(h, nullptr);
  Type(h, "CustNo", "6");
  driver_.Click(Value(h, "Mailing"));
  Press(h, formid::kSave);
  EXPECT_EQ(Row("cust", "Mailing", "CustNo = 6"), "0");
}

EDIT_TEST(DefaultsShownOnABlankFormAreNoSearchCriteria) {
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level, Mailing) VALUES (7, 'Zed', 1, 0, 0)");
  UserPreferences().skipListBoxIfSingleFind = 1;
  // Find by example: the ticked default does not hide the customer without mailings.
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  Type(f, "Name", "Ze");
  Press(f, formid::kFind);
  EXPECT_EQ(driver_.Text(Value(f, "CustNo")), "7");
  // Auto-find by the key: the same.
  UserPreferences().autoFind = 1;
  TEditDlg* g = OpenBlank("cust");
  ASSERT_NE(g, nullptr);
  Type(g, "CustNo", "7");
  driver_.Focus(Value(g, "Name"));
  EXPECT_EQ(g->Message(), "Found record");
}

EDIT_TEST(OpeningAFormStoresNothing) {
  // The customer's stored count is stale on purpose: only a store may bring it up to date.
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level, OrderCount) VALUES (1, 'Ann', 1, 0, 99)");
  Exec("INSERT INTO " + Table("ord") + " VALUES (10, 1, 5.00)");
  TEditDlg* order = OpenOn(Load("ord", "OrderNo", "10"));
  ASSERT_NE(order, nullptr);
  TEditDlg* blank = OpenBlank("ord");
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(Row("cust", "OrderCount", "CustNo = 1"), "99");
  // The store does.
  Type(order, "Amount", "6");
  Press(order, formid::kSave);
  EXPECT_EQ(order->Message(), "Record successfully stored");
  EXPECT_EQ(Row("cust", "OrderCount", "CustNo = 1"), "1");
}

struct CloseCase {
  const char* how;  // "cancel", "close box", "escape"
  int answer;       // the button pressed in the question
  bool staysOpen;
  const char* stored;  // the name in the database afterwards
};

EDIT_TEST(ClosingWithUnsavedEditsAsksFirst) {
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level) VALUES (1, 'Ann', 1, 0)");
  auto close = [&](TEditDlg* f, const std::string& how) {
    if (how == "cancel") {
      Press(f, formid::kCancel);
    } else if (how == "close box") {
      driver_.Close(f->Window());
    } else {
      driver_.Focus(Value(f, "Name"));
      driver_.PressKey(win::VK_ESCAPE);
    }
    driver_.RunUntilIdle();
  };
  // Nothing changed (walking to another record is no edit): no question.
  for (const char* how : {"cancel", "close box", "escape"}) {
    SCOPED_TRACE(how);
    TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
    ASSERT_NE(f, nullptr);
    const win::HWND w = f->Window();
    Press(f, formid::kFirst);
    boxes_.clear();
    close(f, how);
    EXPECT_FALSE(win::IsWindow(w));
    EXPECT_TRUE(boxes_.empty());
  }
  const CloseCase cases[] = {
      {"cancel", mb::kIdCancel, true, "Ann"},
      {"close box", mb::kIdNo, false, "Ann"},
      {"escape", mb::kIdYes, false, "Bob"},
      {"close box", mb::kIdYes, false, "Bob"},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " answer " + std::to_string(c.answer));
    Run("UPDATE " + Table("cust") + " SET Name = 'Ann' WHERE CustNo = 1");
    TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
    ASSERT_NE(f, nullptr);
    const win::HWND w = f->Window();
    Type(f, "Name", "Bob");
    boxes_.clear();
    answers_ = {c.answer};
    close(f, c.how);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Save changes to this record?");
    EXPECT_EQ(boxes_[0].caption, "Customer");
    EXPECT_EQ(boxes_[0].flags & 0xF, mb::kYesNoCancel);
    EXPECT_EQ(win::IsWindow(w) != 0, c.staysOpen);
    EXPECT_EQ(Row("cust", "Name", "CustNo = 1"), c.stored);
    if (win::IsWindow(w)) win::DestroyWindow(w);
  }
  // A ticked check box is an edit too; Yes with a store that fails keeps the form open.
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  const win::HWND w = f->Window();
  driver_.Click(Value(f, "Vip"));
  boxes_.clear();
  answers_ = {mb::kIdYes};
  close(f, "cancel");
  ASSERT_GE(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Save changes to this record?");
  EXPECT_TRUE(win::IsWindow(w));  // no customer number: nothing stored
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + Table("cust")), "1");
}

EDIT_TEST(EndingTheProgramAsksEachFormWithUnsavedEdits) {
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level) VALUES (1, 'Ann', 1, 0)");
  TEditDlg* unchanged = OpenOn(Load("cust", "CustNo", "1"));
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(unchanged, nullptr);
  ASSERT_NE(f, nullptr);
  Type(f, "Name", "Bob");
  answers_ = {mb::kIdCancel};
  EXPECT_FALSE(ConfirmCloseEditForms());  // the program keeps running
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Save changes to this record?");
  answers_ = {mb::kIdYes};
  EXPECT_TRUE(ConfirmCloseEditForms());
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(Row("cust", "Name", "CustNo = 1"), "Bob");
}

EDIT_TEST(AutoFindFiresOnceWhenTheFocusLeavesTheKeys) {
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level) VALUES (7, 'Zed', 1, 0)");
  UserPreferences().autoFind = 1;
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  Type(f, "CustNo", "7");
  driver_.Focus(Value(f, "Name"));
  EXPECT_EQ(f->Message(), "Found record");
  EXPECT_EQ(driver_.Text(Value(f, "Name")), "Zed");
  EXPECT_TRUE(f->AutoFindDone());
  EXPECT_EQ(f->EditState(), EditFormState::kShowing);
  // Once found, moving through the fields finds nothing again.
  Type(f, "Name", "Changed");
  driver_.Focus(Value(f, "CustNo"));
  driver_.Focus(Value(f, "Name"));
  EXPECT_EQ(driver_.Text(Value(f, "Name")), "Changed");
  // Reset turns it on again; an unknown key reports so.
  Press(f, formid::kReset);
  EXPECT_FALSE(f->AutoFindDone());
  Type(f, "CustNo", "99");
  driver_.Focus(Value(f, "Name"));
  EXPECT_EQ(f->Message(), "Record not found");
}

EDIT_TEST(RelationshipListShowsTheRecordsOfTheRecordShown) {
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level) VALUES (1, 'Ann', 1, 0)");
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level) VALUES (2, 'Bea', 1, 0)");
  Exec("INSERT INTO " + Table("ord") + " VALUES (10, 1, 5.50)");
  Exec("INSERT INTO " + Table("ord") + " VALUES (11, 1, 7.00)");
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(f, nullptr);
  const win::HWND list = f->RelationshipControl(0, formid::kRelList);
  const win::HWND count = f->RelationshipControl(0, formid::kListCount);
  EXPECT_EQ(driver_.Control(list).itemCount, 2);
  EXPECT_EQ(driver_.Text(count), "(2)");
  ASSERT_FALSE(driver_.Control(list).rows.empty());
  EXPECT_EQ(driver_.Control(list).rows[0].cells.at(0), "10");
  // The calculated field counts the orders without storing anything.
  EXPECT_EQ(driver_.Text(Value(f, "OrderCount")), "2");
  // Walking to the next customer brings its (empty) list.
  Press(f, formid::kNext);
  EXPECT_EQ(driver_.Text(Value(f, "Name")), "Bea");
  EXPECT_EQ(driver_.Control(list).itemCount, 0);
  EXPECT_EQ(driver_.Text(count), "(0)");
}

EDIT_TEST(HintsNameTheControl) {
  GlobalSettings().fieldHelp = true;
  const Entity& e = E("cust");
  EXPECT_EQ(EditHintText(e, 112), "Display next Customer record");
  EXPECT_EQ(EditHintText(e, formid::kValue + 1), "Name: ");
  EXPECT_EQ(EditHintText(e, formid::kListAdd), "Add a new Order record to list");
  EXPECT_EQ(EditHintText(e, formid::kRelList),
            "List of Orders for this particular Customer (use buttons to right of list box)");
  EXPECT_EQ(EditHintText(e, 19549), "Run external processing/procedure/program");
  EXPECT_EQ(EditHintText(e, 9999), "");
}

EDIT_TEST(FormsHelpTopicIsTheTopicOfItsEditCommand) {
  // The menu's "EDIT <entity>" has topic 200 + the entity's index; its form has the same one.
  ASSERT_NE(OpenBlank("cust"), nullptr);
  EXPECT_EQ(HelpContext(), 200);
  TEditDlg* f = OpenBlank("ord");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(HelpContext(), 201);
  // F1 in a field of the form reaches the message-filter hooks, as in a modal dialog (the
  // application's hook asks the main window for the current topic).
  static std::vector<std::pair<int, win::WPARAM>> filtered;
  filtered.clear();
  const win::HHOOK hook = win::SetWindowsHookExA(
      win::WH_MSGFILTER,
      [](int code, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
        const auto* m = reinterpret_cast<const win::MSG*>(l);
        if (m->message == win::WM_KEYDOWN) filtered.emplace_back(code, m->wParam);
        return win::CallNextHookEx(0, code, w, l);
      },
      0, win::GetCurrentThreadId());
  win::MSG key{};
  key.hwnd = Value(f, "Amount");
  key.message = win::WM_KEYDOWN;
  key.wParam = win::VK_F1;
  WindowManager().RouteDialogMessage(&key);
  win::UnhookWindowsHookEx(hook);
  ASSERT_EQ(filtered.size(), 1u);
  EXPECT_EQ(filtered[0].first, win::MSGF_DIALOGBOX);
  EXPECT_EQ(filtered[0].second, static_cast<win::WPARAM>(win::VK_F1));
}

TEST(EditValues, NumbersAndBlankEntries) {
  EXPECT_EQ(edit::NormaliseNumber("1,234.50"), "1234.50");
  EXPECT_EQ(edit::NormaliseNumber("(12.5)"), "-12.5");
  EXPECT_EQ(edit::NormaliseNumber(""), "");
  EXPECT_EQ(edit::NormaliseNumber("12abc"), "12abc");  // left for the validation to report
  EXPECT_STREQ(edit::BlankEntryText(1), "-");
  EXPECT_STREQ(edit::BlankEntryText(5), "(---)");
  EXPECT_STREQ(edit::BlankEntryText(9), "(None)");
  EXPECT_STREQ(edit::BlankEntryText(0), "(None)");
}

}  // namespace
}  // namespace varo::testing
