// The view, lookup, find and expand windows, driven through the headless display with a stand-in
// for the edit form that opens them.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <vector>

#include "config/preferences.h"
#include "forms/dialogs/app_services.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/dialogs/window_manager.h"
#include "forms/windows/expand_dlg.h"
#include "forms/windows/find_dlg.h"
#include "forms/windows/lookup_dlg.h"
#include "forms/windows/record_form.h"
#include "forms/windows/resource_report.h"
#include "forms/windows/view_dlg.h"
#include "lists_fixture.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo::testing {
namespace {

using namespace win;
using win::HWND, win::WORD, win::DWORD, win::UINT;  // over the ODBC headers' names

// Stands in for the edit form: a dialog of the edit form's kind with a "?" button for relationship
// `r` at a known place and a value edit; it records what the windows ask of it.
class StandInForm : public TBaseDlg, public TRecordForm {
 public:
  explicit StandInForm(TDBRecord* record) : record_(record) { kind_ = DialogKind::kEdit; }
  TDBRecord* GetRecord() override { return record_; }
  const Relationship* GetOpenerRelationship() override { return nullptr; }
  void ShowRecordFrom(TDBRecord* record) override {
    record_->CopyFrom(*record);
    calls.push_back("ShowRecordFrom");
  }
  void Redisplay(HWND, bool) override { calls.push_back("Redisplay"); }
  void FocusFirstField() override { calls.push_back("FocusFirstField"); }
  void SetButtons(HWND, int mode) override { calls.push_back("SetButtons " + std::to_string(mode)); }
  void SetEditState(HWND, EditFormState state) override {
    calls.push_back("SetEditState " + std::to_string(static_cast<int>(state)));
  }
  void NotifyOthers() override { calls.push_back("NotifyOthers"); }
  // Reading the form moves the text of its edit (id 3000) into `readInto` of the record.
  bool ReadRecord() override {
    calls.push_back("ReadRecord");
    if (!readOk) return false;
    char text[64] = {};
    GetDlgItemTextA(window, 3000, text, sizeof text);
    if (!readInto.empty()) record_->SetValue(readInto, text);
    return true;
  }
  void SetAutoFindDone(bool done) override { calls.push_back("SetAutoFindDone " + std::to_string(done)); }

  std::vector<std::string> calls;
  HWND window = 0;
  std::string readInto;
  bool readOk = true;

 private:
  TDBRecord* record_;
};

class VARO_BACKEND_SUITE(ListWindows) : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetPreferences();
    Services() = AppServices{};
    RecordFormOpenerHook() = [this](OpenRecordFormArgs args) {
      opened.push_back(std::move(args));
      return HWND{0};
    };
  }
  void TearDown() override {
    RecordFormOpenerHook() = nullptr;
    Services() = AppServices{};
    ResetPreferences();
    ListsTest::TearDown();
  }
  // Opens the stand-in form with its "?" button (id 11000 + lookupRelationship) at (100, 40) dlu.
  HWND OpenForm(StandInForm& form, int lookupRelationship) {
    DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 300, 200, "Form");
    t.AddItem(0x80, "?", 11000 + lookupRelationship, 100, 40, 12, 12, WS_TABSTOP);
    t.AddItem(0x81, "", 3000, 10, 10, 80, 12, WS_TABSTOP);
    DlgTemplate block{t.Bytes()};
    const HWND h = CreateDlgFromTemplate(&form, &block, 0, 0);
    EXPECT_NE(h, 0u);
    form.window = h;
    return h;
  }
  std::string Message(HWND window) { return driver_->Text(GetDlgItem(window, listwin::kMessage)); }
  bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }
  RECT Rect(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
  }

  std::vector<OpenRecordFormArgs> opened;
};

