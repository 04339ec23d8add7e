// The record engine's repaired paths, on each database: cascades that reach every referencing row,
// parents recalculated on both sides of a move, records that follow a rolled-back transaction,
// reloads after an empty master, long texts, fetch results, the shared error after a failed
// cascade, lists that give their connection back, and another user's change (error 111).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/work_connection.h"
#include "engine_fixture.h"

namespace varo::testing {
namespace {

#define VARO_CAT2(a, b) a##b
#define VARO_CAT(a, b) VARO_CAT2(a, b)
#define REPAIRS_SUITE VARO_CAT(VARO_TEST_SUITE_PREFIX, EngineRepairs)
#define REPAIRS_TEST(name) TEST_F(REPAIRS_SUITE, name)

class REPAIRS_SUITE : public EngineTest {
 protected:
  // A record of `base` read by its one-column key.
  TDBRecord Loaded(const std::string& base, const std::string& keyName, const std::string& key) {
    TDBRecord r = Rec(base);
    r.SetValue(keyName, key);
    EXPECT_TRUE(r.Reload()) << RecordErrorText().text();
    return r;
  }
  // A connection of its own with a transaction started, as the edit form opens one.
  std::unique_ptr<TSqlConnection> Transaction() {
    auto tx = std::make_unique<TSqlConnection>(*env_);
    EXPECT_TRUE(SqlSucceeded(tx->ConnectDriver(env_->ConnectionString(), 1))) << tx->Message();
    EXPECT_TRUE(SqlSucceeded(tx->StartTransaction()));
    return tx;
  }
};

REPAIRS_TEST(ACascadedKeyChangeCarriesEveryReferencingRow) {
  // Orders refer to the customer through a column outside their own key; nodes refer to their
  // parent node through a self-relationship.
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  TDBRecord c = Loaded("cust", "CustNo", "1");
  c.SetNewValue("CustNo", "5");
  ASSERT_TRUE(c.Update(true, true)) << RecordErrorText().text();
  EXPECT_EQ(Count("ord", "CustNo=5"), "1");
  EXPECT_EQ(Count("ord", "CustNo=1"), "0") << "no order is left pointing at the old key";

  Exec("INSERT INTO " + Table("node") + " VALUES (1, NULL)");
  Exec("INSERT INTO " + Table("node") + " VALUES (2, 1)");
  TDBRecord n = Loaded("node", "Id", "1");
  n.SetNewValue("Id", "7");
  EXPECT_FALSE(n.Update(false, true));
  EXPECT_EQ(n.ErrorCode(), recerr::kRelatedFound) << "without cascade the child refuses the change";
  EXPECT_EQ(Count("node", "Id=1"), "1");
  ASSERT_TRUE(n.Update(true, true)) << RecordErrorText().text();
  EXPECT_EQ(Scalar("SELECT Parent FROM " + Table("node") + " WHERE Id=2"), "7");
}

REPAIRS_TEST(AChildMovingToAnotherParentRecalculatesBoth) {
  Exec("INSERT INTO " + Table("team") + " VALUES (1, 0)");
  Exec("INSERT INTO " + Table("team") + " VALUES (2, 0)");
  TDBRecord p = Rec("player");
  p.SetNewValue("PlayerNo", "100");
  p.SetNewValue("TeamNo", "1");
  p.SetNewValue("Shirt", "9");
  ASSERT_TRUE(p.Insert(true)) << RecordErrorText().text();
  EXPECT_EQ(Scalar("SELECT Members FROM " + Table("team") + " WHERE TeamNo=1"), "1");
  p.SetNewValue("TeamNo", "2");
  ASSERT_TRUE(p.Update(false, true)) << RecordErrorText().text();
  EXPECT_EQ(Scalar("SELECT Members FROM " + Table("team") + " WHERE TeamNo=2"), "1");
  EXPECT_EQ(Scalar("SELECT Members FROM " + Table("team") + " WHERE TeamNo=1"), "0")
      << "the old parent no longer counts the player";
}

REPAIRS_TEST(ARolledBackStoreLeavesTheRecordAsBefore) {
  ASSERT_TRUE(AddCustomer(10, "Ann")) << RecordErrorText().text();
  TDBRecord c = Loaded("cust", "CustNo", "10");
  c.SetNewValue("CustNo", "11");
  c.SetNewValue("Name", "Anne");
  auto tx = Transaction();
  {
    TransactionScope scope(*tx);
    ASSERT_TRUE(c.Update(false, true)) << RecordErrorText().text();
    EXPECT_EQ(c.SavedValue("CustNo"), "11") << "inside the transaction the store counts";
    EXPECT_TRUE(c.AwaitsTransaction());
  }
  ASSERT_TRUE(SqlSucceeded(tx->Rollback()));
  EXPECT_FALSE(c.AwaitsTransaction());
  EXPECT_EQ(c.SavedValue("CustNo"), "10") << "the key the row still has";
  EXPECT_EQ(c.Value("CustNo"), "11") << "the user's edit is kept";
  EXPECT_EQ(c.Value("Name"), "Anne");
  EXPECT_EQ(c.KeyChanged(), 1);
  EXPECT_EQ(Count("cust", "CustNo=10"), "1");

  // The next store finds the row (it failed with 105 when the record kept the rolled-back key),
  // and a committed transaction keeps what it wrote.
  {
    TransactionScope scope(*tx);
    ASSERT_TRUE(c.Update(false, true)) << RecordErrorText().text();
  }
  ASSERT_TRUE(SqlSucceeded(tx->Commit()));
  EXPECT_EQ(c.SavedValue("CustNo"), "11");
  EXPECT_EQ(c.AnyFieldChanged(), 0);
  EXPECT_EQ(Scalar("SELECT Name FROM " + Table("cust") + " WHERE CustNo=11"), "Anne");

  // An insert rolled back leaves a new record that can be inserted again.
  TDBRecord o = Rec("ord");
  o.SetNewValue("OrderNo", "20");
  o.SetNewValue("CustNo", "11");
  ASSERT_TRUE(SqlSucceeded(tx->StartTransaction()));
  {
    TransactionScope scope(*tx);
    ASSERT_TRUE(o.Insert(true)) << RecordErrorText().text();
  }
  tx.reset();  // closed with the transaction open: a rollback
  EXPECT_EQ(o.SavedValue("OrderNo"), "");
  EXPECT_EQ(o.Value("OrderNo"), "20");
  ASSERT_TRUE(o.Insert(true)) << RecordErrorText().text();
  EXPECT_EQ(Count("ord", "OrderNo=20"), "1");
}

REPAIRS_TEST(AFailedCascadeLeavesOneErrorEverywhere) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  Exec("DROP TABLE " + Table("ord"));  // the cascade's UPDATE fails
  TDBRecord c = Loaded("cust", "CustNo", "1");
  c.SetNewValue("CustNo", "5");
  EXPECT_FALSE(c.Update(true, true));
  EXPECT_EQ(c.ErrorCode(), recerr::kSqlExecution);
  EXPECT_EQ(RecordErrorText().code(), recerr::kSqlExecution) << RecordErrorText().text();
  EXPECT_EQ(RecordErrorText().text().rfind("SQL execution error: ", 0), 0u) << RecordErrorText().text();
  EXPECT_EQ(Count("cust", "CustNo=5"), "1") << "the record's own row is written";
  EXPECT_EQ(c.SavedValue("CustNo"), "5") << "and its fields say so";
  EXPECT_EQ(c.KeyChanged(), 0);
}

REPAIRS_TEST(AReloadShowsWhatTheLastLoadAskedFor) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  TDBRecord ann = Loaded("cust", "CustNo", "1");
  TDBRecList list(P("ord{P}"));
  ASSERT_TRUE(list.LoadRelated("Orders", ann));
  ASSERT_NE(list.RecordAt(0), nullptr);
  EXPECT_EQ(list.RecordCount(), 1);
  list.Clear();
  TDBRecord empty = Rec("cust");
  ASSERT_TRUE(list.LoadRelated("Orders", empty));
  EXPECT_EQ(list.RecordCount(), 0);
  ASSERT_TRUE(list.ReloadList());
  EXPECT_EQ(list.RecordCount(), 0) << "not the previous master's orders";

