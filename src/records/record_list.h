// TDBRecList: an ordered list of records of one entity, read from the database one row at a time as
// positions are asked for, and kept in memory within the process-wide record cache.
//
// A list is loaded by one of its queries (load related, find, load where), which keeps the
// statement open with one row fetched ahead while more rows remain; once the last row is read the
// statement and its connection are given back (a reload prepares the query again). RecordAt(count) reads that row;
// positions already read return their record, re-reading it by key when the cache evicted it. The
// record returned belongs to the list and may be evicted by the next RecordAt of any list.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/error_record.h"
#include "records/position_tree.h"
#include "records/record.h"

namespace varo {

// One position of a list: the record when in memory (cache slot >= 0), else its key texts.
struct ListEntry {
  int cacheSlot = -1;
  std::unique_ptr<TDBRecord> record;
  std::vector<std::string> keyTexts;
};

namespace listerr {
inline constexpr int kLimitExceeded = 150, kSqlExecution = 151, kUnknownRelationship = 152, kInvalidData = 114;
}

// The record lists' process-wide error record ("Record List Error:").
ErrorRecord& RecListErrorText();

class TDBRecList : public TDBObject {
 public:
  explicit TDBRecList(std::string_view entityName);
  explicit TDBRecList(Entity& entity);
  ~TDBRecList() override;
  TDBRecList(const TDBRecList&) = delete;
  TDBRecList& operator=(const TDBRecList&) = delete;

  void Clear() override;
  void SetError(int code) override;
  void SetError(int code, std::string_view detail);

  // Loads: each replaces the list's statement and appends the first row (if any).
  [[nodiscard]] bool LoadRelated(std::string_view relationshipName, TDBRecord& master);
  [[nodiscard]] bool Find(std::string_view orderText, TDBRecord& example);
  [[nodiscard]] bool LoadWhere(std::string_view clause, std::string_view expressionText, TDBRecord* context);
  [[nodiscard]] bool ReloadList();

  int RecordCount() const { return static_cast<int>(tree_.size()); }
  bool RowsPending() const { return rowsPending_; }
  TDBRecord* RecordAt(int position);
  void RemoveAt(int position);
  void SetRecordLimit(int limit) { recordLimit_ = limit; }
  // Appends a record (at the end when position is -1 or beyond the count); false with error 150
  // when the record limit is reached.
  [[nodiscard]] bool Append(std::unique_ptr<TDBRecord> record, int position = -1);

  int KeyCount() const { return static_cast<int>(keys_.size()); }
  // Test access to the tree.
  const PositionTree& Tree() const { return tree_; }

 private:
  // Executes the prepared statement and reads the first row (with one fetched ahead).
  [[nodiscard]] bool ExecuteAndReadFirst();
  // After an execution: reads the first row (with one fetched ahead), or ends the cursor.
  void ReadFirstRow();
  // Reads the current row of the statement as a new record at the end, then fetches ahead.
  void ReadRowIntoList();
  void FetchAhead();
  void EndCursor();

  std::vector<const Attribute*> keys_;
  PositionTree tree_;
  bool rowsPending_ = false;
  int recordLimit_ = 0;
  // The last load's query, for reloads: the text of a direct statement (load where), or the
  // prepared text with its bound values (one of the two is set).
  std::string directText_;
  std::string preparedText_;
  std::vector<std::pair<const Attribute*, std::string>> boundValues_;
  // Forgets the last query and gives back its statement and connection.
  void DropQuery();
  // Prepares `text` on a fresh operation with `bound` and remembers both; false with error 151.
  [[nodiscard]] bool PrepareQuery(const std::string& text, std::vector<std::pair<const Attribute*, std::string>> bound);
};

// The process-wide record cache that bounds the records in memory across all lists.
namespace record_cache {
// Allocates (or re-allocates, emptied) the cache with `slots` slots (at least 1).
void Allocate(int slots);
int Size();
// Enters an entry whose record is in memory, evicting the entry loaded longest ago when full.
void Enter(ListEntry& entry);
// Releases the slot of an entry that is being freed.
void Release(ListEntry& entry);
// Frees the table (end of the run).
void Free();
}  // namespace record_cache

}  // namespace varo
