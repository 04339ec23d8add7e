// The transaction of an edit form's store or delete: one work connection on which every statement
// of the record engine runs while it is open (auto-commit off), so that a rollback undoes
// everything the flow did: the row, cascades and the recalculated parents. The record it writes
// reads for update while the transaction is open, and only then: a lock clause left on the record
// would lock rows in every later read of it (and an aggregate cannot be read for update).
#pragma once

#include <memory>

#include "db/work_connection.h"
#include "records/record.h"

namespace varo {

class EditTransaction {
 public:
  EditTransaction() = default;
  ~EditTransaction();  // rolls back what was not committed
  EditTransaction(const EditTransaction&) = delete;
  EditTransaction& operator=(const EditTransaction&) = delete;

  [[nodiscard]] bool Begin();
  // `record` reads for update (when `forUpdate`) until the transaction ends.
  void Hold(TDBRecord& record, bool forUpdate);
  [[nodiscard]] bool Commit();
  void Rollback();
  bool IsOpen() const { return open_; }

 private:
  void Release();

  WorkConnection connection_;
  TDBRecord* held_ = nullptr;
  bool heldWasForUpdate_ = false;
  std::unique_ptr<TransactionScope> scope_;
  bool open_ = false;
};

// A transaction opened, in which `record` is written (reading for update when the settings ask
// for it); null with the record engine's error set when it could not be started.
std::unique_ptr<EditTransaction> StartEditTransaction(TDBRecord& record);

}  // namespace varo
