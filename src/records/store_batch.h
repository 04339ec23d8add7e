// StoreBatch: many stores of one caller (the import) in one transaction, with the work that each
// store repeats done once for the batch.
//
// While a batch is in force (installed by a StoreBatchScope, like a TransactionScope, only while the
// caller stores: never while the interface runs, so another window's store stays its own), the
// record engine
//  - remembers the referenced records its related-record checks found: a key found once is not
//    asked for again while the batch lives (positive answers only: a record that was missing may
//    be stored by a later store of the batch);
//  - keeps the rows that expressions read through a relationship path (a line's product, for its
//    price or description), each read once a batch, but only rows of entities the batch has not
//    written and that no noted recalculation may change: the first write of an entity (insert,
//    update, delete, a cascade, a counter taken) drops its rows and keeps none of it afterwards, so
//    a row the batch changes is always read fresh;
//  - notes the parents to recalculate after a store instead of recalculating them at once: each
//    parent noted is recalculated and stored once, when the caller asks (before it commits), in
//    the order of the stores that last noted it. An evaluation that reads records of an entity
//    whose rows a noted recalculation may change (the parents, and their own parents) has those
//    recalculations done first, so it sees what a store on its own would have left (a line number
//    counted in the order, a total checked against a limit).
//
// The caller keeps the stores exact: it recalculates before every commit, and after undoing work
// it tells the batch (Forget, or LineUndone when only the last store's savepoint was rolled back).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace varo {

struct Entity;
struct Relationship;
class TDBRecord;

class StoreBatch {
 public:
  StoreBatch();
  ~StoreBatch();
  StoreBatch(const StoreBatch&) = delete;
  StoreBatch& operator=(const StoreBatch&) = delete;
  // The batch in force, or nullptr.
  static StoreBatch* Current();

  // ---- for the caller (with the batch in force)

  // Recalculates and stores every parent noted (on the engine's connection of the moment, so
  // inside the caller's TransactionScope).
  void RecalculateParents();
  // Runs each parent's recalculation through `guard` (given the work, which says whether the
  // parent was stored): the caller can put a savepoint around it, so that a parent that fails is
  // undone alone, as a failed statement of its own.
  void SetGuard(std::function<void(const std::function<bool()>& work)> guard) { guard_ = std::move(guard); }
  // A store begins (inside its savepoint): what the batch notes and recalculates from now on may
  // be undone with it. LineEnds: the store was kept.
  void LineBegins();
  void LineEnds();
  // The store that began last was undone (its savepoint rolled back): its notes are dropped, the
  // parents recalculated during it are noted again, and the keys found during it forgotten.
  void LineUndone();
  // The transaction ended (committed or rolled back): everything noted and remembered is dropped.
  void Forget();
  // Whether parents wait for their recalculation.
  bool HasParents() const { return !parents_.empty(); }

  // ---- for the record engine
  // True when the related record of `relationship` with these key texts was found in this batch.
  bool KnownRelated(const Relationship& relationship, const std::string& keys) const;
  void NoteRelated(const Relationship& relationship, const std::string& keys);
  // Notes the parent that `master` refers to through the recalculation relationship; false when
  // the batch recalculates now (the engine then recalculates as usual).
  bool NoteParent(const Relationship& relationship, const TDBRecord& master);
  // An evaluation is about to read records of `entity` (nullptr: of any entity).
  void BeforeRead(const Entity* entity);
  // The stored columns' texts of a row read by a path, or no value when the read found no row.
  using Row = std::optional<std::vector<std::string>>;
  // The row of `entity` kept for `read` (the read's text and the values it was bound with), or
  // nullptr: none kept, or the batch keeps no rows of `entity` (written, or in reach of a noted
  // recalculation). Call BeforeRead first.
  const Row* KeptRow(const Entity& entity, const std::string& read) const;
  // Keeps what `read` gave, when the batch keeps rows of `entity`.
  void KeepRow(const Entity& entity, const std::string& read, Row row);
  // The engine is about to write rows of `entity`: its kept rows go, and none is kept again
  // while the transaction lasts.
  void Writes(const Entity& entity);
  // Something outside the engine may write any table (a statement of QUERY, an external
  // command): every kept row goes, and none is kept again while the transaction lasts.
  void WritesUnknown();

 private:
  struct Parent;
  void NoteAgain(std::unique_ptr<Parent> parent);

  std::vector<std::unique_ptr<Parent>> parents_;     // in the order of their last note
  std::vector<std::unique_ptr<Parent>> doneInLine_;  // recalculated during the current store
  std::vector<std::unique_ptr<Parent>> displaced_;   // earlier notes the current store replaced
  std::unordered_set<std::string> related_;
  size_t relatedInLine_ = 0;            // keys known when the current store began
  std::vector<const Entity*> reach_;    // entities whose rows the noted recalculations may change
  std::vector<const Entity*> written_;  // entities written in this transaction
  bool writesUnknown_ = false;          // WritesUnknown: no row kept until the transaction ends
  std::unordered_map<const Entity*, std::unordered_map<std::string, Row>> rows_;
  size_t rowCount_ = 0;
  std::function<void(const std::function<bool()>&)> guard_;
  long notes_ = 0, lineStart_ = 1;
  bool inLine_ = false;
  bool recalculating_ = false;
};

// Puts a batch in force for its lifetime (nullptr: none).
class StoreBatchScope {
 public:
  explicit StoreBatchScope(StoreBatch* batch);
  ~StoreBatchScope();
  StoreBatchScope(const StoreBatchScope&) = delete;
  StoreBatchScope& operator=(const StoreBatchScope&) = delete;

 private:
  StoreBatch* previous_;
};

// Tells the batch in force, if any, that the engine is about to write rows of `entity`.
void BatchWrites(const Entity& entity);
// Tells the batch in force, if any, that something outside the engine may write any table.
void BatchWritesUnknown();

// The parent of a recalculation relationship as the engine loads it (records/record_store.cpp).
std::unique_ptr<TDBRecord> LoadRecalculationParent(const Relationship& relationship, TDBRecord& master);
// The text that tells which parent LoadRecalculationParent loads for `master`: equal texts, the
// same parent.
std::string RecalculationParentKey(const Relationship& relationship, const TDBRecord& master);

}  // namespace varo
