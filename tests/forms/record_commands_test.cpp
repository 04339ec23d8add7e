// The edit form's record commands without a window: a stand-in view reads scripted edits into the
// record, answers the questions from a script and records what the commands asked of it; the
// database and the record are checked after each command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../db/db_backend.h"
#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "db/environment.h"
#include "forms/edit/record_commands.h"
#include "forms/lists/list_columns.h"
#include "model/model.h"
#include "model/model_options.h"
#include "records/record.h"
#include "records/record_list.h"
#include "support/backend_suite.h"
#include "support/global_model.h"
#include "support/temp_dir.h"
#include "support/per_process.h"

namespace varo::testing {
namespace {

// {P} is replaced by test::PerProcess through P(), so each process gets its own entities and
// tables; useTransactions lets a declined cascade roll back.
constexpr const char* kModel = R"yaml(
name: shop
useTransactions: true
entities:
  - name: cust{P}
    title: Customer
    viewClause: ORDER BY CustNo
    attributes:
      - {name: CustNo, label: Customer, sqlType: INTEGER, displayLength: 6, key: true, mandatory: true}
      - {name: Name, label: Name, sqlType: VARCHAR(20), displayLength: 20}
    relationships:
      - {name: Orders, withent: ord{P}, caption: Orders, revname: Customer, primaryentname: cust{P},
         foreignentname: ord{P}, showOnForeignSide: true, placement: 2}
  - name: ord{P}
    title: Order
    viewClause: ORDER BY OrderNo
    attributes:
      - {name: OrderNo, label: Order, sqlType: INTEGER, displayLength: 6, key: true, mandatory: true}
      - {name: CustNo, label: Customer, sqlType: INTEGER, displayLength: 6, foreignrelname: Customer,
         primattrname: CustNo}
    relationships:
      - {name: Customer, withent: cust{P}, caption: Customer, revname: Orders, primaryentname: cust{P},
         foreignentname: ord{P}, placement: 0}
)yaml";

constexpr const char* kChangedByOther =
    "Record has been changed by another user.\n\nOverwrite the other user's changes (YES) or reload "
    "the record and lose your changes (NO)?";
constexpr unsigned kDefButton3 = 0x200;

// One message as the view received it; questions from Ask keep an empty caption.
struct Box {
  std::string text, caption;
  unsigned flags = 0;
};

// The form as the commands see it. Its "controls" are the edits of the script: every read moves
// them into the record (as a read of the form does), and showing a record replaces them.
class ScriptedView : public RecordCommandView {
 public:
  // The view refers to the record the commands work on, so the record has to outlive the view.
  explicit ScriptedView(TDBRecord& record) : record_(record) {}

  std::vector<std::pair<std::string, std::string>> edits;  // attribute, text
  bool refuseRead = false;
  // Mutable because Ask is const; each question takes the next answer from the front.
  mutable std::deque<int> answers;  // the buttons pressed, in order
  mutable std::vector<Box> questions;
  std::vector<Box> alerts;
  std::vector<std::string> events;  // what was asked of the form, in order (the message line apart)
  std::string message;              // the message line now
  EditFormState state = EditFormState::kEdited;
  bool autoFindDone = true;
  bool open = true, fromList = false, closeOnNotify = false;
  // closeAtKeepAlive names the KeepAlive call that closes the form; with 0 the incremented counter
  // never equals it.
  int keepAlives = 0, closeAtKeepAlive = 0;  // 0: the form stays open while the list is read on
  // Starts at -2, so a test can tell "never marked" apart from a marked position of -1.
  int marked = -2;
  std::unique_ptr<TDBRecList> found;

