// The batch of stores (see store_batch.h).
#include "records/store_batch.h"

#include <algorithm>
#include <cstdint>

#include "model/model.h"
#include "records/record.h"

namespace varo {
namespace {

StoreBatch* g_batch = nullptr;

// Rows kept at most in one transaction; past it they are read again (a batch of a few hundred
// stores reads far fewer distinct related rows).
constexpr size_t kMaxKeptRows = 10000;

// Adds `e` and the entities its own recalculations lead to.
void Reach(const Entity* e, std::vector<const Entity*>& out) {
  if (!e || std::find(out.begin(), out.end(), e) != out.end()) return;
  out.push_back(e);
  for (const Relationship* r : e->recalcRelationships) Reach(r->withEntity, out);
}

std::string Address(const void* p) { return std::to_string(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

struct StoreBatch::Parent {
  const Relationship* relationship = nullptr;
  std::string key;  // the relationship and the parent's key texts
  std::unique_ptr<TDBRecord> master;
  long note = 0;  // when it was noted last
};

StoreBatch::StoreBatch() = default;

StoreBatch::~StoreBatch() {
  if (g_batch == this) g_batch = nullptr;
}

StoreBatch* StoreBatch::Current() { return g_batch; }

StoreBatchScope::StoreBatchScope(StoreBatch* batch) : previous_(g_batch) { g_batch = batch; }

StoreBatchScope::~StoreBatchScope() { g_batch = previous_; }

bool StoreBatch::KnownRelated(const Relationship& relationship, const std::string& keys) const {
  return related_.count(Address(&relationship) + '\n' + keys) != 0;
}

void StoreBatch::NoteRelated(const Relationship& relationship, const std::string& keys) {
  related_.insert(Address(&relationship) + '\n' + keys);
}

bool StoreBatch::NoteParent(const Relationship& relationship, const TDBRecord& master) {
  if (recalculating_) return false;
  auto parent = std::make_unique<Parent>();
  parent->relationship = &relationship;
  parent->key = Address(&relationship) + '\n' + RecalculationParentKey(relationship, master);
  parent->master = std::make_unique<TDBRecord>(master);
  parent->note = ++notes_;
  NoteAgain(std::move(parent));
  return true;
}

void StoreBatch::NoteAgain(std::unique_ptr<Parent> parent) {
  for (auto it = parents_.begin(); it != parents_.end(); ++it) {
    if ((*it)->key != parent->key) continue;
    // This note is the last of that parent; one made before this store began comes back when the
    // store is undone.
    if ((*it)->note < lineStart_) displaced_.push_back(std::move(*it));
    parents_.erase(it);
    break;
  }
  Reach(parent->relationship->withEntity, reach_);
  parents_.push_back(std::move(parent));
}

void StoreBatch::RecalculateParents() {
  if (recalculating_ || parents_.empty()) return;
  recalculating_ = true;
  std::vector<std::unique_ptr<Parent>> parents = std::move(parents_);
  parents_.clear();
  reach_.clear();
  for (std::unique_ptr<Parent>& p : parents) {
    // The parent's own failures leave the stores as they are, as a recalculation after one store.
    auto work = [&]() {
      std::unique_ptr<TDBRecord> parent = LoadRecalculationParent(*p->relationship, *p->master);
      return parent && parent->Recalculate() && parent->Update(false, true);
    };
    if (guard_) {
      guard_(work);
    } else {
      work();
    }
    if (inLine_) doneInLine_.push_back(std::move(p));
  }
  recalculating_ = false;
}

void StoreBatch::LineBegins() {
  inLine_ = true;
  lineStart_ = notes_ + 1;
  doneInLine_.clear();
  displaced_.clear();
  relatedInLine_ = related_.size();
}

void StoreBatch::LineEnds() {
  inLine_ = false;
  doneInLine_.clear();
  displaced_.clear();
}

void StoreBatch::LineUndone() {
  // The notes of the undone store go; the notes it replaced and the recalculations done during it
  // (rolled back with it) come back.
  std::erase_if(parents_, [&](const std::unique_ptr<Parent>& p) { return p->note >= lineStart_; });
  std::vector<std::unique_ptr<Parent>> back = std::move(displaced_);
  for (std::unique_ptr<Parent>& p : doneInLine_) {
    if (p->note < lineStart_) back.push_back(std::move(p));  // noted by the undone store: gone
  }
  displaced_.clear();
  doneInLine_.clear();
  std::sort(back.begin(), back.end(), [](const auto& a, const auto& b) { return a->note < b->note; });
  for (std::unique_ptr<Parent>& p : back) {
    if (std::none_of(parents_.begin(), parents_.end(), [&](const auto& q) { return q->key == p->key; })) {
      parents_.push_back(std::move(p));
    }
  }
  std::stable_sort(parents_.begin(), parents_.end(), [](const auto& a, const auto& b) { return a->note < b->note; });
  reach_.clear();
  for (const std::unique_ptr<Parent>& p : parents_) Reach(p->relationship->withEntity, reach_);
  // A key found during the undone store may have been found in rows it wrote.
  if (related_.size() != relatedInLine_) related_.clear();
  // The rows kept came from entities nothing had written; they are dropped all the same, as the
  // keys are: an undone store is rare, and reading its rows again costs little.
  rows_.clear();
  rowCount_ = 0;
  inLine_ = false;
}

void StoreBatch::Forget() {
  parents_.clear();
  doneInLine_.clear();
  displaced_.clear();
  reach_.clear();
  related_.clear();
  rows_.clear();
  rowCount_ = 0;
  written_.clear();
  writesUnknown_ = false;
  inLine_ = false;
}

void StoreBatch::BeforeRead(const Entity* entity) {
  if (recalculating_ || parents_.empty()) return;
  if (entity && std::find(reach_.begin(), reach_.end(), entity) == reach_.end()) return;
  RecalculateParents();
}

const StoreBatch::Row* StoreBatch::KeptRow(const Entity& entity, const std::string& read) const {
  const auto rows = rows_.find(&entity);
  if (rows == rows_.end()) return nullptr;
  if (std::find(reach_.begin(), reach_.end(), &entity) != reach_.end()) return nullptr;
  const auto row = rows->second.find(read);
  return row == rows->second.end() ? nullptr : &row->second;
}

void StoreBatch::KeepRow(const Entity& entity, const std::string& read, Row row) {
  if (writesUnknown_) return;
  if (std::find(written_.begin(), written_.end(), &entity) != written_.end()) return;
  if (std::find(reach_.begin(), reach_.end(), &entity) != reach_.end()) return;
  if (rowCount_ >= kMaxKeptRows) {
    rows_.clear();
    rowCount_ = 0;
  }
  if (rows_[&entity].insert_or_assign(read, std::move(row)).second) ++rowCount_;
}

void StoreBatch::Writes(const Entity& entity) {
  if (std::find(written_.begin(), written_.end(), &entity) != written_.end()) return;
  written_.push_back(&entity);
  if (const auto rows = rows_.find(&entity); rows != rows_.end()) {
    rowCount_ -= rows->second.size();
    rows_.erase(rows);
  }
}

void StoreBatch::WritesUnknown() {
  writesUnknown_ = true;
  rows_.clear();
  rowCount_ = 0;
}

void BatchWrites(const Entity& entity) {
  if (StoreBatch* batch = StoreBatch::Current()) batch->Writes(entity);
}

void BatchWritesUnknown() {
  if (StoreBatch* batch = StoreBatch::Current()) batch->WritesUnknown();
}

}  // namespace varo