TEST_F(VARO_BACKEND_SUITE(ListWindows), ViewWindowListsTheRelatedRecordsAndOpensForms) {
  InsertOrders(1, 1, 40);
  InsertOrders(2, 100, 2);
  TDBRecord customer(E("cust"));
  customer.SetValue("CustNo", "1");
  StandInForm form(&customer);
  const HWND formWindow = OpenForm(form, 0);
  const HWND view = OpenViewWindow(formWindow, &R("cust", "Orders"), &customer, nullptr);
  ASSERT_NE(view, 0u);
  EXPECT_EQ(driver_->Text(view), "View All Orders");
  EXPECT_EQ(Message(view), "32 records found, more to come");
  for (int id : {listwin::kAdd, listwin::kEdit, listwin::kDelete}) EXPECT_TRUE(Enabled(view, id)) << id;

  const HWND list = GetDlgItem(view, listwin::kList);
  ControlSnapshot snap = driver_->Control(list);
  ASSERT_FALSE(snap.rows.empty());
  EXPECT_EQ(snap.rows[0].cells, (std::vector<std::string>{"1", "1.25"}));
  ASSERT_EQ(snap.columns.size(), 2u);
  EXPECT_EQ(snap.columns[1].text, "Order's total");

  // "&Add": a new order for this customer, with the customer as opener.
  driver_->Click(GetDlgItem(view, listwin::kAdd));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].mode, 0);
  EXPECT_EQ(opened[0].record->Value("CustNo"), "1");
  EXPECT_EQ(opened[0].record->Value("OrderNo"), "");
  EXPECT_EQ(opened[0].openerRelationship, &R("cust", "Orders"));
  EXPECT_EQ(opened[0].openerRecord, &customer);
  // A double click edits a copy of that row.
  driver_->Select(list, 2, true);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].mode, 1);
  EXPECT_EQ(opened[1].record->Value("OrderNo"), "3");

  // Scrolling to the end of what is fetched brings a page more, and the count follows.
  SendMessageA(list, LVM_ENSUREVISIBLE, 31, FALSE);
  driver_->Control(list);
  EXPECT_EQ(Message(view), "40 records found, search complete");
  EXPECT_EQ(driver_->Control(list).itemCount, 40);

  // An edit form's store elsewhere reaches the window.
  InsertOrders(1, 41, 1);
  RecalculateListWindows(E("ord"));
  EXPECT_EQ(Message(view), "32 records found, more to come");
  DestroyWindow(formWindow);
  EXPECT_FALSE(IsWindow(view)) << "the view window goes with the form that opened it";
}

TEST_F(VARO_BACKEND_SUITE(ListWindows), ViewWindowDeletesInsideATransactionAndReportsFailure) {
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name) VALUES (1, 'Has orders'), (2, 'Free')");
  InsertOrders(1, 1, 2);
  UserPreferences().promptBeforeDelete = 1;
  const HWND view = OpenViewWindow(0, nullptr, nullptr, nullptr, &E("cust"));
  ASSERT_NE(view, 0u);
  EXPECT_EQ(driver_->Text(view), "View All Customers");
  EXPECT_EQ(Message(view), "2 records found, search complete");
  const HWND list = GetDlgItem(view, listwin::kList);

  // "No" keeps the record.
  driver_->Select(list, 1);
  ui_.answer = mb::kIdNo;
  driver_->Click(GetDlgItem(view, listwin::kDelete));
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, "Do you wish to delete this record?");
  EXPECT_EQ(ui_.boxes[0].caption, "Customer");
  EXPECT_EQ(ui_.boxes[0].flags, mb::kYesNo | mb::kIconQuestion | mb::kDefButton2);
  EXPECT_EQ(Count("cust"), "2");

  // A customer with orders cannot go: the engine's text, nothing changed.
  ui_.answer = mb::kIdYes;
  driver_->Select(list, 0);
  driver_->Click(GetDlgItem(view, listwin::kDelete));
  ASSERT_EQ(ui_.boxes.size(), 3u);
  EXPECT_EQ(ui_.boxes[2].caption, "Deletion failed");
  EXPECT_FALSE(ui_.boxes[2].text.empty());
  EXPECT_EQ(Count("cust"), "2");
  EXPECT_EQ(Count("ord"), "2");

  driver_->Select(list, 1);
  driver_->Click(GetDlgItem(view, listwin::kDelete));
  EXPECT_EQ(Count("cust"), "1");
  EXPECT_EQ(Message(view), "1 record found, search complete");

  // "Reca&lc" shows what another user added.
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name) VALUES (3, 'New')");
  driver_->Click(GetDlgItem(view, listwin::kRecalc));
  EXPECT_EQ(Message(view), "2 records found, search complete");
  // "&Report" without an output dialog says so; with one, it gets the list and its columns.
  driver_->Click(GetDlgItem(view, listwin::kReport));
  EXPECT_EQ(ui_.boxes.back().text, "Output of records is not available in this program.");
  std::vector<int> reported;
  Services().openOutputDialog = [&](HWND, TDBRecList* l, const std::vector<int>& columns) {
    reported = columns;
    EXPECT_EQ(l->RecordCount(), 2);
  };
  driver_->Click(GetDlgItem(view, listwin::kReport));
  // Every column of the list, the hidden "noshow" one included: the dialog leaves it out unless
  // "Output ALL fields" is checked.
  EXPECT_EQ(reported.size(), 9u);
  EXPECT_NE(std::find(reported.begin(), reported.end(), 7), reported.end());
  driver_->Click(GetDlgItem(view, listwin::kClose));
  EXPECT_FALSE(IsWindow(view));
}

