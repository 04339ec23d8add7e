// The record engine against a real database: statement texts, navigation, find by example, stores
// and deletes with their errors and cascades, parent totals, lists and the cache, aggregates,
// sequences, and a rolled-back transaction.
#include <gtest/gtest.h>

#include "records/sequences.h"
#include "engine_fixture.h"
#include "expr/expr_error.h"
#include "db/work_connection.h"
#include "values/sql_type.h"

namespace varo::testing {
namespace {

// The suite is named after the backend (SqliteEngine, PostgresEngine).
#define VARO_CAT2(a, b) a##b
// VARO_CAT goes through VARO_CAT2 so that VARO_TEST_SUITE_PREFIX is expanded to its value before
// the tokens are pasted; pasting it directly would produce the literal name
// VARO_TEST_SUITE_PREFIXEngine.
#define VARO_CAT(a, b) VARO_CAT2(a, b)
#define ENGINE_SUITE VARO_CAT(VARO_TEST_SUITE_PREFIX, Engine)
#define ENGINE_TEST(name) TEST_F(ENGINE_SUITE, name)
// The empty subclass adds nothing to EngineTest; it only gives the fixture a suite name per
// backend, so results from each database are reported apart.
class ENGINE_SUITE : public EngineTest {};

ENGINE_TEST(StatementTextsAreTheEnginesOwn) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 2u);
  // AddCustomer first checks whether the key exists and only then inserts, which is why the key
  // lookup is the first statement logged and the INSERT the second.
  EXPECT_EQ(log[0], "Preparing: SELECT CustNo FROM cust WHERE CustNo=?");
  EXPECT_EQ(log[1], "Preparing: INSERT INTO cust (CustNo,Name,Vip,Kind) VALUES (?,?,?,?)");

  TDBRecord k = Rec("k3");
  k.SetNewValue("A", "1");
  k.SetNewValue("B", "1");
  k.SetNewValue("C", "1");
  // A bare Log() call throws away what has been gathered so far, so the next Log() holds only the
  // statements of the step in between.
  Log();
  (void)k.Navigate(kNavigateNext);  // only the statement it prepares matters here
  log = Log();
  ASSERT_EQ(log.size(), 1u);
  // With A=1, B=1, C=1 the next row is any row whose key sorts after (1,1,1). That means the same
  // A and B with a larger C, or the same A with a larger B, or a larger A. Each case becomes one
  // OR-ed group, and the key values are bound once per group.
  EXPECT_EQ(log[0],
            "Preparing: SELECT A, B, C, V FROM k3 WHERE (A=? AND B=? AND C>?) OR (A=? AND B>?) OR A>? "
            "ORDER BY A,B,C");
  (void)k.Navigate(kNavigateLast);
  // Last uses no key values: every key part is sorted descending and the first row is taken.
  EXPECT_EQ(Log().at(0), "Preparing: SELECT A, B, C, V FROM k3 ORDER BY A DESC,B DESC,C DESC");

  TDBRecord c = Rec("cust");
  c.SetNewValue("CustNo", "1");
  (void)c.Navigate(kNavigatePrevious);
  EXPECT_EQ(Log().at(0),
            "Preparing: SELECT CustNo, Name, Vip, Kind, Since FROM cust WHERE CustNo<? ORDER BY CustNo DESC");
  c.SetForUpdate(true);
  (void)c.ExistsByKey();  // only its statement text matters here
  // With SetForUpdate on, the existence check appends FOR UPDATE OF the key column.
  EXPECT_EQ(Log().at(0), "Preparing: SELECT CustNo FROM cust WHERE CustNo=? FOR UPDATE OF CustNo");
}