  // A refused read is logged but changes nothing; otherwise every scripted edit becomes a new
  // value beside the saved one, the way a read of the form would.
  bool ReadRecord() override {
    events.push_back("read");
    if (refuseRead) return false;
    for (const auto& [name, text] : edits) record_.SetNewValue(name, text);
    return true;
  }
  // Clearing the edits means that a later read applies only edits the test scripts after this
  // show.
  void ShowRecordWithCounts() override {
    events.push_back("show");
    edits.clear();
  }
  void SetState(EditFormState s) override {
    state = s;
    events.push_back(s == EditFormState::kBlank ? "blank" : s == EditFormState::kShowing ? "showing" : "edited");
  }
  void NoteShownValues() override { events.push_back("note"); }
  void SetAutoFindDone(bool done) override { autoFindDone = done; }
  void SetMessage(const std::string& text) override { message = text; }
  int Ask(const std::string& text, unsigned flags) const override {
    questions.push_back({text, "", flags});
    // An unscripted question fails the test and is answered with Cancel, so the command goes on
    // without writing.
    if (answers.empty()) {
      ADD_FAILURE() << "a question nobody expected: " << text;
      return mb::kIdCancel;
    }
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  void Alert(const std::string& text, const std::string& caption, unsigned flags) override {
    alerts.push_back({text, caption, flags});
  }
  void FocusFirstField() override { events.push_back("focus"); }
  // closeOnNotify lets another window close the form while it is being notified, so the commands
  // must stop addressing it.
  void NotifyOthers() override {
    events.push_back("notify");
    if (closeOnNotify) open = false;
  }
  bool IsOpen() const override { return open; }
  void ClearRecord() override {
    events.push_back("clear");
    record_.Clear();
  }
  void ApplyPresets() override { events.push_back("presets"); }
  // Find searches with a copy of the record as it stands after the read.
  std::unique_ptr<TDBRecord> SearchProbe() const override { return std::make_unique<TDBRecord>(record_); }
  void SetFetching(bool fetching) override { events.push_back(fetching ? "fetching" : "fetched"); }
  // Counts the calls, closes the form on the configured one and returns whether the form is still
  // open, which is what stops a list read.
  bool KeepAlive() override {
    if (++keepAlives == closeAtKeepAlive) open = false;
    return open;
  }
  void MarkOpenerPosition(int position) override { marked = position; }
  // The view takes ownership of a found list; tests check found to see whether a list was opened.
  bool OpenFoundList(std::unique_ptr<TDBRecList> list) override {
    found = std::move(list);
    return true;
  }
  bool OpenedFromList() const override { return fromList; }
  void CloseForm() override {
    events.push_back("close");
    open = false;
  }

 private:
  TDBRecord& record_;
};

#define COMMANDS_SUITE VARO_BACKEND_SUITE(RecordCommands)
#define COMMANDS_TEST(name) TEST_F(COMMANDS_SUITE, name)
class COMMANDS_SUITE : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Settings and preferences start from their defaults, so the preference changes each test
    // makes don't carry over.
    ResetSettings();
    ResetPreferences();
    // The record cache is set up before the model is loaded and freed first in TearDown.
    record_cache::Allocate(1024);
    test::LoadGlobalModel(dir_, P(kModel));
    ApplyModelOptions(GlobalModel(), GlobalSettings());
    CreateTable("cust", "(CustNo INTEGER PRIMARY KEY, Name VARCHAR(20))");
    CreateTable("ord", "(OrderNo INTEGER PRIMARY KEY, CustNo INTEGER)");
    // The commands' records reach the database through the global TheEnvironment, which TearDown
    // clears before the base fixture ends.
    TheEnvironment = env_.get();
    env_->RememberConnectionString(connectionString_, 1);
  }
  void TearDown() override {
    record_cache::Free();
    TheEnvironment = nullptr;
    DbTest::TearDown();
    ResetModel(GlobalModel());
  }