TEST_F(VARO_BACKEND_SUITE(ListWindows), RightsSizeLayoutAndHelp) {
  Services().rightsInForce = [] { return true; };
  Services().userRights = [](HWND, const std::string&, bool) { return 1; };
  const HWND view = OpenViewWindow(0, nullptr, nullptr, nullptr, &E("ord"));
  ASSERT_NE(view, 0u);
  EXPECT_TRUE(Enabled(view, listwin::kAdd));
  EXPECT_TRUE(Enabled(view, listwin::kEdit));
  EXPECT_FALSE(Enabled(view, listwin::kDelete));
  // Without the right, a delete that reaches the window anyway does nothing.
  InsertOrders(5, 1, 1);
  driver_->Click(GetDlgItem(view, listwin::kRecalc));
  driver_->Select(GetDlgItem(view, listwin::kList), 0);
  SendMessageA(view, WM_COMMAND, MAKEWPARAM(listwin::kDelete, BN_CLICKED), 0);
  EXPECT_EQ(Count("ord"), "1");

  // It cannot be made smaller than it opened.
  const RECT opened = Rect(view);
  MINMAXINFO info{};
  SendMessageA(view, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, opened.right - opened.left);
  EXPECT_EQ(info.ptMinTrackSize.y, opened.bottom - opened.top);

  // Resized: one row of buttons along the bottom, the message line above, the list filling the rest.
  SendMessageA(view, WM_SIZE, SIZE_RESTORED, MAKELPARAM(900, 500));
  const int frameX = GetSystemMetrics(SM_CXDLGFRAME), frameY = GetSystemMetrics(SM_CYDLGFRAME);
  int x = 5, top = 0;
  for (int id : {listwin::kAdd, listwin::kEdit, listwin::kDelete, listwin::kRecalc, listwin::kReport, listwin::kClose,
                 listwin::kHelp}) {
    RECT r = Rect(GetDlgItem(view, id));
    POINT at{r.left, r.top};
    ScreenToClient(view, &at);
    const int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(at.x, x) << id;
    EXPECT_EQ(at.y + h, 500 - 1 - frameY) << id;
    x += w + w / 4;
    top = at.y;
  }
  RECT m = Rect(GetDlgItem(view, listwin::kMessage));
  POINT mAt{m.left, m.top};
  ScreenToClient(view, &mAt);
  EXPECT_EQ(mAt.x, 2);
  EXPECT_EQ(mAt.y, top - 25);
  RECT l = Rect(GetDlgItem(view, listwin::kList));
  EXPECT_EQ(l.right - l.left, 900 - 2 * frameX);
  EXPECT_EQ(l.bottom - l.top, 450);

  // The message line in the user's message colour.
  UserPreferences().errorMessagesColor = 0x00AA00;
  const ControlSnapshot message = driver_->Control(GetDlgItem(view, listwin::kMessage));
  EXPECT_TRUE(message.colors.set);
  EXPECT_EQ(message.colors.text, 0x00AA00u);

  // Help context: 400 + the entity's place in the model.
  SendMessageA(view, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(HelpContext(), 401);

  // Status-line hints with field help on.
  GlobalSettings().fieldHelp = true;
  ui_.status.clear();
  SendMessageA(view, WM_COMMAND, MAKEWPARAM(listwin::kRecalc, 15), 0);
  SendMessageA(view, WM_COMMAND, MAKEWPARAM(listwin::kList, 15), 0);
  SetFocus(GetDlgItem(view, listwin::kRecalc));
  SetFocus(GetDlgItem(view, listwin::kList));
  ASSERT_GE(ui_.status.size(), 3u);
  EXPECT_NE(ui_.status[0].find("Refresh list box - use if another network user has altered list"), std::string::npos);
  EXPECT_EQ(ui_.status[1].substr(ui_.status[1].find(':') + 1), "");
  EXPECT_NE(ui_.status.back().find("Lists all Order records in the database"), std::string::npos);
}

TEST_F(VARO_BACKEND_SUITE(ListWindows), LookupOpensUnderItsButtonAndCopiesTheMarkedKeys) {
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name) VALUES (1, 'One'), (2, 'Two'), (3, 'Three')");
  TDBRecord order(E("ord"));
  order.SetValue("OrderNo", "5");
  StandInForm form(&order);
  const Relationship& customer = R("ord", "Customer");
  const HWND formWindow = OpenForm(form, E("ord").RelationshipIndex(&customer));
  const HWND lookup = static_cast<HWND>(OpenLookupWindow(formWindow, customer, &order));
  ASSERT_NE(lookup, 0u) << "lookup type 3 opens modeless";
  EXPECT_EQ(driver_->Text(lookup), "Select Customer");
  EXPECT_EQ(Message(lookup), "3 records found, search complete");
  const RECT button = Rect(driver_->FindControl(formWindow, 11000 + E("ord").RelationshipIndex(&customer)));
  const RECT placed = Rect(lookup);
  EXPECT_EQ(placed.left, button.left + 2);
  EXPECT_EQ(placed.top, button.bottom + 2);

  driver_->Select(GetDlgItem(lookup, listwin::kList), 1);
  driver_->Click(GetDlgItem(lookup, listwin::kOK));
  EXPECT_EQ(order.Value("CustNo"), "2");
  EXPECT_EQ(form.calls, (std::vector<std::string>{"ReadRecord", "Redisplay"}));
  EXPECT_FALSE(IsWindow(lookup));
  DestroyWindow(formWindow);
}