ENGINE_TEST(NavigationOverAThreePartKeyWithTies) {
  // The rows tie on their leading key parts in pairs, (1,1,1)/(1,1,2) and (2,1,1)/(2,1,3). This
  // makes every OR-ed group of the Next and Previous statements decide some step.
  const char* rows[] = {"(1,1,1,'a')", "(1,1,2,'b')", "(1,2,1,'c')", "(2,1,1,'d')", "(2,1,3,'e')"};
  for (const char* r : rows) Exec("INSERT INTO " + Table("k3") + " VALUES " + r);
  TDBRecord k = Rec("k3");
  ASSERT_TRUE(k.Navigate(kNavigateFirst));
  std::string walk = k.Value("V");
  while (k.Navigate(kNavigateNext)) walk += k.Value("V");
  EXPECT_EQ(walk, "abcde");
  EXPECT_EQ(k.ErrorCode(), recerr::kRecordMissing);
  EXPECT_EQ(k.Value("V"), "e") << "a failed step leaves the record as it was";
  std::string back = k.Value("V");
  while (k.Navigate(kNavigatePrevious)) back += k.Value("V");
  EXPECT_EQ(back, "edcba");
  ASSERT_TRUE(k.Navigate(kNavigateLast));
  EXPECT_EQ(k.Value("V"), "e");
  // The key (2,1,2) lies between (2,1,1) and (2,1,3) but matches no row. Reload reads by the exact
  // key, so it fails with kRecordMissing.
  k.SetNewValue("C", "2");  // between two rows
  ASSERT_TRUE(k.Reload() == false);
  EXPECT_EQ(k.ErrorCode(), recerr::kRecordMissing);
}

ENGINE_TEST(FindByExample) {
  ASSERT_TRUE(AddCustomer(1, "Abbot")) << RecordErrorText().text();
  ASSERT_TRUE(AddCustomer(2, "Abigail", "W")) << RecordErrorText().text();
  ASSERT_TRUE(AddCustomer(3, "Brown")) << RecordErrorText().text();
  ASSERT_TRUE(AddCustomer(4, "Xylophones")) << RecordErrorText().text();
  // (LIKE ignores letter case on some databases, so the names differ in more than case.)
  auto found = [&](TDBRecord& example) {
    TDBRecList list(P("cust{P}"));
    EXPECT_TRUE(list.Find("CustNo", example));
    std::string names;
    // RecordAt returns nullptr past the last row; the declaration in the loop condition ends the
    // loop there.
    for (int i = 0; TDBRecord* r = list.RecordAt(i); ++i) names += r->Value("Name") + ";";
    return names;
  };
  TDBRecord ex = Rec("cust");
  EXPECT_EQ(found(ex), "Abbot;Abigail;Brown;Xylophones;") << "an empty example finds every row";
  ex.SetNewValue("Name", "Ab");
  Log();
  EXPECT_EQ(found(ex), "Abbot;Abigail;");
  // The partial name "Ab" finds both names that begin with it, so a value shorter than the display
  // length acts as a prefix pattern bound to LIKE ?.
  EXPECT_EQ(Log().at(0), "Preparing: SELECT CustNo,Name,Vip,Kind,Since FROM cust WHERE Name LIKE ? ORDER BY CustNo");
  ex.SetNewValue("Name", "Xylophones");  // fills the display length: matched unchanged
  EXPECT_EQ(found(ex), "Xylophones;");
  ex.SetNewValue("Name", "");
  ex.SetNewValue("Vip", "0");   // a mandatory check box showing 0 is no criterion
  ex.SetNewValue("Kind", "R");  // nor a mandatory combo showing its first code
  EXPECT_EQ(found(ex), "Abbot;Abigail;Brown;Xylophones;");
  ex.SetNewValue("Kind", "W");
  EXPECT_EQ(found(ex), "Abigail;");
}

