// The edit form with the list windows: its relationship list reads on past its first page (the
// list view's cache hints, End, the background fetch) so that every row can be opened and deleted;
// a form opened from a view window walks that window's list from the record it shows; the find
// window's "&OK" turns auto-find off as a find does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/preferences.h"
#include "edit_fixture.h"
#include "forms/dialogs/window_manager.h"
#include "forms/lists/typed_list_boxes.h"
#include "forms/templates/attribute_layout.h"
#include "forms/windows/find_dlg.h"
#include "forms/windows/list_window_resources.h"
#include "forms/windows/view_dlg.h"
#include "records/record.h"
#include "records/record_list.h"
#include "support/backend_suite.h"
#include "win/win.h"

namespace varo::testing {
namespace {

#define FORM_LISTS_SUITE VARO_BACKEND_SUITE(FormLists)
class FORM_LISTS_SUITE : public EditFormTest {
 protected:
  void SetUp() override {
    EditFormTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level) VALUES (1, 'Ann', 1, 0), (2, 'Bob', 1, 0)");
  }
  // Orders first..last of a customer.
  void Orders(int customer, int first, int last) {
    std::string sql = "INSERT INTO " + Table("ord") + " VALUES ";
    for (int n = first; n <= last; ++n)
      sql += (n == first ? "" : ",") + ("(" + std::to_string(n) + ", " + std::to_string(customer) + ", 1.00)");
    Exec(sql);
  }
  // The edit form opened last that is not `except`.
  TEditDlg* NewestForm(TEditDlg* except) {
    TEditDlg* found = nullptr;
    for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h))
      if (TEditDlg* f = EditFormOf(h); f && f != except && f->Window() == h) found = f;
    return found;
  }
  int Items(win::HWND listView) { return static_cast<int>(win::SendMessageA(listView, win::LVM_GETITEMCOUNT, 0, 0)); }
};

TEST_F(FORM_LISTS_SUITE, TheRelationshipListReadsOnSoEveryRowCanBeOpenedAndDeleted) {
  Orders(1, 1, 40);
  TEditDlg* customer = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(customer, nullptr);
  const win::HWND list = customer->RelationshipControl(0, formid::kRelList);
  const win::HWND count = customer->RelationshipControl(0, formid::kListCount);
  ASSERT_NE(list, 0u);
  EXPECT_EQ(driver_.Text(count), "(32...)");

  // Scrolled to the last row there is: the list reads to its end and counts it.
  win::PostScroll(list, 31);
  driver_.RunUntilIdle();
  driver_.Control(list);  // the display's picture asks for the rows in sight
  driver_.RunUntilIdle();
  EXPECT_EQ(driver_.Text(count), "(40)");
  EXPECT_EQ(Items(list), 40);

  // The last row opens (in mode 1, at its place in the list) and can be deleted.
  driver_.Select(list, 39);
  Press(customer, formid::kListEdit + 0);
  TEditDlg* order = NewestForm(customer);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->OpeningMode(), 1);
  EXPECT_EQ(order->OpenerPosition(), 39);
  EXPECT_EQ(driver_.Text(Value(order, "OrderNo")), "40");
  win::DestroyWindow(order->Window());
  driver_.RunUntilIdle();
  UserPreferences().promptBeforeDelete = 0;
  driver_.Select(list, 39);
  Press(customer, formid::kListDelete + 0);
  EXPECT_EQ(Row("ord", "OrderNo", "OrderNo = 40"), "<no row>");

  // After the delete the list is read again: its first page at once, the rest while the form is
  // left alone.
  EXPECT_EQ(driver_.Text(count), "(32...)");
  driver_.AdvanceTime(100);
  EXPECT_EQ(driver_.Text(count), "(39)");
  EXPECT_EQ(Items(list), 39);

  // End reads to the end at once, too.
  Press(customer, formid::kRefresh);
  EXPECT_EQ(driver_.Text(count), "(32...)");
  driver_.Focus(list);
  driver_.PressKey(win::VK_END);
  EXPECT_EQ(driver_.Text(count), "(39)");
  EXPECT_EQ(win::SendMessageA(list, win::LVM_GETNEXTITEM, static_cast<win::WPARAM>(-1), win::LVNI_SELECTED), 38);
}