TEST_F(VARO_BACKEND_SUITE(ListWindows), ModalLookupCopiesOnlyMarkedKeysAndCancelCopiesNothing) {
  Exec("INSERT INTO " + Table("ref") + " VALUES ('AB1', '2024-01-01', 7, 'a'), ('AB2', '2024-02-02', 8, 'b')");
  TDBRecord user(E("use"));
  user.SetValue("RCode", "AB");
  StandInForm form(&user);
  const Relationship& ref = R("use", "Ref");
  const HWND formWindow = OpenForm(form, 0);
  driver_->WhenModal([&](HeadlessDriver& d) {
    const HWND lookup = d.TopModalDialog();
    EXPECT_EQ(d.Text(lookup), "Select Reference");
    EXPECT_EQ(GetDlgItem(lookup, listwin::kAdd), 0u) << "the type-0 lookup has no add button";
    d.Select(GetDlgItem(lookup, listwin::kList), 1);
    d.Click(GetDlgItem(lookup, listwin::kOK));
  });
  EXPECT_EQ(OpenLookupWindow(formWindow, ref, &user), 1);
  EXPECT_EQ(user.Value("RCode"), "AB2");
  EXPECT_EQ(user.Value("RDay"), "2024-02-02");
  EXPECT_EQ(user.Value("RNo"), "") << "a foreign key without the copy marker stays as it was";

  driver_->WhenModal([&](HeadlessDriver& d) {
    const HWND lookup = d.TopModalDialog();
    d.Select(GetDlgItem(lookup, listwin::kList), 0);
    d.Click(GetDlgItem(lookup, listwin::kCancel));
  });
  EXPECT_EQ(OpenLookupWindow(formWindow, ref, &user), 0);
  EXPECT_EQ(user.Value("RCode"), "AB2");
  DestroyWindow(formWindow);
}