ENGINE_TEST(InsertAndUpdateErrors) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  // A second customer with key 1 is refused as already existing; the message carries an empty
  // detail after the colon.
  EXPECT_FALSE(AddCustomer(1, "Again"));
  EXPECT_EQ(RecordErrorText().text(), "Record already exists: ");

  TDBRecord o = Rec("ord");
  o.SetNewValue("OrderNo", "10");
  o.SetNewValue("CustNo", "99");
  // The foreign key CustNo=99 has no customer, so Insert fails its relationship check with
  // kNoRelatedRecord.
  EXPECT_FALSE(o.Insert(true));
  EXPECT_EQ(o.ErrorCode(), recerr::kNoRelatedRecord);
  EXPECT_EQ(RecordErrorText().text(), P("No related record for relationship: : Customer"));
  EXPECT_EQ(Count("ord"), "0") << "no INSERT was sent";

  TDBRecord c = Rec("cust");
  c.SetNewValue("Name", "Nobody");
  // CustNo, the key, is left empty, so the mandatory check fails before anything is stored.
  EXPECT_FALSE(c.Insert(true));
  EXPECT_EQ(RecordErrorText().text(), "Mandatory field not filled out: : Customer");

  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  // The third argument is the quantity; a zero quantity fails the line's validation on Quantity.
  EXPECT_FALSE(AddLine(10, 1, 0, "5"));
  EXPECT_EQ(RecordErrorText().text(), "Invalid value entered for field : Quantity");

  // Update to an empty value writes null; a record that vanished is reported.
  c.Clear();
  // SetValue fills the saved value of the key, which Reload uses to read the row.
  c.SetValue("CustNo", "1");
  ASSERT_TRUE(c.Reload());
  c.SetNewValue("Name", "");
  Log();
  ASSERT_TRUE(c.Update(false, true));
  const std::vector<std::string> log = Log();
  // An emptied field, and Since, which was never filled, are written as literal null rather than
  // as bound parameters. The key appears both in SET and in WHERE.
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Preparing: UPDATE cust SET CustNo=?,Name=null,Vip=?,Kind=?,Since=null WHERE CustNo=?"),
            log.end());
  EXPECT_EQ(Scalar("SELECT Name FROM " + Table("cust")), "<null>");
  EXPECT_EQ(c.AnyFieldChanged(), 0) << "a stored record has no pending changes";
  Exec("DELETE FROM " + Table("cust"));
  c.SetNewValue("Name", "Gone");
  // The row was deleted behind the record's back, so the UPDATE matches nothing and is reported as
  // kRecordMissing.
  EXPECT_FALSE(c.Update(false, true));
  EXPECT_EQ(c.ErrorCode(), recerr::kRecordMissing);
}

ENGINE_TEST(KeyChangesWithAndWithoutCascade) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  ASSERT_TRUE(AddCustomer(2, "Bob")) << RecordErrorText().text();
  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  ASSERT_TRUE(AddLine(10, 1, 1, "5")) << RecordErrorText().text();
  TDBRecord c = Rec("cust");
  c.SetValue("CustNo", "1");
  ASSERT_TRUE(c.Reload());
  c.SetNewValue("CustNo", "2");
  // Customer 2 also exists, but with cascade off the check for children comes first, so the error
  // is kRelatedFound rather than kAlreadyExists.
  EXPECT_FALSE(c.Update(false, true));
  EXPECT_EQ(c.ErrorCode(), recerr::kRelatedFound) << "children exist and cascade is off";
  c.SetNewValue("CustNo", "3");
  EXPECT_FALSE(c.Update(false, true));
  EXPECT_EQ(RecordErrorText().text(), P("Related record(s) found for relationship: : Orders"));
  ASSERT_TRUE(AddCustomer(4, "Dan")) << RecordErrorText().text();
  c.SetNewValue("CustNo", "4");
  EXPECT_FALSE(c.Update(true, true));
  EXPECT_EQ(c.ErrorCode(), recerr::kAlreadyExists) << "the new key is taken";
  // None of the three refused updates moved customer 1.
  EXPECT_EQ(Count("cust", "CustNo=1"), "1");

  // Lines of an order carry its key and follow it.
  TDBRecord o = Rec("ord");
  o.SetValue("OrderNo", "10");
  ASSERT_TRUE(o.Reload());
  o.SetNewValue("OrderNo", "11");
  // With cascade on, changing the order key from 10 to 11 also rewrites the line's OrderNo.
  ASSERT_TRUE(o.Update(true, true)) << RecordErrorText().text();
  EXPECT_EQ(Count("line", "OrderNo=11"), "1");
  EXPECT_EQ(Count("line", "OrderNo=10"), "0");
  // The field name is matched ignoring case. After the stored update the saved OrderNo is already
  // 11, so setting 11 again is no key change.
  o.SetNewValue("ORDERNO", "11");
  EXPECT_EQ(o.KeyChanged(), 0);
}