  std::string P(std::string text) const { return test::PerProcess(std::move(text)); }
  Entity& Customers() { return *FindEntity(GlobalModel(), P("cust{P}")); }
  // The name is inserted between quotes as it stands; the names used here hold no quote.
  void Customer(int no, const std::string& name) {
    Exec("INSERT INTO " + Table("cust") + " VALUES (" + std::to_string(no) + ", '" + name + "')");
  }
  void Order(int no, int customer) {
    Exec("INSERT INTO " + Table("ord") + " VALUES (" + std::to_string(no) + ", " + std::to_string(customer) + ")");
  }
  // Both tables emptied (a delete of no rows reports "no data").
  void Empty() {
    // Orders are deleted before customers, so no order is left referring to a deleted customer.
    for (const char* table : {"ord", "cust"}) {
      TSqlStatement st(*conn_);
      const int32_t rc = st.ExecDirect("DELETE FROM " + Table(table));
      ASSERT_TRUE(SqlSucceeded(rc) || rc == odbc::kNoData) << st.Message();
    }
  }
  // A customer read from the database.
  std::unique_ptr<TDBRecord> Load(int no) {
    // The key is set as a new value, and Reload reads the stored row into the record; a failure is
    // reported but the record is still returned.
    auto r = std::make_unique<TDBRecord>(Customers());
    r->SetNewValue("CustNo", std::to_string(no));
    EXPECT_TRUE(r->Reload()) << RecordErrorText().text();
    return r;
  }
  std::string NameOf(int no) {
    return Scalar("SELECT Name FROM " + Table("cust") + " WHERE CustNo = " + std::to_string(no));
  }
  std::string CustomerOfOrder(int no) {
    return Scalar("SELECT CustNo FROM " + Table("ord") + " WHERE OrderNo = " + std::to_string(no));
  }
  // The customers' numbers, in order, joined by commas.
  std::string Keys() {
    TSqlStatement st(*conn_);
    // Errors come back as text so that a failed comparison shows why.
    if (!SqlSucceeded(st.ExecDirect("SELECT CustNo FROM " + Table("cust") + " ORDER BY CustNo")))
      return std::string("<error: ") + st.Message() + ">";
    std::string out;
    while (st.Fetch() != odbc::kNoData) {
      char buffer[32] = {};
      if (st.GetText(0, buffer, sizeof buffer) < 0) return std::string("<read: ") + st.Message() + ">";
      out += (out.empty() ? "" : ",") + std::string(buffer);
    }
    return out;
  }
  // The list of every customer in the order of the form, read as far as its first page.
  std::unique_ptr<TDBRecList> AllCustomers() {
    // The empty probe finds every customer in the entity's order; only the first page is read, so
    // rows stay pending when there are 40.
    auto list = std::make_unique<TDBRecList>(Customers());
    TDBRecord probe(Customers());
    EXPECT_TRUE(list->Find(EntityOrderColumns(Customers()), probe)) << RecListErrorText().text();
    return list;
  }

  test::TempDir dir_;
};

// ---- Store -----------------------------------------------------------------------------------

COMMANDS_TEST(StoreOfANewRecordInsertsItAndEndsAsTheOptionsSay) {
  struct Case {
    const char* what;
    bool resetOption;
    int autoClose;
    bool fromList, closeOnNotify;
    bool cleared, closed;
  };
  // Each case sets the RESET option, Auto_Close, whether the form came from a list, and whether
  // notifying closes it; the last two fields are the expected outcome.
  const Case cases[] = {
      {"plain", false, 0, false, false, false, false},
      {"RESET:", true, 0, false, false, true, false},
      {"Auto_Close from a list, opened from one", false, 1, true, false, false, true},
      {"Auto_Close from a list, opened from the main window", false, 1, false, false, false, false},
      {"Auto_Close always", false, 2, false, false, false, true},
      {"closed by another window when told", false, 0, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Empty();
    GlobalModel().options.clear();
    // The option "RESET:" plus the entity name clears the record after a store.
    if (c.resetOption) GlobalModel().options.push_back({"RESET:" + Customers().name, "yes"});
    UserPreferences().autoClose = c.autoClose;
    TDBRecord record(Customers());
    ScriptedView view(record);
    view.fromList = c.fromList;
    view.closeOnNotify = c.closeOnNotify;
    view.edits = {{"CustNo", "7"}, {"Name", "Gus"}};
    RecordCommands commands(record, view);
    EXPECT_TRUE(commands.Store());
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(NameOf(7), "Gus");
    EXPECT_EQ(record.Value("CustNo"), c.cleared ? "" : "7");
    EXPECT_EQ(view.open, !c.closed);
    // Event order expected: read, clear only with RESET, then presets, show and notify; a form
    // still open then goes blank, gets focus and notes its values, and closes last when Auto_Close
    // applies.
    std::vector<std::string> expected = {"read"};
    if (c.cleared) expected.push_back("clear");
    expected.insert(expected.end(), {"presets", "show", "notify"});
    if (!c.closeOnNotify) {
      expected.insert(expected.end(), {"blank", "focus", "note"});
      if (c.closed) expected.push_back("close");
      EXPECT_EQ(view.message, "Record successfully stored");
      EXPECT_FALSE(view.autoFindDone);
    } else {
      EXPECT_EQ(view.message, "");  // a closed form is told nothing more
    }
    EXPECT_EQ(view.events, expected);
  }
}

COMMANDS_TEST(UpdateAsksFirstWhenThePreferencesSaySo) {
  Customer(1, "Ann");
  // With promptBeforeUpdate set, storing a changed existing record asks first.
  UserPreferences().promptBeforeUpdate = 1;
  std::unique_ptr<TDBRecord> record = Load(1);
  ScriptedView view(*record);
  RecordCommands commands(*record, view);

  view.edits = {{"Name", "Anne"}};
  view.answers = {mb::kIdNo};
  // No returns false and writes nothing; the record keeps the edit as its value while the saved
  // value stays the old one.
  EXPECT_FALSE(commands.Store());
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.questions[0].text, "Record has changed. Update it?");
  EXPECT_EQ(view.questions[0].flags, mb::kYesNo | mb::kIconQuestion);
  EXPECT_EQ(NameOf(1), "Ann");
  EXPECT_EQ(record->Value("Name"), "Anne");  // the edit stays, unsaved
  EXPECT_EQ(record->SavedValue("Name"), "Ann");

  view.answers = {mb::kIdYes};
  // Yes writes the edit, and the show after the store clears the scripted edits.
  EXPECT_TRUE(commands.Store());
  EXPECT_EQ(NameOf(1), "Anne");
  EXPECT_EQ(view.message, "Record successfully stored");

  // Nothing altered: the question says so and offers No first; No writes nothing.
  Exec("UPDATE " + Table("cust") + " SET Name = 'Outside' WHERE CustNo = 1");
  // Another session changed the row, and the next read applies no edits, so the record is
  // unaltered; answering No means no conflict check is reached.
  view.questions.clear();
  view.answers = {mb::kIdNo};
  EXPECT_FALSE(commands.Store());
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.questions[0].text, "You have not altered the record. Do you still wish to update it?");
  EXPECT_EQ(view.questions[0].flags, mb::kYesNo | mb::kIconQuestion | mb::kDefButton2);
  EXPECT_EQ(NameOf(1), "Outside");
}