TEST_F(VARO_BACKEND_SUITE(ListWindows), LookupStaysOnTheDesktop) {
  struct Case {
    RECT button;
    int x, y;
  };
  // A 300 x 200 window on a 1024 x 768 desktop.
  for (const Case& c : {Case{{100, 100, 120, 112}, 102, 114}, Case{{900, 100, 920, 112}, 724, 114},
                        Case{{100, 700, 120, 712}, 102, 568}, Case{{1000, 760, 1020, 770}, 724, 568}}) {
    const POINT at = LookupPosition(c.button, 300, 200, 1024, 768);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

TEST_F(VARO_BACKEND_SUITE(ListWindows), FindWindowFillsTheFormThatOpenedIt) {
  InsertOrders(7, 1, 3);
  TDBRecord example(E("ord"));
  example.SetValue("CustNo", "7");
  StandInForm form(&example);
  const HWND formWindow = OpenForm(form, 0);
  auto list = std::make_unique<TDBRecList>(E("ord"));
  const HWND find = OpenFindWindow(formWindow, &example, std::move(list));
  ASSERT_NE(find, 0u);
  EXPECT_EQ(driver_->Text(find), "Found: All Orders");
  EXPECT_EQ(Message(find), "3 records found, search complete");
  // "&OK" with nothing selected closes and changes nothing.
  LVITEMA none;
  none.state = 0;
  none.stateMask = LVIS_SELECTED;
  SendMessageA(GetDlgItem(find, listwin::kList), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(&none));
  driver_->Click(GetDlgItem(find, listwin::kOK));
  EXPECT_FALSE(IsWindow(find));
  EXPECT_TRUE(form.calls.empty());

  const HWND again = OpenFindWindow(formWindow, &example, nullptr);
  driver_->Select(GetDlgItem(again, listwin::kList), 2);
  driver_->Click(GetDlgItem(again, listwin::kOK));
  EXPECT_EQ(form.calls, (std::vector<std::string>{"ShowRecordFrom", "SetButtons 1", "SetEditState 0",
                                                  "SetAutoFindDone 1", "FocusFirstField"}));
  EXPECT_EQ(example.Value("OrderNo"), "3");
  EXPECT_FALSE(IsWindow(again));
  DestroyWindow(formWindow);
}

// The first screen comes at once; the rest follows in the background while the loop is idle (the
// headless clock runs the timer), and End or a scroll to the last row fetches to the end at once.
TEST_F(VARO_BACKEND_SUITE(ListWindows), ViewWindowOfTenThousandRecordsCanBeWalkedToItsEnd) {
  constexpr int kTotal = 10000;
  InsertOrders(1, 1, kTotal);
  const HWND view = OpenViewWindow(0, nullptr, nullptr, nullptr, &E("ord"));
  ASSERT_NE(view, 0u);
  const HWND list = GetDlgItem(view, listwin::kList);
  auto itemCount = [&] { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); };
  EXPECT_EQ(Message(view), "32 records found, more to come");
  EXPECT_EQ(itemCount(), 32);

  // End: the list reads to its end first, then the last row is selected and shown.
  driver_->Focus(list);
  driver_->PressKey(VK_END);
  EXPECT_EQ(itemCount(), kTotal);
  EXPECT_EQ(Message(view), "10000 records found, search complete");
  EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), kTotal - 1);
  ControlSnapshot snap = driver_->Control(list);
  ASSERT_FALSE(snap.rows.empty());
  EXPECT_EQ(snap.rows.back().index, kTotal - 1);
  EXPECT_EQ(snap.rows.back().cells[0], "10000");

  // The scroll box dragged to the bottom: the view shows the last row fetched, the rest comes.
  driver_->Click(GetDlgItem(view, listwin::kRecalc));
  EXPECT_EQ(itemCount(), 32);
  PostScroll(list, 31);
  driver_->RunUntilIdle();
  driver_->Control(list);  // the display's picture asks for the rows in sight
  driver_->RunUntilIdle();
  EXPECT_EQ(itemCount(), kTotal);
  EXPECT_EQ(Message(view), "10000 records found, search complete");

  // Left alone, the window reads on by itself, a batch at a time, and the count follows.
  driver_->Click(GetDlgItem(view, listwin::kRecalc));
  EXPECT_EQ(itemCount(), 32);
  driver_->AdvanceTime(TPartialRecListBox::kIdleMs);
  const int afterOne = itemCount();
  EXPECT_GT(afterOne, 32);
  EXPECT_LT(afterOne, kTotal);
  EXPECT_EQ(Message(view), std::to_string(afterOne) + " records found, more to come");
  driver_->AdvanceTime(100 * TPartialRecListBox::kIdleMs);
  EXPECT_EQ(itemCount(), kTotal);
  EXPECT_EQ(Message(view), "10000 records found, search complete");
  EXPECT_EQ(driver_->Control(list).itemCount, kTotal);
  DestroyWindow(view);
}

