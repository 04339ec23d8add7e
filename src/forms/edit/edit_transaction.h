// The transaction of an edit form's store or delete: one work connection on which every statement
// of the record engine runs while it is open (auto-commit off), so that a rollback undoes
// everything the flow did: the row, cascades and the recalculated parents.
#pragma once

#include <memory>

#include "db/work_connection.h"

namespace varo {

class EditTransaction {
 public:
  EditTransaction() = default;
  ~EditTransaction();  // rolls back what was not committed
  EditTransaction(const EditTransaction&) = delete;
  EditTransaction& operator=(const EditTransaction&) = delete;

  bool Begin();
  bool Commit();
  void Rollback();
  bool IsOpen() const { return open_; }

 private:
  WorkConnection connection_;
  std::unique_ptr<TransactionScope> scope_;
  bool open_ = false;
};

}  // namespace varo