COMMANDS_TEST(ChangedKeyInsertsOrUpdatesAsAnsweredOrChangesNothing) {
  struct Case {
    int preference, answer;  // answer 0: no question
    unsigned flags;
    std::string keys;
    bool stored;
  };
  // Preference 2 asks with Yes as default, 3 asks with No as default (DefButton2), 0 always
  // inserts, and 1 always updates.
  const unsigned ask = mb::kYesNoCancel | mb::kIconQuestion;
  const Case cases[] = {
      {2, mb::kIdYes, ask, "1,2", true},                      // Yes inserts a new record
      {3, mb::kIdNo, ask | mb::kDefButton2, "2", true},       // No replaces the current one
      {3, mb::kIdCancel, ask | mb::kDefButton2, "1", false},  // Cancel changes nothing
      {0, 0, 0, "1,2", true},                                 // always insert
      {1, 0, 0, "2", true},                                   // always update
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("preference " + std::to_string(c.preference) + " answer " + std::to_string(c.answer));
    Empty();
    Customer(1, "Ann");
    // Each case starts from customer 1 alone and edits only the key, to 2.
    UserPreferences().ifKeysAreChanged = c.preference;
    std::unique_ptr<TDBRecord> record = Load(1);
    ScriptedView view(*record);
    view.edits = {{"CustNo", "2"}};
    if (c.answer) view.answers = {c.answer};
    RecordCommands commands(*record, view);
    EXPECT_EQ(commands.Store(), c.stored);
    if (c.answer) {
      ASSERT_EQ(view.questions.size(), 1u);
      EXPECT_EQ(view.questions[0].text,
                "You have changed the record's key fields.\nDo you wish to insert a new record (YES) or instead "
                "replace the current one (NO)?");
      EXPECT_EQ(view.questions[0].flags, c.flags);
    } else {
      EXPECT_TRUE(view.questions.empty());
    }
    EXPECT_EQ(Keys(), c.keys);
    EXPECT_EQ(record->Value("CustNo"), "2");
    // The saved key moves to 2 only when the store happened; after Cancel the record still knows
    // it is stored under 1.
    EXPECT_EQ(record->SavedValue("CustNo"), c.stored ? "2" : "1");
    // Both insert and update carry the other values over, so customer 2 gets the name Ann.
    if (c.stored) { EXPECT_EQ(NameOf(2), "Ann"); }
  }
}