// "&Edit" and a double-click hand the form the window's list and the record's place in it, so the
// form's navigation walks the list from there; "&Edit" with nothing selected opens a new record.
TEST_F(VARO_BACKEND_SUITE(ListWindows), ViewWindowFormsWalkTheListFromTheirRecord) {
  InsertOrders(1, 1, 5);
  TDBRecord customer(E("cust"));
  customer.SetValue("CustNo", "1");
  StandInForm form(&customer);
  const HWND formWindow = OpenForm(form, 0);
  const HWND view = OpenViewWindow(formWindow, &R("cust", "Orders"), &customer, nullptr);
  ASSERT_NE(view, 0u);
  const HWND list = GetDlgItem(view, listwin::kList);
  auto* window = dynamic_cast<TViewDlg*>(WindowManager().ObjectOf(view));
  ASSERT_NE(window, nullptr);

  driver_->Click(GetDlgItem(view, listwin::kEdit));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].mode, 0) << "nothing selected: a new record, not an edit";
  EXPECT_EQ(opened[0].openerPosition, -1);
  EXPECT_EQ(opened[0].record->Value("CustNo"), "1");
  EXPECT_EQ(opened[0].record->Value("OrderNo"), "");

  driver_->Select(list, 2, true);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].mode, 1);
  EXPECT_EQ(opened[1].record->Value("OrderNo"), "3");
  EXPECT_EQ(opened[1].openerList, window->ListBox()->List());
  EXPECT_EQ(opened[1].openerPosition, 2);
  driver_->Select(list, 4);
  driver_->Click(GetDlgItem(view, listwin::kEdit));
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2].openerPosition, 4);
  EXPECT_EQ(opened[2].parent, view);

  // A window of a menu's query (no relationship): the form walks that list too, and belongs to it.
  auto mine = std::make_unique<TDBRecList>(E("ord"));
  ASSERT_TRUE(mine->LoadWhere("WHERE OrderNo > 2 ORDER BY OrderNo", "", nullptr));
  const HWND all = OpenViewWindow(0, nullptr, nullptr, std::move(mine), &E("ord"), true);
  ASSERT_NE(all, 0u);
  driver_->Select(GetDlgItem(all, listwin::kList), 1, true);
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[3].record->Value("OrderNo"), "4");
  EXPECT_EQ(opened[3].openerPosition, 1);
  EXPECT_NE(opened[3].openerList, nullptr);
  EXPECT_EQ(opened[3].openerRelationship, nullptr);
  EXPECT_EQ(opened[3].parent, all);
  DestroyWindow(all);
  DestroyWindow(formWindow);
}

