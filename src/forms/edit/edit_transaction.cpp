// The edit form's transaction.
#include "forms/edit/edit_transaction.h"

#include "db/connection.h"

namespace varo {

EditTransaction::~EditTransaction() {
  Rollback();
  Release();
}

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
  scope_ = std::make_unique<TransactionScope>(*connection_.get());
  open_ = true;
  return true;
}

bool EditTransaction::Commit() {
  Release();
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

}  // namespace varo
