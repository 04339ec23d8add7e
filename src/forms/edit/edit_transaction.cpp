// The edit form's transaction.
#include "forms/edit/edit_transaction.h"

#include "config/settings.h"
#include "db/connection.h"
#include "records/record_error.h"

namespace varo {

// An uncommitted transaction is rolled back; one already committed or never begun is left as is.
// The held record then gets its own for-update flag back.
EditTransaction::~EditTransaction() {
  Rollback();
  Release();
}

// A record held earlier is released first. The new record's own flag is remembered so `Release`
// can restore it.
void EditTransaction::Hold(TDBRecord& record, bool forUpdate) {
  Release();
  held_ = &record;
  heldWasForUpdate_ = record.ForUpdate();
  record.SetForUpdate(forUpdate);
}

void EditTransaction::Release() {
  if (held_) held_->SetForUpdate(heldWasForUpdate_);
  held_ = nullptr;
}

bool EditTransaction::Begin() {
  connection_ = WorkConnection::Open();
  if (!connection_.ok()) return false;
  if (!SqlSucceeded(connection_->StartTransaction())) return false;
  // The scope exists only while the transaction is open; `Commit` and `Rollback` reset it before
  // ending the transaction.
  scope_ = std::make_unique<TransactionScope>(*connection_.get());
  open_ = true;
  return true;
}

bool EditTransaction::Commit() {
  Release();
  // A transaction that never began commits as a success with nothing to do.
  if (!open_) return true;
  open_ = false;
  scope_.reset();
  return SqlSucceeded(connection_->Commit());
}

void EditTransaction::Rollback() {
  Release();
  if (!open_) return;
  open_ = false;
  scope_.reset();
  (void)connection_->Rollback();
}

std::unique_ptr<EditTransaction> StartEditTransaction(TDBRecord& record) {
  auto t = std::make_unique<EditTransaction>();
  // On failure, null is returned with the record engine's error text set. Callers treat null as
  // the failure.
  if (!t->Begin()) {
    RecordErrorText().Set(recerr::kSqlExecution, "Could not start a transaction");
    return nullptr;
  }
  t->Hold(record, GlobalSettings().useForUpdateClause);
  return t;
}

}  // namespace varo