COMMANDS_TEST(KeyChangeWithOrdersAsksToCascadeAndRollsBackWhenDeclined) {
  Customer(1, "Ann");
  Order(10, 1);
  // Preference 1 updates the key in place, which is where the order referring to customer 1
  // matters.
  UserPreferences().ifKeysAreChanged = 1;
  std::unique_ptr<TDBRecord> record = Load(1);
  ScriptedView view(*record);
  view.edits = {{"CustNo", "5"}, {"Name", "Changed"}};
  RecordCommands commands(*record, view);

  // Cascades not allowed: refused with the engine's message, no question.
  EXPECT_FALSE(commands.Store());
  // Without allowCascadedUpdates the store fails with the database's message, and no question is
  // asked.
  EXPECT_TRUE(view.questions.empty());
  EXPECT_FALSE(view.message.empty());
  EXPECT_EQ(Keys(), "1");

  UserPreferences().allowCascadedUpdates = 1;
  view.message.clear();
  view.answers = {mb::kIdNo};
  // Declining the cascade rolls everything back: the key, the name and the order's customer are
  // all unchanged.
  EXPECT_FALSE(commands.Store());
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.questions[0].text,
            "Related record(s) have been found.\n\nDo you wish to update these as well (i.e. cascade update)?");
  EXPECT_EQ(view.questions[0].flags, mb::kYesNo | mb::kIconQuestion | mb::kDefButton2);
  EXPECT_FALSE(view.message.empty());
  EXPECT_EQ(Keys(), "1");
  EXPECT_EQ(NameOf(1), "Ann");
  EXPECT_EQ(CustomerOfOrder(10), "1");
  // The record holds the user's edits and still knows the key it is stored under.
  EXPECT_EQ(record->Value("CustNo"), "5");
  EXPECT_EQ(record->Value("Name"), "Changed");
  EXPECT_EQ(record->SavedValue("CustNo"), "1");

  view.answers = {mb::kIdYes};
  // Yes updates the customer and its order together; the question list now holds both questions,
  // since it was not cleared.
  EXPECT_TRUE(commands.Store());
  EXPECT_EQ(view.questions.size(), 2u);
  EXPECT_EQ(view.message, "Record successfully stored");
  EXPECT_EQ(Keys(), "5");
  EXPECT_EQ(NameOf(5), "Changed");
  EXPECT_EQ(CustomerOfOrder(10), "5");
}

COMMANDS_TEST(ConflictWithAnotherUserOverwritesReloadsOrCancels) {
  struct Case {
    int answer;
    bool stored;
    std::string inDatabase, inRecord;
  };
  // Each case sets the answer to the conflict question, whether the store succeeds, and the name
  // expected in the database and in the record afterwards.
  for (const Case& c : {Case{mb::kIdCancel, false, "First", "Second"}, Case{mb::kIdNo, false, "First", "First"},
                        Case{mb::kIdYes, true, "Second", "Second"}}) {
    SCOPED_TRACE(c.answer);
    Empty();
    Customer(1, "Ann");
    // Two copies of customer 1: theirs stores "First" first, so mine's saved value no longer
    // matches the row.
    std::unique_ptr<TDBRecord> mine = Load(1), theirs = Load(1);
    ScriptedView theirView(*theirs);
    theirView.edits = {{"Name", "First"}};
    RecordCommands theirCommands(*theirs, theirView);
    ASSERT_TRUE(theirCommands.Store());

    ScriptedView view(*mine);
    view.edits = {{"Name", "Second"}};
    view.answers = {c.answer};
    RecordCommands commands(*mine, view);
    EXPECT_EQ(commands.Store(), c.stored);
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0].text, kChangedByOther);
    // Cancel is the default button of the three.
    EXPECT_EQ(view.questions[0].flags, mb::kYesNoCancel | mb::kIconExclamation | kDefButton3);
    EXPECT_EQ(NameOf(1), c.inDatabase);
    EXPECT_EQ(mine->Value("Name"), c.inRecord);
    // Cancel leaves the form as it is; No (reload) and Yes (overwrite) both show the record again.
    const bool shown = std::find(view.events.begin(), view.events.end(), "show") != view.events.end();
    EXPECT_EQ(shown, c.answer != mb::kIdCancel);
    if (c.answer == mb::kIdNo) {
      // Reloaded: shown as read, and a store now writes over nothing of the other user's.
      EXPECT_EQ(mine->SavedValue("Name"), "First");
      // After the reload the form shows the stored row, and the message line is empty.
      EXPECT_EQ(view.state, EditFormState::kShowing);
      EXPECT_EQ(view.message, "");
      view.edits = {{"Name", "Third"}};
      EXPECT_TRUE(commands.Store());
      // The reloaded saved value matches the row, so the store of "Third" asks no new question.
      EXPECT_EQ(view.questions.size(), 1u);
      EXPECT_EQ(NameOf(1), "Third");
    }
  }
}