ENGINE_TEST(ParentTotalsFollowTheirChildren) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  ASSERT_TRUE(AddLine(10, 1, 2, "5.50")) << RecordErrorText().text();
  ASSERT_TRUE(AddLine(10, 2, 1, "4.25")) << RecordErrorText().text();
  // Total is the sum of the line amounts, 5.50 + 4.25 = 9.75, and Lines is their count.
  EXPECT_EQ(Num("SELECT Total FROM " + Table("ord")), 9.75);
  EXPECT_EQ(Scalar("SELECT Lines FROM " + Table("ord")), "2");
  TDBRecord l = Rec("line");
  l.SetValue("OrderNo", "10");
  l.SetValue("LineNo", "2");
  ASSERT_TRUE(l.Reload());
  l.SetNewValue("Amount", "10.00");
  ASSERT_TRUE(l.Update(false, true));
  EXPECT_EQ(Num("SELECT Total FROM " + Table("ord")), 15.5);
  ASSERT_TRUE(l.Delete(false));
  EXPECT_EQ(Num("SELECT Total FROM " + Table("ord")), 5.5);
  EXPECT_EQ(Scalar("SELECT Lines FROM " + Table("ord")), "1");

  TDBRecord o = Rec("ord");
  o.SetValue("OrderNo", "10");
  ASSERT_TRUE(o.Reload());
  EXPECT_EQ(Eval(o, "CustName"), "Ann") << "a path through the foreign key";
  EXPECT_EQ(Eval(o, "COUNT(Lines:Twice) + SUM(Lines:Twice)"), "5") << "one row; 2 * 2 computed here";
  EXPECT_EQ(Eval(o, "GETCHILDFIELD(Lines:Amount, '', 'LineNo DESC')"), "5.5");
  TDBRecord none = Rec("ord");
  EXPECT_EQ(Eval(none, "Customer:Name"), "") << "empty foreign key: no query";
  // An order without a key has no lines to count, so COUNT gives 0.
  EXPECT_EQ(Eval(none, "COUNT(Lines:Qty)"), "0");
}

ENGINE_TEST(AggregatesOnTheServerAndOnTheClient) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  ASSERT_TRUE(AddLine(10, 1, 1, "1")) << RecordErrorText().text();
  ASSERT_TRUE(AddLine(10, 2, 2, "2")) << RecordErrorText().text();
  TDBRecord o = Rec("ord");
  o.SetValue("OrderNo", "10");
  ASSERT_TRUE(o.Reload());
  EXPECT_EQ(Eval(o, "AVG(Lines:Qty)"), "1") << "the server's average of integers, read as an integer";
  EXPECT_EQ(Eval(o, "AVG(Lines:Twice)"), "3") << "(2 + 4) / 2 computed here";
  // MAX of Qty (1, 2) is 2 and MIN of Twice (2, 4) is 2, giving 4.
  EXPECT_EQ(Eval(o, "MAX(Lines:Qty) + MIN(Lines:Twice)"), "4");
  // Of Qty 1 and 2, only the second passes the filter Qty > 1.
  EXPECT_EQ(Eval(o, "GETPARTIALCOUNT(Lines:Qty, 'Qty > 1')"), "1");
  EXPECT_EQ(Eval(o, "GETCURRENTCOUNT('')"), "1");
  // The GETCURRENT functions run over the order entity itself: one order, whose Total is 1 + 2 =
  // 3.
  EXPECT_EQ(Eval(o, "GETCURRENTSUM('Total')"), "3");
  // A type error comes back as the evaluated text rather than as a failed evaluation.
  EXPECT_EQ(Eval(o, "GETCURRENTSUM('CustName')"), "E218 Invalid Data Type: You can only SUM Numeric Types");
  EXPECT_EQ(Eval(o, "GETCURRENTFIELD('OrderNo', 'OrderNo > 0', 'OrderNo')"), "10");
  // QUERY sends its text as given, so the test builds the table's real name with Table().
  EXPECT_EQ(Eval(o, "QUERY('SELECT COUNT(*) FROM " + Table("line") + "')"), "2");
}

