// Record list boxes: column texts, row texts, count texts, paging through a long result, the
// registry of 20, and the lookup filter built from what the user typed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/lists/typed_list_boxes.h"
#include "lists_fixture.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo::testing {
namespace {

using VARO_BACKEND_SUITE(ListColumns) = ListsTest;

// Maps each column to the name of the attribute at its index, so that a whole column list can be
// checked against a plain list of names in one assertion.
std::vector<std::string> Names(const Entity& e, const std::vector<ListColumn>& columns) {
  std::vector<std::string> out;
  for (const ListColumn& c : columns) out.push_back(e.attributes[static_cast<size_t>(c.attribute)].name);
  return out;
}

TEST_F(VARO_BACKEND_SUITE(ListColumns), AutomaticColumnsLeaveOutShadowsAndTheOpenersForeignKeys) {
  const Entity& cust = E("cust");
  // Nine names in declaration order, including Secret and Hid, so automatic columns keep noShow
  // and hidden attributes and only mark them (noShow, width 0) instead of dropping them.
  const std::vector<std::string> all = {"CustNo", "Name", "Code", "Since", "Vip", "Size", "Pin", "Secret", "Hid"};
  // Empty, a leading blank and the three spellings of ORDER BY all mean "every column".
  for (const char* spec : {"", " Name", "ORDER BY Name", "order by Name", "Order By Name"}) {
    // The streamed spec tells which of the five spellings produced a different column list.
    EXPECT_EQ(Names(cust, ParseColumnSpec(cust, spec, nullptr)), all) << spec;
  }
  // Widths traced: Hid is hidden, so 0; Name has display length 20, longer than its label, so 20;
  // CustNo's label "Customer No" has 11 characters, more than its display length 8, so 11.
  const std::vector<ListColumn> columns = ParseColumnSpec(cust, "", nullptr);
  EXPECT_EQ(columns[8].width, 0) << "a hidden attribute gets an invisible column";
  EXPECT_EQ(columns[1].width, 20) << "display length wins over the shorter label";
  EXPECT_EQ(columns[0].width, 11) << "the label \"Customer No\" wins over display length 8";
  EXPECT_TRUE(columns[7].noShow);
  // The orders of a customer do not repeat the customer's number.
  const Entity& ord = E("ord");
  // With the cust-to-ord relationship as the opener, ord's CustNo column is left out, because
  // every row would show the opener's own number.
  EXPECT_EQ(Names(ord, ParseColumnSpec(ord, "", &R("cust", "Orders"))),
            (std::vector<std::string>{"OrderNo", "Amount"}));
}

TEST_F(VARO_BACKEND_SUITE(ListColumns), GivenColumnsWithQuotedHeadersAndWidths) {
  const Entity& cust = E("cust");
  // EntityColumnText gives cust's stored column spec, which holds quoted headers, explicit widths
  // and a name matching no attribute.
  const std::vector<ListColumn> c = ParseColumnSpec(cust, EntityColumnText(cust), nullptr);
  // Only four columns: parsing stops at the blank before ORDER BY, so the order part adds no
  // columns.
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(Names(cust, c), (std::vector<std::string>{"CustNo", "Name", "CustNo", "Code"}))
      << "an unknown name stands for attribute 0; the list ends at the blank before ORDER BY";
  EXPECT_EQ(c[1].header, "Customer's name");
  EXPECT_EQ(c[1].width, 30);
  EXPECT_EQ(c[2].header, "Customer No");
  // The escaped quote inside the quoted header is kept as one character of the header text.
  EXPECT_EQ(c[3].header, "Co\"de");
  EXPECT_EQ(c[3].width, 5) << "width 0: the larger of header length and display width";
  // Pixels: 7 per character of the larger of width and header, at least 40; 0 stays 0.
  EXPECT_EQ(ColumnPixels({0, "Customer's name", 30, false}), 210);
  // Width and header are both 2 characters, so 14 pixels, which is raised to the 40-pixel minimum.
  EXPECT_EQ(ColumnPixels({0, "Ab", 2, false}), 40);
  // The header's 18 characters exceed width 3, so the header decides: 7 * 18 = 126.
  EXPECT_EQ(ColumnPixels({0, "A long header text", 3, false}), 7 * 18);
  // Width 0 gives 0 pixels even with a six-character header, so a hidden column stays invisible.
  EXPECT_EQ(ColumnPixels({0, "Hidden", 0, false}), 0);
  // For cust the order columns come down to the key alone.
  EXPECT_EQ(EntityOrderColumns(cust), "CustNo");
}

TEST_F(VARO_BACKEND_SUITE(ListColumns), ListViewGetsOneColumnPerShownAttribute) {
  const win::HWND lv = MakeListView();
  // A box built on an existing list view adds the list-view columns itself; an empty spec gives
  // the automatic columns.
  TRecListBox box(lv, E("cust"), "", nullptr, nullptr);
  ASSERT_EQ(box.ShownAttributes().size(), 8u) << "the noshow attribute has no list-view column";
  const win::ControlSnapshot snap = driver_->Control(lv);
  ASSERT_EQ(snap.columns.size(), 8u);
  EXPECT_EQ(snap.columns[7].text, "Hid");
  // Hid keeps a zero-width column, so the eight columns line up with the eight tab-separated
  // fields of RowText(i, false).
  EXPECT_EQ(snap.columns[7].width, 0);
  // Name's width of 20 characters at 7 pixels each gives 140 pixels.
  EXPECT_EQ(snap.columns[1].width, 7 * 20);
  EXPECT_EQ(snap.extendedStyle, 0x31u) << "grid lines, full-row select, header drag and drop";
}

using VARO_BACKEND_SUITE(RowTexts) = ListsTest;

TEST_F(VARO_BACKEND_SUITE(RowTexts), ValuesAreShownAsTheUserReadsThem) {
  const win::HWND lv = MakeListView();
  TRecListBox box(lv, E("cust"), "", nullptr, nullptr);
  // The record is filled by attribute name; the box's list then takes ownership of it through
  // Append.
  auto record = std::make_unique<TDBRecord>(E("cust"));
  const std::vector<std::pair<const char*, const char*>> values = {
      {"CustNo", "7"}, {"Name", "Ann"},  {"Code", "AB"}, {"Since", "2024-05-01"}, {"Vip", "1"}, {"Size", "1"},
      {"Pin", "abcd"}, {"Secret", "s3"}, {"Hid", "9"}};
  for (auto [name, value] : values) record->SetValue(name, value);
  ASSERT_TRUE(box.List()->Append(std::move(record)));
  // Each field is formatted for display: the date as day/month/two-digit year, bit 1 as Y, Size
  // code index 1 as the item text Medium, and Pin masked, with Secret left out.
  EXPECT_EQ(box.RowText(0, false), "7\tAnn\tAB\t01/05/24\tY\tMedium\t****\t9");
  // Passing true adds the noShow attribute Secret, giving nine fields instead of eight.
  EXPECT_EQ(box.RowText(0, true), "7\tAnn\tAB\t01/05/24\tY\tMedium\t****\ts3\t9");
  EXPECT_EQ(box.RowText(1, false), "?") << "a missing record";

  // Bits, code indexes outside the list and empty values.
  auto other = std::make_unique<TDBRecord>(E("cust"));
  other->SetValue("Vip", "0");
  other->SetValue("Size", "7");
  ASSERT_TRUE(box.List()->Append(std::move(other)));
  // Values never set come out as empty fields between the tabs, bit 0 shows as N, and Size index
  // 7, which picks no item, stays as the stored "7".
  EXPECT_EQ(box.RowText(1, false), "\t\t\t\tN\t7\t\t");
  // SyncItemCount passes the list's count to the owner-data list view; the snapshot's cells then
  // come from the box's row texts, not from stored items.
  box.SyncItemCount();
  const win::ControlSnapshot snap = driver_->Control(lv);
  ASSERT_EQ(snap.rows.size(), 2u) << "the owner-data rows come from the box";
  EXPECT_EQ(snap.rows[0].cells[3], "01/05/24");
  EXPECT_EQ(snap.rows[1].cells[5], "7");
}

// What the form shows, the list shows: numbers in their number picture, a code-list value as the
// text of its item (a radio group's index, a drop-down's code), an editable combo's text as typed.
TEST_F(VARO_BACKEND_SUITE(RowTexts), NumbersInTheirPicturesAndCodesInTheFormsWords) {
  // Field order in every row below is No, Price, Cost, Share, Plain, Level, Kind, Free.
  TRecListBox box(MakeListView(), E("item"), "", nullptr, nullptr);
  struct Case {
    std::vector<std::pair<const char*, const char*>> values;
    const char* row;
  };
  // Traced: Price 4850 gets a thousands separator and two decimals; Cost -1234.5 becomes a
  // bracketed currency amount; Level 2 is the radio group's third item, Large; Kind "m " still
  // selects Medium, and an editable combo's "M" stays as typed.
  const std::vector<Case> cases = {
      {{{"No", "1"},
        {"Price", "4850"},
        {"Cost", "-1234.5"},
        {"Share", "12.5"},
        {"Plain", "12.5"},
        {"Level", "2"},
        {"Kind", "m "},
        {"Free", "M"}},
       "1\t4,850.00\t($1,234.50)\t12.5%\t12.5\tLarge\tMedium\tM"},
      {{{"No", "2"},
        {"Price", "12.5"},
        {"Cost", "0"},
        {"Share", "-5"},
        {"Level", "0"},
        {"Kind", "S"},
        {"Free", "Other"}},
       "2\t12.50\t$0.00\t(5.0)%\t\tSmall\tSmall\tOther"},
      // Values that choose no item, and what is no number, stay as stored.
      {{{"No", "3"}, {"Price", "abc"}, {"Level", "7"}, {"Kind", "X"}}, "3\tabc\t\t\t\t7\tX\t"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto record = std::make_unique<TDBRecord>(E("item"));
    for (auto [name, value] : cases[i].values) record->SetValue(name, value);
    ASSERT_TRUE(box.List()->Append(std::move(record)));
    EXPECT_EQ(box.RowText(static_cast<int>(i), false), cases[i].row) << i;
  }
  // The column is as wide as the longest item text ("Medium"), wider than the label.
  const std::vector<ListColumn> columns = ParseColumnSpec(E("item"), "", nullptr);
  // Index 5 is Level, the radio group, whose widest item text decides its width.
  EXPECT_EQ(columns[5].width, 6);
  EXPECT_EQ(columns[7].width, 6) << "an editable combo's value: its display length";
}

using VARO_BACKEND_SUITE(Paging) = ListsTest;

TEST_F(VARO_BACKEND_SUITE(Paging), ALongListComesAPageAtATime) {
  // Customer 1 has 100 orders, the only rows in this list; customer 2's three orders show that the
  // relationship filters by the opener's key.
  InsertOrders(1, 1, 100);
  InsertOrders(2, 500, 3);
  const win::HWND lv = MakeListView();
  TDBRecord customer(E("cust"));
  customer.SetValue("CustNo", "1");
  TViewRecListBox box(lv, &R("cust", "Orders"), &customer, nullptr);
  // The first load brings two pages: 2 * 16 = 32 rows.
  EXPECT_EQ(box.InitialCount(), 32);
  EXPECT_EQ(box.PageSize(), 16);
  EXPECT_EQ(box.Count(), 32);
  std::string text;
  box.CountText(text);
  EXPECT_EQ(text, "32 records found, more to come");
  // The list view's item count follows the box's Count after each load.
  EXPECT_EQ(win::SendMessageA(lv, win::LVM_GETITEMCOUNT, 0, 0), 32);
  EXPECT_EQ(box.RowText(0, false), "1\t1.25") << "the relationship's columns, in its order";

  // FetchMore adds one page of 16: 32 becomes 48.
  EXPECT_TRUE(box.FetchMore());
  EXPECT_EQ(box.Count(), 48);
  // The list view asks for rows at its end: a page more comes at once (and, as the view was
  // scrolled to the last row fetched, the rest from the queue right after; not run here).
  box.OnCacheHint(40, 47);
  // The hint ends at row 47, the last row fetched, so one page more comes: 48 becomes 64.
  EXPECT_EQ(box.Count(), 64);
  box.OnCacheHint(0, 10);
  EXPECT_EQ(box.Count(), 64) << "rows far from the end fetch nothing";
  // With 64 rows, row 50 lies within 16 rows of the end (64 - 16 = 48), so one more page comes.
  box.OnCacheHint(42, 50);
  EXPECT_EQ(box.Count(), 80) << "rows within a page of the end bring pages, so the list can scroll on";
  // FetchAll reads the remaining rows; once the result is complete, FetchMore has nothing to add
  // and returns false.
  EXPECT_TRUE(box.FetchAll());
  EXPECT_EQ(box.Count(), 100);
  EXPECT_TRUE(box.IsComplete());
  EXPECT_FALSE(box.FetchMore());
  box.CountText(text);
  EXPECT_EQ(text, "100 records found, search complete");
  EXPECT_EQ(win::SendMessageA(lv, win::LVM_GETITEMCOUNT, 0, 0), 100);

  // Reload keeps the selection and starts again with the first page.
  box.Select(20);
  // Reload goes back to the first 32 rows but keeps index 20 selected, which is OrderNo 21 because
  // the orders are numbered from 1.
  box.Reload();
  EXPECT_EQ(box.Count(), 32);
  EXPECT_EQ(box.SelectedIndex(), 20);
  ASSERT_NE(box.SelectedRecord(), nullptr);
  EXPECT_EQ(box.SelectedRecord()->Value("OrderNo"), "21");

  // Removing drops the record and the row.
  box.Remove(0);
  EXPECT_EQ(box.Count(), 31);
  EXPECT_EQ(win::SendMessageA(lv, win::LVM_GETITEMCOUNT, 0, 0), 31);
  // After removing row 0 (OrderNo 1), the former row 1 moves up to index 0.
  EXPECT_EQ(box.RowText(0, false), "2\t2.25");
}

TEST_F(VARO_BACKEND_SUITE(Paging), CountTextsInWordsAndInsideAnEditForm) {
  // Customer 1 has 40 orders (more than the 32 of the first load), customer 2 has one, and
  // customer 9 has none.
  InsertOrders(1, 1, 40);
  InsertOrders(2, 100, 1);
  struct Row {
    const char* customer;
    const char* plain;
  };
  // The plain texts pick "No records" for zero and the singular "record" for one.
  for (const Row& row : {Row{"9", "No records found, search complete"}, Row{"2", "1 record found, search complete"}}) {
    TDBRecord customer(E("cust"));
    customer.SetValue("CustNo", row.customer);
    TViewRecListBox box(MakeListView(), &R("cust", "Orders"), &customer, nullptr);
    std::string text;
    box.CountText(text);
    EXPECT_EQ(text, row.plain);
  }

  // A list of an edit form counts in brackets, with "..." while more are pending.
  class FakeForm : public TBaseDlg {
   public:
    // Setting kind_ to kEdit is what makes a list view created inside this dialog's window count
    // as inside an edit form.
    FakeForm() { kind_ = DialogKind::kEdit; }
  } form;
  // An in-memory popup dialog template, 200 by 100, turned into a real window that serves as the
  // parent of the list view.
  win::DialogTemplateWriter t(win::WS_POPUP, 0, 0, 200, 100, "Form");
  DlgTemplate block{t.Bytes()};
  const win::HWND formWindow = CreateDlgFromTemplate(&form, &block, 0, 0);
  ASSERT_NE(formWindow, 0u);
  TDBRecord customer(E("cust"));
  customer.SetValue("CustNo", "1");
  TViewRecListBox box(MakeListView(formWindow), &R("cust", "Orders"), &customer, nullptr);
  ASSERT_TRUE(box.InsideEditForm());
  std::string text;
  box.CountText(text);
  // 32 rows loaded out of 40, so the bracketed count carries "..."; after FetchAll it reads
  // "(40)".
  EXPECT_EQ(text, "(32...)");
  box.FetchAll();
  box.CountText(text);
  EXPECT_EQ(text, "(40)");
  win::DestroyWindow(formWindow);
}

TEST_F(VARO_BACKEND_SUITE(Paging), AllRecordsOfAnEntityAndFoundRecords) {
  InsertOrders(3, 10, 5);
  InsertOrders(4, 20, 2);
  // With no relationship, opener or list, only the entity given, the box lists every order of the
  // entity.
  TViewRecListBox all(MakeListView(), nullptr, nullptr, nullptr, &E("ord"));
  all.FetchAll();
  EXPECT_EQ(all.Count(), 7);
  // Columns OrderNo, CustNo and Amount; the first row is OrderNo 10, customer 3, amount 10.25.
  EXPECT_EQ(all.RowText(0, false), "10\t3\t10.25") << "all columns, ordered by the order text";

  // A list the caller filled with its own query (a menu's where clause) keeps it on reload.
  TDBRecList mine(E("ord"));
  // The caller's list runs its own where clause: only customer 4's orders, 20 and 21.
  ASSERT_TRUE(mine.LoadWhere("WHERE CustNo = 4 ORDER BY OrderNo", "", nullptr));
  // Passing the caller's list with the final true makes Reload run that same query again instead
  // of a generic one.
  TViewRecListBox where(MakeListView(), nullptr, nullptr, &mine, &E("ord"), true);
  EXPECT_EQ(where.Count(), 2);
  // A third order for customer 4 is added after the load; the reload has to pick it up.
  InsertOrders(4, 30, 1);
  where.Reload();
  where.FetchAll();
  // Count 3 shows that the reload reran the caller's WHERE CustNo = 4, and the new order 30 ends
  // up last in OrderNo order.
  EXPECT_EQ(where.Count(), 3);
  EXPECT_EQ(where.RowText(2, false), "30\t4\t30.25");

  TDBRecord example(E("ord"));
  example.SetValue("CustNo", "4");
  // The example record's filled value, CustNo 4, becomes the search condition: orders 20, 21 and
  // 30.
  TFindRecListBox found(MakeListView(), &example, nullptr);
  EXPECT_EQ(found.Count(), 3);
  EXPECT_EQ(found.RowText(1, false), "21\t4\t21.25");
}

using VARO_BACKEND_SUITE(Registry) = ListsTest;

TEST_F(VARO_BACKEND_SUITE(Registry), TheTwentyFirstBoxIsRefusedWithAMessage) {
  // Boxes created by earlier tests may still be registered, so the loop only fills the slots that
  // are left.
  const int before = RegisteredRecListBoxes();
  std::vector<std::unique_ptr<TRecListBox>> boxes;
  for (int i = before; i < kRecListBoxRegistrySize; ++i) {
    boxes.push_back(std::make_unique<TRecListBox>(MakeListView(), E("ord"), "", nullptr, nullptr));
  }
  // Filling the registry up to its size raises no message box.
  EXPECT_TRUE(ui_.boxes.empty());
  const win::HWND extra = MakeListView();
  // This box is one past the registry size; its construction shows the message but does not
  // register it.
  TRecListBox twentyFirst(extra, E("ord"), "", nullptr, nullptr);
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, "Cannot register any more RecListBoxes!");
  EXPECT_EQ(ui_.boxes[0].caption, "Registration");
  // Only the bits compared with the icon constant are checked, so other flag bits don't affect the
  // assertion.
  EXPECT_EQ(ui_.boxes[0].flags & 0xF0u, mb::kIconExclamation);
  // The refused box is not registered, while a box inside the registry is still found by its
  // window.
  EXPECT_EQ(FindRecListBox(extra), nullptr);
  EXPECT_EQ(FindRecListBox(boxes[3]->Window()), boxes[3].get());
  // A box that goes away frees its place.
  boxes.pop_back();
  // Destroying the last box in the vector freed its slot, so this one registers without a second
  // message (the count stays at 1).
  TRecListBox again(MakeListView(), E("ord"), "", nullptr, nullptr);
  EXPECT_EQ(FindRecListBox(again.Window()), &again);
  EXPECT_EQ(ui_.boxes.size(), 1u);
}

using VARO_BACKEND_SUITE(LookupFilter) = ListsTest;

TEST_F(VARO_BACKEND_SUITE(LookupFilter), WhatTheUserTypedCannotChangeTheStatement) {
  struct Case {
    const char* code;
    const char* day;
    const char* no;
    const char* filter;
  };
  // The cases cover: nothing typed, so only the order; a code as a prefix LIKE; a quote doubled
  // inside the literal; day and number joined with AND; two day values that add no condition; a
  // number that is not a number dropped; and quotes in the day doubled while "12;DROP" is dropped.
  const std::vector<Case> cases = {
      {"", "", "", "ORDER BY Code"},
      {"AB", "", "", "Code LIKE 'AB%' ORDER BY Code"},
      {"O'Brien", "", "", "Code LIKE 'O''Brien%' ORDER BY Code"},
      {"", "2024-05-01", "12", "Day = '2024-05-01' AND No=12 ORDER BY Code"},
      {"", "1901-01-01", "-1.5e2", "No=-1.5e2 ORDER BY Code"},
      {"", "1900-01-01", "1 OR 1=1", "ORDER BY Code"},
      {"", "x' OR '1'='1", "12;DROP", "Day = 'x'' OR ''1''=''1' ORDER BY Code"},
  };
  for (const Case& c : cases) {
    TDBRecord calling(E("use"));
    calling.SetValue("RCode", c.code);
    calling.SetValue("RDay", c.day);
    calling.SetValue("RNo", c.no);
    // The calling record's RCode, RDay and RNo hold what the user typed; the Ref relationship maps
    // them onto ref's Code, Day and No.
    TLookupRecListBox box(MakeListView(), R("use", "Ref"), &calling);
    std::string filter;
    // BuildFilter writes the condition and order text that the lookup runs against ref.
    box.BuildFilter(filter);
    EXPECT_EQ(filter, c.filter) << c.code << "|" << c.day << "|" << c.no;
  }
}

TEST_F(VARO_BACKEND_SUITE(LookupFilter), TheLookupListsOnlyWhatMatchesWhatIsTyped) {
  // Four ref rows: two with codes starting "AB", one holding a quote, and one that neither AB nor
  // O'Brien matches.
  Exec("INSERT INTO " + Table("ref") +
       " VALUES ('AB1', '2024-01-01', 1, 'a'), ('AB2', '2024-01-01', 2, 'b'), "
       "('O''Brien', '2024-01-01', 3, 'c'), ('Other', '2024-01-01', 4, 'd')");
  struct Case {
    const char* code;
    const char* no;
    int rows;
  };
  // Expected counts: prefix AB matches 2 rows, the quoted name 1, a number that isn't one adds no
  // condition and lists all 4, 3 matches 1, and zz matches none.
  for (const Case& c :
       {Case{"AB", "", 2}, Case{"O'Brien", "", 1}, Case{"", "1 OR 1=1", 4}, Case{"", "3", 1}, Case{"zz", "", 0}}) {
    TDBRecord calling(E("use"));
    calling.SetValue("RCode", c.code);
    calling.SetValue("RNo", c.no);
    TLookupRecListBox box(MakeListView(), R("use", "Ref"), &calling);
    box.FetchAll();
    EXPECT_EQ(box.Count(), c.rows) << c.code << "|" << c.no;
    // Ok() shows that every generated statement ran without a database error.
    EXPECT_TRUE(box.List()->Ok()) << c.code;
  }
  // No message box was raised, and the table still holds its 4 rows, so none of the typed values
  // altered the data.
  EXPECT_TRUE(ui_.boxes.empty()) << ui_.LastText();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + Table("ref")), "4");
}

}  // namespace
}  // namespace varo::testing