// ---- Delete and reset ------------------------------------------------------------------------

COMMANDS_TEST(DeleteIsRefusedWhileOrdersReferToTheCustomer) {
  Customer(1, "Ann");
  Order(10, 1);
  std::unique_ptr<TDBRecord> record = Load(1);
  ScriptedView view(*record);
  RecordCommands commands(*record, view);
  // The delete of a customer with an order fails, so an alert is raised and the message line is
  // set.
  commands.Delete();
  ASSERT_EQ(view.alerts.size(), 1u);
  EXPECT_EQ(view.alerts[0].text,
            "Could not delete record!\n\nOther records exist in one or more related tables that reference this "
            "record.\n\nThey will need to be deleted and then you can try to delete again.");
  EXPECT_EQ(view.alerts[0].caption, "Could not delete record");
  EXPECT_EQ(view.alerts[0].flags, mb::kOk | mb::kIconStop);
  EXPECT_FALSE(view.message.empty());
  EXPECT_EQ(NameOf(1), "Ann");
  EXPECT_EQ(CustomerOfOrder(10), "1");
  EXPECT_EQ(record->Value("CustNo"), "1");
  EXPECT_EQ(record->SavedValue("Name"), "Ann");
  // Only the read happened: no clear and no show, so the form still holds the customer.
  EXPECT_EQ(view.events, std::vector<std::string>{"read"});
}

COMMANDS_TEST(DeleteAsksWhenThePreferencesSaySoAndLeavesTheFormBlank) {
  Customer(2, "Bea");
  UserPreferences().promptBeforeDelete = 1;
  std::unique_ptr<TDBRecord> record = Load(2);
  ScriptedView view(*record);
  RecordCommands commands(*record, view);
  view.answers = {mb::kIdNo};
  // Answering No stops the delete before the form is read.
  commands.Delete();
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.questions[0].text, "Do you wish to delete this record?");
  EXPECT_EQ(view.questions[0].flags, mb::kYesNo | mb::kIconQuestion);
  EXPECT_EQ(NameOf(2), "Bea");
  EXPECT_TRUE(view.events.empty());  // not even read

  view.answers = {mb::kIdYes};
  // Yes deletes the row; the events that follow match a store's, without a close.
  commands.Delete();
  EXPECT_EQ(NameOf(2), "<no row>");
  EXPECT_EQ(view.message, "Record successfully deleted");
  EXPECT_EQ(record->Value("CustNo"), "");
  EXPECT_EQ(view.state, EditFormState::kBlank);
  EXPECT_EQ(view.events,
            (std::vector<std::string>{"read", "clear", "presets", "show", "notify", "blank", "focus", "note"}));
}

COMMANDS_TEST(ResetLeavesTheFormBlankForANewRecord) {
  // Reset neither reads the form nor writes to the database.
  Customer(1, "Ann");
  std::unique_ptr<TDBRecord> record = Load(1);
  ScriptedView view(*record);
  view.message = "old";
  RecordCommands commands(*record, view);
  commands.Reset();
  EXPECT_EQ(record->Value("CustNo"), "");
  EXPECT_EQ(record->Value("Name"), "");
  EXPECT_EQ(view.message, "");
  EXPECT_FALSE(view.autoFindDone);
  // No read and no notify: only the clearing of the record and the blank form's steps.
  EXPECT_EQ(view.events, (std::vector<std::string>{"clear", "presets", "show", "blank", "focus", "note"}));
  EXPECT_EQ(NameOf(1), "Ann");
}

// ---- Navigate --------------------------------------------------------------------------------

struct Step {
  // One navigation step: the move, and the customer number and message line expected after it.
  NavigateMode move;
  std::string custNo, message;
};