TEST_F(FORM_LISTS_SUITE, AFormOpenedFromAViewWindowWalksItsListFromTheRecordShown) {
  Orders(1, 1, 1);
  Orders(2, 2, 2);
  Orders(1, 3, 3);
  Orders(2, 4, 4);
  Orders(1, 5, 5);
  TEditDlg* customer = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(customer, nullptr);
  const Relationship& orders = E("cust").relationships[0];
  auto related = std::make_unique<TDBRecList>(E("ord"));
  ASSERT_TRUE(related->LoadRelated(orders.name, *customer->GetRecord()));
  const win::HWND view = OpenViewWindow(customer->Window(), &orders, customer->GetRecord(), std::move(related));
  ASSERT_NE(view, 0u);
  driver_.RunUntilIdle();

  driver_.Select(win::GetDlgItem(view, listwin::kList), 1, true);  // a double-click on order 3
  TEditDlg* order = NewestForm(customer);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->OpenerPosition(), 1);
  EXPECT_EQ(driver_.Text(Value(order, "OrderNo")), "3");
  Press(order, formid::kNext);
  EXPECT_EQ(driver_.Text(Value(order, "OrderNo")), "5") << "the next of the customer's orders, not of the table";
  Press(order, formid::kNext);
  EXPECT_EQ(order->Message(), "No more records in the list in this direction");
  Press(order, formid::kPrevious);
  EXPECT_EQ(driver_.Text(Value(order, "OrderNo")), "3");
}

// A form walking a view window's list to its end reads the list on; the window's rows and count
// text follow page by page.
TEST_F(FORM_LISTS_SUITE, TheViewWindowFollowsAFormWalkingItsList) {
  Orders(1, 1, 40);
  TEditDlg* customer = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(customer, nullptr);
  const Relationship& orders = E("cust").relationships[0];
  auto related = std::make_unique<TDBRecList>(E("ord"));
  ASSERT_TRUE(related->LoadRelated(orders.name, *customer->GetRecord()));
  const win::HWND view = OpenViewWindow(customer->Window(), &orders, customer->GetRecord(), std::move(related));
  ASSERT_NE(view, 0u);
  driver_.RunUntilIdle();
  const win::HWND message = win::GetDlgItem(view, listwin::kMessage);
  EXPECT_EQ(driver_.Text(message), "32 records found, more to come");
  driver_.Select(win::GetDlgItem(view, listwin::kList), 0, true);
  TEditDlg* order = NewestForm(customer);
  ASSERT_NE(order, nullptr);
  Press(order, formid::kLast);
  EXPECT_EQ(driver_.Text(Value(order, "OrderNo")), "40");
  EXPECT_EQ(Items(win::GetDlgItem(view, listwin::kList)), 40);
  EXPECT_EQ(driver_.Text(message), "40 records found, search complete");
}

TEST_F(FORM_LISTS_SUITE, TheFindWindowsOkTurnsAutoFindOff) {
  Orders(1, 10, 12);
  UserPreferences().warnOnFind = 0;
  TEditDlg* form = OpenBlank("ord");
  ASSERT_NE(form, nullptr);
  Type(form, "CustNo", "1");
  Press(form, formid::kFind);
  win::HWND find = 0;
  for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h))
    if (dynamic_cast<TFindDlg*>(WindowManager().ObjectOf(h))) find = h;
  ASSERT_NE(find, 0u) << "several orders found: the find window lists them";
  EXPECT_FALSE(form->AutoFindDone());
  driver_.PressKey(win::VK_RETURN);  // the first row is taken
  EXPECT_FALSE(win::IsWindow(find));
  EXPECT_EQ(driver_.Text(Value(form, "OrderNo")), "10");
  EXPECT_EQ(form->EditState(), EditFormState::kShowing);
  EXPECT_TRUE(form->AutoFindDone());
}

}  // namespace
}  // namespace varo::testing