// A modeless lookup reads the form before it copies the keys: what was typed meanwhile stays.
TEST_F(VARO_BACKEND_SUITE(ListWindows), ModelessLookupKeepsWhatWasTypedInTheForm) {
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name) VALUES (1, 'One'), (2, 'Two')");
  TDBRecord order(E("ord"));
  order.SetValue("OrderNo", "5");
  StandInForm form(&order);
  form.readInto = "Amount";
  const Relationship& customer = R("ord", "Customer");
  const HWND formWindow = OpenForm(form, E("ord").RelationshipIndex(&customer));
  const HWND lookup = static_cast<HWND>(OpenLookupWindow(formWindow, customer, &order));
  ASSERT_NE(lookup, 0u);
  driver_->SetText(GetDlgItem(formWindow, 3000), "9.50");  // typed while the lookup is open

  // A value the form refuses: nothing is copied and the lookup stays for another try.
  form.readOk = false;
  driver_->Select(GetDlgItem(lookup, listwin::kList), 1);
  driver_->Click(GetDlgItem(lookup, listwin::kOK));
  EXPECT_TRUE(IsWindow(lookup));
  EXPECT_EQ(order.Value("CustNo"), "");

  form.readOk = true;
  form.calls.clear();
  driver_->Click(GetDlgItem(lookup, listwin::kOK));
  EXPECT_FALSE(IsWindow(lookup));
  EXPECT_EQ(order.Value("CustNo"), "2");
  EXPECT_EQ(order.Value("Amount"), "9.50");
  EXPECT_EQ(form.calls, (std::vector<std::string>{"ReadRecord", "Redisplay"}));
  DestroyWindow(formWindow);
}