ENGINE_TEST(DeletesAndCascades) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  ASSERT_TRUE(AddLine(10, 1, 1, "1")) << RecordErrorText().text();
  TDBRecord o = Rec("ord");
  o.SetValue("OrderNo", "10");
  ASSERT_TRUE(o.Reload());
  // Without cascade, the order's one line blocks its deletion.
  EXPECT_FALSE(o.Delete(false));
  EXPECT_EQ(RecordErrorText().text(), P("Related record(s) found for relationship: : Lines"));
  Log();
  ASSERT_TRUE(o.Delete(true)) << RecordErrorText().text();
  const std::vector<std::string> log = Log();
  // The cascade removes the children with one DELETE keyed on the parent's key.
  EXPECT_NE(std::find(log.begin(), log.end(), "Preparing: DELETE FROM line WHERE OrderNo=?"), log.end());
  EXPECT_EQ(Count("line"), "0");
  EXPECT_EQ(Count("ord"), "0");
  // The row is already gone, so the second delete finds nothing.
  EXPECT_FALSE(o.Delete(false));
  EXPECT_EQ(o.ErrorCode(), recerr::kRecordMissing) << "deleted twice";

  // A chain of nodes: row by row to the bottom, and never deeper than ten levels.
  for (int i = 1; i <= 12; ++i) {
    // Node i points to node i-1 and node 1 to NULL, so node 1 heads a chain twelve nodes long.
    Exec("INSERT INTO " + Table("node") + " VALUES (" + std::to_string(i) + "," +
         (i == 1 ? std::string("NULL") : std::to_string(i - 1)) + ")");
  }
  TDBRecord n = Rec("node");
  n.SetValue("Id", "1");
  ASSERT_TRUE(n.Reload());
  // The refused cascade removes nothing: nodes 1 to 4 are still there in the final count.
  EXPECT_FALSE(n.Delete(true)) << "eleven levels below node 1";
  EXPECT_EQ(n.ErrorCode(), recerr::kCascadeTooDeep);
  EXPECT_EQ(RecordErrorText().text(), "Cascade too deep - possible infinite loop: ");
  n.SetValue("Id", "5");
  ASSERT_TRUE(n.Reload());
  // Below node 5 lie nodes 6 to 12, seven levels, which is within the limit.
  ASSERT_TRUE(n.Delete(true)) << RecordErrorText().text();
  EXPECT_EQ(Count("node"), "4") << "nodes 5 to 12 are gone";
}

ENGINE_TEST(ListsReadLazilyAndEvictToKeys) {
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(AddCustomer(i, "C" + std::to_string(i))) << RecordErrorText().text();
  // With room for two records in the cache, reading the third customer forces an eviction.
  record_cache::Allocate(2);
  TDBRecList list(P("cust{P}"));
  ASSERT_TRUE(list.LoadWhere("ORDER BY CustNo", "", nullptr));
  // LoadWhere reads only the first row; RecordCount counts the rows read so far, and RowsPending
  // says more may follow.
  EXPECT_EQ(list.RecordCount(), 1);
  EXPECT_TRUE(list.RowsPending());
  EXPECT_EQ(list.RecordAt(5), nullptr) << "a jump does not read";
  // Positions asked for in order read one more row each. After position 2 the result is exhausted.
  ASSERT_NE(list.RecordAt(1), nullptr);
  ASSERT_NE(list.RecordAt(2), nullptr);
  EXPECT_FALSE(list.RowsPending());
  EXPECT_EQ(list.RecordCount(), 3);
  // The cache holds two records: the first one was evicted to its key and is read again.
  Log();
  TDBRecord* first = list.RecordAt(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Value("Name"), "C1");
  // The evicted record kept only its key, so it is read again with a single-key SELECT.
  EXPECT_EQ(Log().at(0), "Preparing: SELECT CustNo, Name, Vip, Kind, Since FROM cust WHERE CustNo=?");
  Exec("DELETE FROM " + Table("cust") + " WHERE CustNo=2");
  TDBRecord* gone = list.RecordAt(1);  // evicted by the re-read of position 0
  ASSERT_NE(gone, nullptr);
  // The re-read finds no row; the record keeps its key and reports kRecordMissing.
  EXPECT_EQ(gone->ErrorCode(), recerr::kRecordMissing);
  EXPECT_EQ(gone->Value("CustNo"), "2");
  list.RemoveAt(0);
  EXPECT_EQ(list.RecordCount(), 2);
  ASSERT_TRUE(list.ReloadList());
  // ReloadList runs the query again and, as LoadWhere does, reads only the first row, so the count
  // starts at 1 again.
  EXPECT_EQ(list.RecordCount(), 1);
  list.SetRecordLimit(1);
  ASSERT_NE(list.RecordAt(0), nullptr);
  EXPECT_EQ(list.RecordAt(1), nullptr) << "the limit keeps one record";
  // The limit fails the read beyond one record and marks the list with kLimitExceeded.
  EXPECT_EQ(list.ErrorCode(), listerr::kLimitExceeded);

  TDBRecList related(P("ord{P}"));
  TDBRecord c = Rec("cust");
  EXPECT_FALSE(related.LoadRelated("Nope", c));
  EXPECT_EQ(RecListErrorText().text(), "Unknown relationship name: : Nope");
  EXPECT_TRUE(related.LoadRelated("Orders", c)) << "an empty master key: no query, no rows";
  EXPECT_EQ(related.RecordCount(), 0);
}

