// The record engine's write transactions while another connection holds the database's write lock:
// the store waits for the lock (up to the connection's busy time-out) instead of failing at once.
//
// On SQLite a transaction that begins as a reader and must then become a writer is refused at once
// ("database is locked") when another connection holds the write lock, without waiting for it; the
// store reads before it writes, so its transaction has to take the write lock as it begins.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "db/work_connection.h"
#include "engine_fixture.h"
#include "records/record_error.h"

namespace varo::testing {
namespace {

#define VARO_CAT2(a, b) a##b
#define VARO_CAT(a, b) VARO_CAT2(a, b)
#define LOCK_SUITE VARO_CAT(VARO_TEST_SUITE_PREFIX, EngineWriteLock)
class LOCK_SUITE : public EngineTest {};

// A second connection that takes the write lock, writes a row and keeps the lock until told to
// let go, or for a short while at most (a writer that waits cannot tell it).
class LockHolder {
 public:
  LockHolder(TSqlEnvironment& env, std::string insert) : connection_(env) {
    ok_ = SqlSucceeded(connection_.ConnectDriver(env.ConnectionString(), 1));
    if (ok_) thread_ = std::thread([this, insert] { Hold(insert); });
  }
  ~LockHolder() {
    Release();
    if (thread_.joinable()) thread_.join();
  }
  // Waits until the lock is held; false when it could not be taken.
  bool WaitHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return held_ || done_ || !ok_; });
    return held_;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    release_ = true;
    changed_.notify_all();
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  bool Committed() const { return committed_; }
  std::string Problem() const { return problem_; }

 private:
  void Hold(const std::string& insert) {
    TSqlStatement s(connection_);
    const bool sqlite = connection_.GetDialect() == Dialect::SQLite;
    bool began = sqlite ? SqlSucceeded(s.ExecDirect("BEGIN IMMEDIATE")) : SqlSucceeded(connection_.StartTransaction());
    if (began) began = SqlSucceeded(s.ExecDirect(insert));
    if (!began) problem_ = s.Message();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      held_ = began;
      changed_.notify_all();
      if (began) changed_.wait_for(lock, std::chrono::milliseconds(1500), [&] { return release_; });
    }
    if (began) {
      committed_ = sqlite ? SqlSucceeded(s.ExecDirect("COMMIT")) : SqlSucceeded(connection_.Commit());
      if (!committed_) problem_ = sqlite ? s.Message() : connection_.Message();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }

  TSqlConnection connection_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ok_ = false, held_ = false, release_ = false, done_ = false, committed_ = false;
  std::string problem_;
};

// A record read and changed inside a transaction of the edit form's kind, then stored, while the
// other connection holds the lock: both writes end up stored.
TEST_F(LOCK_SUITE, AStoreWaitsForAnotherWritersLock) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  LockHolder holder(*env_, "INSERT INTO " + Table("cust") + " (CustNo, Name, Vip, Kind) VALUES (2, 'Bea', 0, 'R')");
  ASSERT_TRUE(holder.WaitHeld()) << holder.Problem();

  bool stored = false, committed = false;
  std::string problem;
  {
    WorkConnection c = WorkConnection::Open();
    ASSERT_TRUE(c.ok()) << c.Message();
    if (SqlSucceeded(c->StartTransaction())) {
      {
        TransactionScope scope(*c.get());
        TDBRecord r = Rec("cust");
        r.SetValue("CustNo", "1");
        if (r.Reload()) {
          r.SetNewValue("Name", "Anna");
          stored = r.Update(false, true);
        }
        if (!stored) problem = RecordErrorText().text();
      }
      committed = stored && SqlSucceeded(c->Commit());
      if (stored && !committed) problem = c->Message();
      if (!committed) (void)c->Rollback();
    } else {
      problem = c->Message();
    }
  }
  holder.Release();
  holder.Join();
  EXPECT_TRUE(committed) << problem;
  EXPECT_TRUE(holder.Committed()) << holder.Problem();
  EXPECT_EQ(Scalar("SELECT Name FROM " + Table("cust") + " WHERE CustNo = 1"), committed ? "Anna" : "Ann");
  EXPECT_EQ(Count("cust"), "2");
}

// A list's delete runs the same way (its own transaction, reading the dependants before deleting).
TEST_F(LOCK_SUITE, ADeleteWaitsForAnotherWritersLock) {
  ASSERT_TRUE(AddCustomer(1, "Ann")) << RecordErrorText().text();
  ASSERT_TRUE(AddOrder(10, 1)) << RecordErrorText().text();
  LockHolder holder(*env_, "INSERT INTO " + Table("cust") + " (CustNo, Name, Vip, Kind) VALUES (2, 'Bea', 0, 'R')");
  ASSERT_TRUE(holder.WaitHeld()) << holder.Problem();

  bool deleted = false, committed = false;
  std::string problem;
  {
    WorkConnection c = WorkConnection::Open();
    ASSERT_TRUE(c.ok()) << c.Message();
    if (SqlSucceeded(c->StartTransaction())) {
      {
        TransactionScope scope(*c.get());
        TDBRecord r = Rec("ord");
        r.SetValue("OrderNo", "10");
        deleted = r.Reload() && r.Delete(false);
        if (!deleted) problem = RecordErrorText().text();
      }
      committed = deleted && SqlSucceeded(c->Commit());
      if (deleted && !committed) problem = c->Message();
      if (!committed) (void)c->Rollback();
    } else {
      problem = c->Message();
    }
  }
  holder.Release();
  holder.Join();
  EXPECT_TRUE(committed) << problem;
  EXPECT_TRUE(holder.Committed()) << holder.Problem();
  EXPECT_EQ(Count("ord"), committed ? "0" : "1");
  EXPECT_EQ(Count("cust"), "2");
}

}  // namespace
}  // namespace varo::testing