  // A list read to its end gave its statement back; a reload prepares its query again.
  ASSERT_TRUE(list.LoadRelated("Orders", ann));
  EXPECT_FALSE(list.RowsPending());
  ASSERT_TRUE(AddOrder(11, 1)) << RecordErrorText().text();
  ASSERT_TRUE(list.ReloadList());
  ASSERT_NE(list.RecordAt(1), nullptr);
  EXPECT_EQ(list.RecordCount(), 2);
  EXPECT_EQ(list.RecordAt(1)->Value("OrderNo"), "11");
}

REPAIRS_TEST(ACompleteListGivesItsConnectionBack) {
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(AddCustomer(i, "C" + std::to_string(i))) << RecordErrorText().text();
  ConnectionPool& pool = env_->Pool();
  TDBRecList list(P("cust{P}"));
  ASSERT_TRUE(list.LoadWhere("ORDER BY CustNo", "", nullptr));
  ASSERT_TRUE(list.RowsPending());
  const size_t idleWhileReading = pool.IdleCount();
  ASSERT_NE(list.RecordAt(1), nullptr);
  EXPECT_TRUE(list.RowsPending());
  EXPECT_EQ(pool.IdleCount(), idleWhileReading);
  ASSERT_NE(list.RecordAt(2), nullptr);
  EXPECT_FALSE(list.RowsPending());
  EXPECT_EQ(pool.IdleCount(), idleWhileReading + 1) << "the finished list holds no connection";
  ASSERT_TRUE(list.ReloadList());
  EXPECT_EQ(list.RecordCount(), 1);
  EXPECT_TRUE(list.RowsPending());
}