// The find and lookup windows open on their first row, selected and focused: Enter takes it. The
// view window does not choose for the user.
TEST_F(VARO_BACKEND_SUITE(ListWindows), FindAndLookupOpenOnTheirFirstRow) {
  Exec("INSERT INTO " + Table("cust") + " (CustNo, Name) VALUES (1, 'One'), (2, 'Two')");
  InsertOrders(7, 1, 3);
  TDBRecord example(E("ord"));
  example.SetValue("CustNo", "7");
  StandInForm form(&example);
  const HWND formWindow = OpenForm(form, E("ord").RelationshipIndex(&R("ord", "Customer")));
  const HWND find = OpenFindWindow(formWindow, &example, nullptr);
  ASSERT_NE(find, 0u);
  driver_->RunUntilIdle();
  const HWND findList = GetDlgItem(find, listwin::kList);
  EXPECT_EQ(GetFocus(), findList);
  EXPECT_EQ(SendMessageA(findList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
  EXPECT_EQ(SendMessageA(findList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0);
  driver_->PressKey(VK_RETURN);
  EXPECT_FALSE(IsWindow(find));
  EXPECT_EQ(example.Value("OrderNo"), "1");

  TDBRecord order(E("ord"));
  order.SetValue("OrderNo", "9");
  StandInForm orderForm(&order);
  const Relationship& customer = R("ord", "Customer");
  const HWND orderWindow = OpenForm(orderForm, E("ord").RelationshipIndex(&customer));
  const HWND lookup = static_cast<HWND>(OpenLookupWindow(orderWindow, customer, &order));
  ASSERT_NE(lookup, 0u);
  driver_->RunUntilIdle();
  EXPECT_EQ(GetFocus(), GetDlgItem(lookup, listwin::kList));
  driver_->PressKey(VK_RETURN);
  EXPECT_FALSE(IsWindow(lookup));
  EXPECT_EQ(order.Value("CustNo"), "1");

  const HWND view = OpenViewWindow(0, nullptr, nullptr, nullptr, &E("cust"));
  ASSERT_NE(view, 0u);
  EXPECT_EQ(SendMessageA(GetDlgItem(view, listwin::kList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED),
            -1);
  DestroyWindow(view);
  DestroyWindow(orderWindow);
  DestroyWindow(formWindow);
}

// Windows that would open on top of each other cascade: each new one moves down and right by a
// caption until its corner is free; a place given up is taken again.
TEST_F(VARO_BACKEND_SUITE(ListWindows), NewWindowsCascade) {
  std::vector<HWND> views;
  for (int i = 0; i < 3; ++i) {
    views.push_back(OpenViewWindow(0, nullptr, nullptr, nullptr, &E("cust")));
    ASSERT_NE(views.back(), 0u);
    ShowWindow(views.back(), SW_SHOW);
  }
  const int step = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  const RECT first = Rect(views[0]);
  for (int i = 1; i < 3; ++i) {
    const RECT r = Rect(views[static_cast<size_t>(i)]);
    EXPECT_EQ(r.left, first.left + i * step) << i;
    EXPECT_EQ(r.top, first.top + i * step) << i;
    EXPECT_EQ(r.right - r.left, first.right - first.left) << "the size stays";
  }
  DestroyWindow(views[1]);
  const HWND again = OpenViewWindow(0, nullptr, nullptr, nullptr, &E("cust"));
  ASSERT_NE(again, 0u);
  EXPECT_EQ(Rect(again).top, first.top + step);
  DestroyWindow(again);
  DestroyWindow(views[0]);
  DestroyWindow(views[2]);
}

TEST_F(VARO_BACKEND_SUITE(ListWindows), ExpandWritesBackOnlyOnClose) {
  TDBRecord customer(E("cust"));
  StandInForm form(&customer);
  const HWND formWindow = OpenForm(form, 0);
  const HWND value = GetDlgItem(formWindow, 3000);
  SetWindowTextA(value, "short");
  const Attribute& name = *FindAttribute(E("cust"), "Name");
  // Closed with the system close box: the edit is discarded.
  driver_->WhenModal([&](HeadlessDriver& d) {
    const HWND expand = d.TopModalDialog();
    EXPECT_EQ(d.Text(expand), "Name");
    EXPECT_EQ(d.Text(GetDlgItem(expand, listwin::kExpandEdit)), "short");
    d.SetText(GetDlgItem(expand, listwin::kExpandEdit), "discarded");
    d.Close(expand);
  });
  EXPECT_EQ(OpenExpandWindow(formWindow, value, name), 0);
  EXPECT_EQ(driver_->Text(value), "short");
  // "&Close" writes back; the edit takes no more than the attribute's display length.
  driver_->WhenModal([&](HeadlessDriver& d) {
    const HWND expand = d.TopModalDialog();
    EXPECT_EQ(SendMessageA(GetDlgItem(expand, listwin::kExpandEdit), EM_GETLIMITTEXT, 0, 0), 20);
    d.SetText(GetDlgItem(expand, listwin::kExpandEdit), "a longer text");
    d.Click(GetDlgItem(expand, listwin::kClose));
  });
  EXPECT_EQ(OpenExpandWindow(formWindow, value, name), 1);
  EXPECT_EQ(driver_->Text(value), "a longer text");
  DestroyWindow(formWindow);
}

TEST(VARO_BACKEND_SUITE(ResourceReport), CountsDialogsAndBrushes) {
  EXPECT_EQ(ResourceReportText(5, 100, 3),
            "5 Dialog Handles out of 100 used (5%)\n3 Brush Handles out if 128 used (2%)");
  EXPECT_EQ(ResourceReportText(100, 100, 128),
            "100 Dialog Handles out of 100 used (100%)\n128 Brush Handles out if 128 used (100%)");
}

}  // namespace
}  // namespace varo::testing