COMMANDS_TEST(NavigationInTheTableStopsAtTheEnds) {
  for (int no = 1; no <= 3; ++no) Customer(no, "C" + std::to_string(no));
  TDBRecord record(Customers());
  ScriptedView view(record);
  RecordCommands commands(record, view);
  // Next at the last record stays on 3 and sets the message; Previous from there goes to 2.
  const Step steps[] = {
      {kNavigateFirst, "1", ""},    {kNavigateNext, "2", ""},
      {kNavigateLast, "3", ""},     {kNavigateNext, "3", "No more records in this direction"},
      {kNavigatePrevious, "2", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.move));
    view.events.clear();
    commands.Navigate(s.move);
    EXPECT_EQ(record.Value("CustNo"), s.custNo);
    EXPECT_EQ(view.message, s.message);
    // A successful move reads the form, shows the stored row and notes its values.
    if (s.message.empty()) {
      EXPECT_EQ(record.SavedValue("Name"), "C" + s.custNo);
      EXPECT_EQ(view.events, (std::vector<std::string>{"read", "show", "showing", "note"}));
    } else {
      EXPECT_EQ(view.events, std::vector<std::string>{"read"});
    }
  }
  // A value the form refuses stops the walk where it is.
  view.refuseRead = true;
  // With the read refused, First does not move off customer 2.
  commands.Navigate(kNavigateFirst);
  EXPECT_EQ(record.Value("CustNo"), "2");

  Empty();
  view.refuseRead = false;
  TDBRecord blank(Customers());
  ScriptedView blankView(blank);
  RecordCommands none(blank, blankView);
  // With an empty table, First and Last each report their own message.
  none.Navigate(kNavigateFirst);
  EXPECT_EQ(blankView.message, "Unable to find first record");
  none.Navigate(kNavigateLast);
  EXPECT_EQ(blankView.message, "Unable to find last record");
}

COMMANDS_TEST(WalkingTheOpenersListReadsItOnAndMarksThePosition) {
  for (int no = 1; no <= 40; ++no) Customer(no, "C" + std::to_string(no));
  // 40 customers are more than the first page, so the list still has rows pending.
  std::unique_ptr<TDBRecList> list = AllCustomers();
  ASSERT_TRUE(list->RowsPending());
  ASSERT_LT(list->RecordCount(), 40);
  TDBRecord record(Customers());
  ScriptedView view(record);
  // The list pointer and -1 make the commands walk the opener's list starting from no position.
  RecordCommands commands(record, view, list.get(), -1);
  const char* kNoMore = "No more records in the list in this direction";
  // From position -1, Previous goes to the first record; the second Previous and the Next at 40
  // hit the ends of the list.
  const Step steps[] = {
      {kNavigatePrevious, "1", ""},  // no position yet: the first
      {kNavigatePrevious, "1", kNoMore}, {kNavigateNext, "2", ""},  {kNavigateLast, "40", ""},
      {kNavigateNext, "40", kNoMore},    {kNavigateFirst, "1", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.move));
    commands.Navigate(s.move);
    EXPECT_EQ(record.Value("CustNo"), s.custNo);
    EXPECT_EQ(view.message, s.message);
    // Customers 1 to 40 in key order put customer n at position n - 1.
    EXPECT_EQ(commands.OpenerPosition(), std::stoi(s.custNo) - 1);
    // The position is marked on the view only when the move succeeded.
    if (s.message.empty()) { EXPECT_EQ(view.marked, commands.OpenerPosition()); }
  }
  // Last read the whole list, so no rows are pending any more.
  EXPECT_EQ(list->RecordCount(), 40);
  EXPECT_FALSE(list->RowsPending());
  EXPECT_GE(view.keepAlives, 2);  // the interface ran while the rows were read
  // Read on twice (a step past the first page, and to the end), each time busy and back.
  EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "fetching"), 2);
  EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "fetched"), 2);
}