REPAIRS_TEST(LongTextsKeepEveryCharacter) {
  std::string body;
  for (int i = 0; body.size() < 9000; ++i) body += std::to_string(i % 10);
  TDBRecord n = Rec("note");
  n.SetNewValue("Id", "1");
  n.SetNewValue("Body", body);
  ASSERT_TRUE(n.Insert(true)) << RecordErrorText().text();
  TDBRecord again = Loaded("note", "Id", "1");
  EXPECT_EQ(again.Value("Body").size(), 9000u);
  EXPECT_EQ(again.Value("Body"), body);
  again.SetNewValue("Title", "read and stored");
  ASSERT_TRUE(again.Update(false, true)) << RecordErrorText().text();
  EXPECT_EQ(Scalar("SELECT length(Body) FROM " + Table("note")), "9000")
      << "an update of another field writes the text back whole";

  TDBRecList list(P("note{P}"));
  ASSERT_TRUE(list.LoadWhere("", "", nullptr));
  ASSERT_NE(list.RecordAt(0), nullptr);
  EXPECT_EQ(list.RecordAt(0)->Value("Body"), body);
}

REPAIRS_TEST(AFailedValueIsLeftOutOfAClientSideAggregate) {
  Exec("INSERT INTO " + Table("team") + " VALUES (1, 0)");
  Exec("INSERT INTO " + Table("player") + " VALUES (1, 1, 4)");
  Exec("INSERT INTO " + Table("player") + " VALUES (2, 1, 0)");  // 100 / 0 fails
  TDBRecord t = Loaded("team", "TeamNo", "1");
  EXPECT_EQ(Eval(t, "MIN(Players:PerShirt)"), "25");
  EXPECT_EQ(Eval(t, "SUM(Players:PerShirt)"), "25");
  EXPECT_EQ(Eval(t, "COUNT(Players:PerShirt)"), "2") << "rows are counted all the same";
}

REPAIRS_TEST(AnotherUsersChangeIsError111) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  TDBRecord mine = Loaded("cust", "CustNo", "1");
  TDBRecord theirs = Loaded("cust", "CustNo", "1");
  theirs.SetNewValue("Name", "Theirs");
  ASSERT_TRUE(theirs.Update(false, true)) << RecordErrorText().text();

  mine.SetNewValue("Name", "Mine");
  Log();
  EXPECT_FALSE(mine.Update(false, true));
  EXPECT_EQ(mine.ErrorCode(), recerr::kChangedByOther);
  EXPECT_EQ(RecordErrorText().text(), "Record has been changed by another user: ");
  EXPECT_EQ(Log(), std::vector<std::string>{"Preparing: SELECT CustNo,Name,Vip,Kind,Since FROM cust WHERE CustNo=?"})
      << "one read tells it; nothing is written";
  EXPECT_EQ(Scalar("SELECT Name FROM " + Table("cust")), "Theirs");
  EXPECT_EQ(mine.Value("Name"), "Mine") << "the user's edit stays for another try";

  // Read again, the record stores; and storing its own values again and again is no conflict,
  // whatever form the database gives them back in (numbers with decimals, dates, padded CHAR).
  ASSERT_TRUE(mine.Reload());
  mine.SetNewValue("Name", "Mine");
  mine.SetNewValue("Since", "2024-02-03");
  ASSERT_TRUE(mine.Update(false, true)) << RecordErrorText().text();
  mine.SetNewValue("Vip", "1");
  ASSERT_TRUE(mine.Update(false, true)) << RecordErrorText().text();
  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  TDBRecord line = Rec("line");
  line.SetNewValue("OrderNo", "10");
  line.SetNewValue("LineNo", "1");
  line.SetNewValue("Qty", "1");
  line.SetNewValue("Amount", "5");
  ASSERT_TRUE(line.Insert(true)) << RecordErrorText().text();
  line.SetNewValue("Qty", "2");
  ASSERT_TRUE(line.Update(false, true)) << RecordErrorText().text();
  // The order's total changed through its lines; the order stores without a conflict.
  TDBRecord order = Loaded("ord", "OrderNo", "10");
  ASSERT_TRUE(AddLine(10, 2, 1, "1.50")) << RecordErrorText().text();
  order.SetNewValue("CustNo", "1");
  EXPECT_TRUE(order.Update(false, true)) << RecordErrorText().text();
}

}  // namespace
}  // namespace varo::testing