ENGINE_TEST(SequencesAndChildNumbers) {
  {
    // The DROP result is ignored on purpose, since the table is usually absent.
    TSqlStatement drop(*conn_);
    (void)drop.ExecDirect("DROP TABLE IF EXISTS SEQNUM");  // the CREATE below reports a leftover
  }
  Exec("CREATE TABLE SEQNUM (TABLENAME VARCHAR(40) PRIMARY KEY, NEXTID INTEGER)");
  tables_.push_back("SEQNUM");
  // A name with no row starts at 1. NEXTID holds the value the next call will return, so after 1
  // and 2 it holds 3.
  EXPECT_EQ(NextSequence("ORDERS"), 1);
  EXPECT_EQ(NextSequence("ORDERS"), 2);
  EXPECT_EQ(Scalar("SELECT NEXTID FROM SEQNUM WHERE TABLENAME='ORDERS'"), "3");
  Exec("INSERT INTO SEQNUM VALUES ('ZERO', 0)");
  // A stored 0 does not come back as 0: the call returns 1 and leaves 2.
  EXPECT_EQ(NextSequence("ZERO"), 1);
  EXPECT_EQ(Scalar("SELECT NEXTID FROM SEQNUM WHERE TABLENAME='ZERO'"), "2");
  EXPECT_EQ(NextSequence("O'Brien'); DROP TABLE SEQNUM; --"), 1) << "a quote cannot change the statement";
  // The odd name is bound as a parameter and used as a plain key; the second call returning 2
  // shows SEQNUM survived.
  EXPECT_EQ(NextSequence("O'Brien'); DROP TABLE SEQNUM; --"), 2);

  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  Exec("UPDATE " + Table("ord") + " SET Lines=7");
  TDBRecord l = Rec("line");
  l.SetNewValue("OrderNo", "10");
  // The line's OrderNo leads to order 10, whose Lines goes from 7 to 8. That new value is both
  // stored and returned.
  EXPECT_EQ(Eval(l, "NEXTSEQUENCE('Order', 'Lines')"), "8");
  EXPECT_EQ(Scalar("SELECT Lines FROM " + Table("ord")), "8");
  l.SetNewValue("OrderNo", "99");
  // With no order 99 there is no parent to number from, and the result is -1.
  EXPECT_EQ(Eval(l, "NEXTSEQUENCE('Order', 'Lines')"), "-1") << "no parent row";
}

ENGINE_TEST(ARolledBackTransactionLeavesTheDatabaseUnchanged) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  // A second connection of its own holds the transaction, so the later rollback touches only its
  // work.
  auto tx = std::make_unique<TSqlConnection>(*env_);
  ASSERT_TRUE(SqlSucceeded(tx->ConnectDriver(env_->ConnectionString(), 1))) << tx->Message();
  ASSERT_TRUE(SqlSucceeded(tx->StartTransaction()));
  {
    // While the scope lives, the record operations below run on tx; that is why the rollback
    // undoes the line and the recalculated total.
    TransactionScope scope(*tx);
    ASSERT_TRUE(AddLine(10, 1, 3, "7.00")) << RecordErrorText().text();
    TDBRecord o = Rec("ord");
    o.SetValue("OrderNo", "10");
    ASSERT_TRUE(o.Reload());
    EXPECT_EQ(std::stod(o.Value("Total")), 7.0) << "the store and its recalculation share the transaction";
  }
  ASSERT_TRUE(SqlSucceeded(tx->Rollback()));
  EXPECT_EQ(Count("line"), "0");
  // Total was 0 before the line was added inside the rolled-back transaction.
  EXPECT_EQ(Num("SELECT Total FROM " + Table("ord")), 0.0) << "the total as it was before";
}

}  // namespace
}  // namespace varo::testing
