// A record inside a caller's transaction: its committed state (saved values, what counts as
// changed) moves forward only when the transaction commits.
//
// A store inside an open transaction of a TransactionScope commits the fields' changes at once, as
// every store does, so that further stores and the forms see the written values; but it keeps the
// fields as they were before the first such store and enlists with the connection. A rollback
// puts those fields back: the saved key is the key the row still has, and the user's edits are
// new values again, ready for the next attempt. A commit drops the copy.
#include "db/work_connection.h"
#include "records/record.h"

namespace varo {

struct TDBRecord::PendingStore final : TransactionParticipant {
  TDBRecord* record = nullptr;
  std::vector<FieldValue> before;

  void TransactionEnded(bool committed) override {
    TDBRecord* r = record;
    // Keeps this object alive until the end of the call, and the record free of it afterwards.
    std::shared_ptr<PendingStore> self = std::move(r->pending_);
    if (!committed) r->fields_ = std::move(before);
  }
};

std::vector<FieldValue> TDBRecord::SnapshotForTransaction() const {
  if (pending_) return {};  // the state before the first store of the transaction stands
  TSqlConnection* scoped = TransactionScope::Current();
  if (!scoped || !scoped->InTransaction()) return {};
  return fields_;
}

void TDBRecord::CommitWritten(std::vector<FieldValue> before) {
  if (!before.empty() && !pending_) {
    if (TSqlConnection* scoped = TransactionScope::Current()) {
      auto pending = std::make_shared<PendingStore>();
      pending->record = this;
      pending->before = std::move(before);
      scoped->Enlist(pending);
      pending_ = std::move(pending);
    }
  }
  CommitChanges();
}

}  // namespace varo