COMMANDS_TEST(WalkingStopsWhenTheFormIsClosedWhileTheListIsRead) {
  for (int no = 1; no <= 40; ++no) Customer(no, "C" + std::to_string(no));
  std::unique_ptr<TDBRecList> list = AllCustomers();
  TDBRecord record(Customers());
  ScriptedView view(record);
  // The first KeepAlive during the read closes the form.
  view.closeAtKeepAlive = 1;
  RecordCommands commands(record, view, list.get(), -1);
  commands.Navigate(kNavigateLast);
  EXPECT_EQ(view.keepAlives, 1);
  // The read starts, stops at the close and reports that it is done; nothing is shown.
  EXPECT_EQ(view.events, (std::vector<std::string>{"read", "fetching", "fetched"}));
  EXPECT_EQ(record.Value("CustNo"), "");
  // The record is untouched, the position stays -1, and the list is still partly read.
  EXPECT_EQ(commands.OpenerPosition(), -1);
  EXPECT_LT(list->RecordCount(), 40);

  // An empty list says so.
  auto nobody = std::make_unique<TDBRecList>(Customers());
  TDBRecord probe(Customers());
  probe.SetNewValue("CustNo", "999");
  // No customer 999 exists, so the find succeeds with an empty list.
  ASSERT_TRUE(nobody->Find(EntityOrderColumns(Customers()), probe));
  TDBRecord other(Customers());
  ScriptedView otherView(other);
  RecordCommands walk(other, otherView, nobody.get(), -1);
  walk.Navigate(kNavigateNext);
  EXPECT_EQ(otherView.message, "There are no records in the list");
}

// ---- Find ------------------------------------------------------------------------------------

COMMANDS_TEST(FindAsksBeforeSearchingEveryRecordAndShowsASingleOne) {
  for (int no = 1; no <= 3; ++no) Customer(no, "C" + std::to_string(no));
  // warnOnFind 1 asks before a search with no filled field, which would find every record.
  UserPreferences().warnOnFind = 1;
  TDBRecord record(Customers());
  ScriptedView view(record);
  RecordCommands commands(record, view);

  // No cancels the search: no list and no message.
  view.answers = {mb::kIdNo};
  commands.Find();
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.questions[0].text,
            "You have not filled out any fields, and the search will find every record in the table.\n"
            "Do you wish to continue?");
  EXPECT_EQ(view.questions[0].flags, mb::kYesNo | mb::kIconQuestion | mb::kDefButton2);
  EXPECT_EQ(view.found, nullptr);
  EXPECT_EQ(view.message, "");

  view.answers = {mb::kIdYes};
  commands.Find();
  // Yes searches and hands the list to the view; the third customer is at index 2.
  ASSERT_NE(view.found, nullptr);
  ASSERT_NE(view.found->RecordAt(2), nullptr);
  EXPECT_EQ(view.found->RecordAt(2)->Value("Name"), "C3");
  EXPECT_EQ(record.Value("CustNo"), "");  // the list shows them; the form stays

  // A field filled but none indexed: asked only when the preference says so.
  UserPreferences().warnOnFind = 2;
  // warnOnFind 2 asks when the filled fields, here only Name, are not indexed; it is the third
  // question so far.
  view.found.reset();
  view.edits = {{"Name", "C2"}};
  view.answers = {mb::kIdNo};
  commands.Find();
  ASSERT_EQ(view.questions.size(), 3u);
  EXPECT_EQ(view.questions[2].text.rfind("None of the filled out fields are indexed in the database", 0), 0u);
  EXPECT_EQ(view.found, nullptr);

  // One found, and the list skipped: the form shows it.
  UserPreferences().warnOnFind = 0;
  // With no warning and a single match, the list is skipped and the form shows the record.
  UserPreferences().skipListBoxIfSingleFind = 1;
  view.autoFindDone = false;
  view.events.clear();
  commands.Find();
  EXPECT_EQ(view.found, nullptr);
  EXPECT_EQ(record.Value("CustNo"), "2");
  EXPECT_EQ(record.SavedValue("Name"), "C2");
  EXPECT_TRUE(view.autoFindDone);
  // The single record is shown the same way as after a navigation step.
  EXPECT_EQ(view.events, (std::vector<std::string>{"read", "show", "showing", "note"}));

  TDBRecord blank(Customers());
  ScriptedView blankView(blank);
  blankView.edits = {{"Name", "Nobody"}};
  RecordCommands nothing(blank, blankView);
  nothing.Find();
  // A fresh form searching for a missing name gets the message and stays blank.
  EXPECT_EQ(blankView.message, "Record not found");
  EXPECT_EQ(blank.Value("CustNo"), "");
}

}  // namespace
}  // namespace varo::testing
