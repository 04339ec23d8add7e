// Record lists: entries by position, lazy reading one row ahead, and the process-wide record cache.
//
// Contents: error table · record cache · construction and clearing · reading rows · positions.
#include "records/record_list.h"

#include <cstdint>

#include "config/settings.h"
#include "config/ui_hooks.h"
#include "model/model.h"
#include "records/sql_text.h"

namespace varo {

// ---------------------------------------------------------------- error table

namespace {
// The list codes; 114 shares its number and text with the record engine's table.
const ErrorText kRecListErrorTable[] = {
    {114, "Invalid Field Data : "},
    {150, "Record limit exceeded"},
    {151, "SQL execution error"},
    {152, "Unknown relationship name: "},
};
}  // namespace

// Built once on first call.
ErrorRecord& RecListErrorText() {
  static ErrorRecord record(kRecListErrorTable);
  return record;
}

// ---------------------------------------------------------------- record cache

namespace record_cache {
namespace {

struct Slot {
  // The g_stamp value when the entry was entered; the smallest stamp marks the slot loaded longest
  // ago.
  uint32_t stamp = 0;
  ListEntry* entry = nullptr;
};
std::vector<Slot>& Table() {
  static std::vector<Slot> table;
  return table;
}
// Incremented by every Enter and reset to 0 by Allocate.
uint32_t g_stamp = 0;

// The key fields' current texts of an entry's record, before the record goes.
void Evict(ListEntry& entry) {
  // Keys are taken as key and not shadow, in attribute order, the same filter as keys_ of
  // TDBRecList, so RecordAt can match keyTexts[k] to keys_[k].
  TDBRecord& r = *entry.record;
  entry.keyTexts.clear();
  for (const Attribute& a : r.GetEntity()->attributes) {
    if (a.key && !a.shadow) entry.keyTexts.push_back(r.CurrentOf(a));
  }
  entry.record.reset();
  entry.cacheSlot = -1;
}

}  // namespace

// Entries in the old table lose their slot number. Their records stay with them; only a later
// Enter of another entry can evict them.
void Allocate(int slots) {
  for (Slot& s : Table()) {
    if (s.entry) s.entry->cacheSlot = -1;
  }
  // A count below 1 still gives one slot.
  Table().assign(static_cast<size_t>(slots < 1 ? 1 : slots), Slot{});
  g_stamp = 0;
}

int Size() { return static_cast<int>(Table().size()); }

// Chooses slot 0 when it is free, else the first free slot, else the smallest stamp. Example:
// stamps 5, 2, 7 pick slot 1, whose entry is evicted to its key texts.
void Enter(ListEntry& entry) {
  if (Table().empty()) Allocate(GlobalSettings().recListCacheSize);
  auto& table = Table();
  size_t chosen = 0;
  if (table[0].entry) {
    bool found = false;
    for (size_t i = 1; i < table.size(); ++i) {
      if (!table[i].entry) {
        chosen = i;
        found = true;
        break;
      }
    }
    if (!found) {
      // The slot loaded longest ago; on equal stamps the first, slot 0 being the first candidate.
      for (size_t i = 1; i < table.size(); ++i) {
        if (table[i].stamp < table[chosen].stamp) chosen = i;
      }
    }
  }
  Slot& slot = table[chosen];
  // Re-entering the entry already in the chosen slot only refreshes its stamp.
  if (slot.entry && slot.entry != &entry) Evict(*slot.entry);
  slot.stamp = ++g_stamp;
  slot.entry = &entry;
  entry.cacheSlot = static_cast<int>(chosen);
}

void Release(ListEntry& entry) {
  // The slot is cleared only while it still holds this entry; after an eviction or reallocation it
  // may belong to another.
  if (entry.cacheSlot >= 0 && entry.cacheSlot < Size() && Table()[entry.cacheSlot].entry == &entry) {
    Table()[entry.cacheSlot].entry = nullptr;
  }
  entry.cacheSlot = -1;
}

void Free() {
  Table().clear();
  Table().shrink_to_fit();
}

}  // namespace record_cache

// ---------------------------------------------------------------- construction and clearing

TDBRecList::TDBRecList(std::string_view entityName) {
  // An unknown entity name is fatal.
  entity_ = FindEntity(GlobalModel(), entityName);
  if (!entity_) FatalError("Invalid entity: ", entityName);
  for (const Attribute& a : entity_->attributes) {
    if (a.key && !a.shadow) keys_.push_back(&a);
  }
}

TDBRecList::TDBRecList(Entity& entity) {
  entity_ = &entity;
  for (const Attribute& a : entity_->attributes) {
    if (a.key && !a.shadow) keys_.push_back(&a);
  }
}

// Each entry releases its slot before it is destroyed, so no cache slot points at a freed entry.
TDBRecList::~TDBRecList() {
  while (tree_.size() > 0) {
    std::unique_ptr<ListEntry> e = tree_.Remove(tree_.size() - 1);
    record_cache::Release(*e);
  }
}

void TDBRecList::Clear() {
  TDBObject::Clear();
  while (tree_.size() > 0) {
    std::unique_ptr<ListEntry> e = tree_.Remove(tree_.size() - 1);
    record_cache::Release(*e);
  }
  tree_.Clear();
  // A pending row of the old statement is no longer read, and the limit goes back to 0 (none).
  rowsPending_ = false;
  recordLimit_ = 0;
}

void TDBRecList::SetError(int code) { SetError(code, ""); }

void TDBRecList::SetError(int code, std::string_view detail) {
  error_ = code;
  RecListErrorText().Set(code, detail);
}

// ---------------------------------------------------------------- reading rows

void TDBRecList::EndCursor() {
  rowsPending_ = false;
  // The list is complete: its statement and connection (on a server, a backend) go back.
  if (statement_) statement_->CloseCursor();
  CloseOperation();
}

// On success one row waits in the statement for the next RecordAt past the end; otherwise the
// cursor ends.
void TDBRecList::FetchAhead() {
  if (statement_ && SqlSucceeded(statement_->Fetch())) {
    rowsPending_ = true;
  } else {
    EndCursor();
  }
}

void TDBRecList::ReadRowIntoList() {
  auto record = std::make_unique<TDBRecord>(*entity_);
  record->SetForUpdate(forUpdate_);
  const AttributeList stored = StoredAttributes(*entity_);
  for (size_t i = 0; i < stored.size(); ++i) {
    record->SetValue(entity_->AttributeIndex(stored[i]), ColumnText(*statement_, static_cast<int>(i)));
  }
  // Append fails only at the record limit.
  if (!Append(std::move(record))) {
    // The list is full (error 150 set): the rows past its limit are not read.
    EndCursor();
    return;
  }
  FetchAhead();
}

bool TDBRecList::ExecuteAndReadFirst() {
  rowsPending_ = false;
  // A failed execution gives back the operation and sets 151.
  if (!SqlSucceeded(statement_->Execute())) {
    CloseOperation();
    SetError(listerr::kSqlExecution, "");
    return false;
  }
  ReadFirstRow();
  return true;
}

void TDBRecList::ReadFirstRow() {
  if (SqlSucceeded(statement_->Fetch())) {
    ReadRowIntoList();
  } else {
    EndCursor();
  }
}

// ---------------------------------------------------------------- positions

bool TDBRecList::Append(std::unique_ptr<TDBRecord> record, int position) {
  // A limit of 0 means no limit. With a limit of 3 and 3 records, the fourth is refused with 150.
  if (recordLimit_ > 0 && RecordCount() >= recordLimit_) {
    SetError(listerr::kLimitExceeded, "");
    return false;
  }
  auto entry = std::make_unique<ListEntry>();
  entry->record = std::move(record);
  ListEntry& ref = *entry;
  // A negative position or one past the count appends at the end.
  const size_t at = position < 0 || position > RecordCount() ? tree_.size() : static_cast<size_t>(position);
  tree_.Insert(at, std::move(entry));
  record_cache::Enter(ref);
  return true;
}

TDBRecord* TDBRecList::RecordAt(int position) {
  if (position < 0) return nullptr;
  // Only the row at exactly the count is read. With 4 records and a row pending, RecordAt(4) reads
  // it, while RecordAt(6) returns null.
  if (position == RecordCount() && rowsPending_) ReadRowIntoList();
  if (position >= RecordCount()) return nullptr;
  ListEntry& entry = *tree_.At(static_cast<size_t>(position));
  if (entry.record) return entry.record.get();
  auto record = std::make_unique<TDBRecord>(*entity_);
  record->SetForUpdate(forUpdate_);
  // An evicted entry gets its key back from the texts Evict saved, and is then reloaded by that
  // key.
  for (size_t k = 0; k < keys_.size() && k < entry.keyTexts.size(); ++k) {
    record->SetValue(entity_->AttributeIndex(keys_[k]), entry.keyTexts[k]);
  }
  entry.keyTexts.clear();
  // A row deleted meanwhile leaves the key and error 105 in the record, for its reader to see.
  (void)record->Reload();
  entry.record = std::move(record);
  // The reloaded record takes a cache slot, and may evict the record of another entry of any list.
  record_cache::Enter(entry);
  return entry.record.get();
}

void TDBRecList::RemoveAt(int position) {
  // Out-of-range positions are ignored.
  if (position < 0 || position >= RecordCount()) return;
  std::unique_ptr<ListEntry> e = tree_.Remove(static_cast<size_t>(position));
  record_cache::Release(*e);
}

}  // namespace varo
