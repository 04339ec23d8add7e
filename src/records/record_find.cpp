// Reading records: exists by key, reload, navigation in key order, the related-record check and
// the refresh of calculated fields.
#include <cstdlib>

#include "model/model.h"
#include "records/record.h"
#include "records/sql_text.h"
#include "records/store_batch.h"
#include "values/sql_type.h"

namespace varo {

// The relationships through which this entity refers to others (record_store.cpp).
std::vector<const Relationship*> ReferencedRelationships(const Entity& e);

// ---------------------------------------------------------------- shared pieces

bool TDBObject::OpenOperation() {
  // The old statement refers to the old connection, so it goes before the connection is replaced.
  statement_.reset();
  connection_ = WorkConnection::Open();
  if (!connection_.ok()) return false;
  statement_ = std::make_unique<TSqlStatement>(*connection_.get());
  return true;
}

// Reverse order of OpenOperation: the statement before the connection it runs on.
void TDBObject::CloseOperation() {
  statement_.reset();
  connection_.Reset();
}

// With no statement or connection to ask, the detail is a fixed text.
void TDBRecord::SetSqlError(int code, const TSqlHandle* source) {
  SetError(code, source ? source->Message() : "no database connection");
}

const std::string& TDBRecord::CurrentOf(const Attribute& a) const {
  return Slot(entity_->AttributeIndex(&a)).Current();
}

// The key as it was read (saved) when the slot holds a read value, else the text set since.
const std::string& TDBRecord::SavedKeyOf(const Attribute& a) const {
  const FieldValue& f = Slot(entity_->AttributeIndex(&a));
  return (f.flags & FieldValue::kHasValue) ? f.saved : f.changed;
}

void TDBRecord::ReadRow(TSqlStatement& statement, bool cutDates) {
  for (FieldValue& f : fields_) {
    // Linked slots keep their contents; every other slot is emptied, so columns not selected read
    // as unset.
    if (f.flags & FieldValue::kLinked) continue;
    f.flags = 0;
    f.saved.clear();
    f.changed.clear();
  }
  // Columns are read in StoredAttributes order, so the SELECT that produced the row must list the
  // same attributes in the same order, as Reload and Navigate do.
  const AttributeList stored = StoredAttributes(*entity_);
  for (size_t i = 0; i < stored.size(); ++i) {
    std::string text = ColumnText(statement, static_cast<int>(i));
    // With cutDates, a date column longer than ten characters keeps only its first ten, e.g. a
    // 19-character text is cut to 10.
    if (cutDates && stored[i]->typeCode == sqltype::kDate && text.size() > 10) text.resize(10);
    FieldValue& f = Slot(entity_->AttributeIndex(stored[i]));
    f.saved = std::move(text);
    f.flags = FieldValue::kHasValue;
  }
}

// Runs a read of one row on the record's own statement: binds the current values of `bound` in
// order, and loads the first row (error 105 when there is none, 102 when the statement fails).
bool TDBRecord::ReadSingleRow(const std::string& text, const std::vector<const Attribute*>& bound, bool cutDates) {
  // A row whose calculated fields a store batch still has to recalculate is read after that.
  if (StoreBatch* batch = StoreBatch::Current()) batch->BeforeRead(entity_);
  // Every path after this reaches CloseOperation below, so no statement or connection outlives the
  // read.
  if (!OpenOperation()) {
    SetError(recerr::kSqlExecution, connection_.Message());
    CloseOperation();
    return false;
  }
  bool ok = false;
  // A reload reads by key; navigation orders many rows and reads the first.
  const auto rows = cutDates ? TSqlStatement::Rows::Any : TSqlStatement::Rows::AtMostOne;
  if (!SqlSucceeded(statement_->Prepare(text, rows))) {
    SetSqlError(recerr::kSqlExecution, statement_.get());
  } else {
    for (size_t i = 0; i < bound.size(); ++i) {
      BindAttribute(*statement_, static_cast<int>(i), *bound[i], CurrentOf(*bound[i]));
    }
    if (!SqlSucceeded(statement_->Execute())) {
      SetSqlError(recerr::kSqlExecution, statement_.get());
    } else if (const int32_t rc = statement_->Fetch(); rc == odbc::kNoData) {
      SetError(recerr::kRecordMissing, "");
    } else if (!SqlSucceeded(rc)) {
      SetSqlError(recerr::kSqlExecution, statement_.get());
    } else {
      ReadRow(*statement_, cutDates);
      ok = true;
    }
    // The cursor is closed on every executed path before the operation is closed.
    statement_->CloseCursor();
  }
  CloseOperation();
  return ok;
}

// ---------------------------------------------------------------- exists and reload

int TDBRecord::ExistsByKey() {
  // Returns 1 when a row with the current key exists, else 0. A 0 with error_ still 0 means
  // absent, and with 102 it means the query failed. It runs on a connection of its own, not the
  // record's operation.
  SetError(0);
  const AttributeList keys = KeyAttributes(*entity_);
  const std::string text = "SELECT " + JoinNames(keys, ",") + " FROM " + entity_->name + " WHERE " +
                           JoinNames(keys, " AND ", "=?") + ForUpdateClause(forUpdate_, keys);
  WorkConnection connection = WorkConnection::Open();
  if (!connection.ok()) {
    SetError(recerr::kSqlExecution, connection.Message());
    return 0;
  }
  TSqlStatement statement(*connection.get());
  if (!SqlSucceeded(statement.Prepare(text, TSqlStatement::Rows::AtMostOne))) {
    SetSqlError(recerr::kSqlExecution, &statement);
    return 0;
  }
  // Keys are bound in the order of the "=?" terms.
  for (size_t i = 0; i < keys.size(); ++i) BindAttribute(statement, static_cast<int>(i), *keys[i], CurrentOf(*keys[i]));
  if (!SqlSucceeded(statement.Execute())) {
    SetSqlError(recerr::kSqlExecution, &statement);
    return 0;
  }
  const int32_t rc = statement.Fetch();
  if (rc != odbc::kNoData && !SqlSucceeded(rc)) {
    // A failed read is not a row: the caller sees error 102, not "exists".
    SetSqlError(recerr::kSqlExecution, &statement);
    statement.CloseCursor();
    return 0;
  }
  statement.CloseCursor();
  return rc == odbc::kNoData ? 0 : 1;
}

// Builds one statement whose first column tells whether the key exists and whose further columns
// each tell whether one related record exists. It returns false when it does not apply or the
// statement fails.
bool TDBRecord::ProbeInsert(bool checkRelated, InsertProbe& probe) {
  // Only for the stores of a batch (the import): a record stored on its own keeps the statements
  // its store is described with.
  if (forUpdate_ || !StoreBatch::Current()) return false;
  WorkConnection connection = WorkConnection::Open();
  // Without a known dialect the statement is not attempted.
  if (!connection.ok() || connection->GetDialect() == Dialect::Unknown) return false;
  // SELECT CASE WHEN EXISTS (key read) THEN 1 ELSE 0 END, CASE WHEN EXISTS (related read) ...
  const AttributeList keys = KeyAttributes(*entity_);
  std::string text = "SELECT CASE WHEN EXISTS (SELECT " + JoinNames(keys, ",") + " FROM " + entity_->name + " WHERE " +
                     JoinNames(keys, " AND ", "=?") + ") THEN 1 ELSE 0 END";
  std::vector<std::pair<const Attribute*, const std::string*>> bound;  // type, value
  // The pointers refer to the record's own slots, so the values must not change before they are
  // bound below.
  for (const Attribute* k : keys) bound.emplace_back(k, &CurrentOf(*k));
  StoreBatch* batch = StoreBatch::Current();
  if (checkRelated) {
    for (const Relationship* r : ReferencedRelationships(*entity_)) {
      AttributeList foreignKeys, primaries;
      if (!RelatedCheckTerms(*r, foreignKeys, primaries)) continue;
      std::vector<std::string> values;
      std::string batchKey;
      for (const Attribute* a : foreignKeys) {
        values.push_back(CurrentOf(*a));
        // Each value is prefixed by its length, so "ab","c" gives "2:ab1:c" and "a","bc" gives
        // "1:a2:bc", and the two keys never collide.
        batchKey += std::to_string(values.back().size()) + ':' + values.back();
      }
      // A relationship already found in this batch adds no column and no entry to the probe.
      if (batch && batch->KnownRelated(*r, batchKey)) continue;  // its check asks nothing
      // One CASE column per relationship, in the same order as probe.relationships and
      // probe.values.
      text += ", CASE WHEN EXISTS (SELECT " + JoinNames(primaries, ",") + " FROM " + r->primaryEntity->name +
              " WHERE " + JoinNames(primaries, " AND ", "=?") + ") THEN 1 ELSE 0 END";
      for (const Attribute* a : foreignKeys) bound.emplace_back(a, &CurrentOf(*a));
      probe.relationships.push_back(r);
      probe.values.push_back(std::move(values));
    }
  }
  TSqlStatement statement(*connection.get());
  if (!SqlSucceeded(statement.Prepare(text, TSqlStatement::Rows::AtMostOne))) return false;
  for (size_t i = 0; i < bound.size(); ++i) {
    BindAttribute(statement, static_cast<int>(i), *bound[i].first, *bound[i].second);
  }
  if (!SqlSucceeded(statement.Execute()) || !SqlSucceeded(statement.Fetch())) {
    statement.CloseCursor();
    return false;
  }
  // Column 0 is the key check; column i+1 answers probe.relationships[i].
  probe.exists = statement.GetLong(0) != 0;
  for (size_t i = 0; i < probe.relationships.size(); ++i) {
    probe.found.push_back(statement.GetLong(static_cast<int>(i + 1)) != 0);
  }
  statement.CloseCursor();
  return true;
}

// Reads the stored fields by the current key. Without cutDates the read expects at most one row,
// and a missing row leaves error 105.
bool TDBRecord::Reload() {
  SetError(0);
  const AttributeList keys = KeyAttributes(*entity_);
  const AttributeList stored = StoredAttributes(*entity_);
  const std::string text = "SELECT " + JoinNames(stored, ", ") + " FROM " + entity_->name + " WHERE " +
                           JoinNames(keys, " AND ", "=?") + ForUpdateClause(forUpdate_, keys);
  return ReadSingleRow(text, keys, false);
}

// ---------------------------------------------------------------- navigation

bool TDBRecord::Navigate(NavigateMode mode) {
  SetError(0);
  const AttributeList keys = KeyAttributes(*entity_);
  const AttributeList stored = StoredAttributes(*entity_);
  // Previous and Next look relative to the current key; First and Last read the whole table in key
  // order.
  const bool relative = mode == kNavigatePrevious || mode == kNavigateNext;
  const bool descending = mode == kNavigatePrevious || mode == kNavigateLast;
  std::string text = "SELECT " + JoinNames(stored, ", ") + " FROM " + entity_->name;
  std::vector<const Attribute*> bound;
  // This builds a comparison in key order. For keys a,b,c and Next: "(a=? AND b=? AND c>?) OR (a=?
  // AND b>?) OR a>?", binding a,b,c,a,b,a. Previous uses "<?" with descending order.
  if (relative) {
    const size_t n = keys.size();
    for (size_t i = 0; i < n; ++i) {
      text += i == 0 ? " WHERE " : " OR ";
      const bool enclose = i + 1 < n;
      if (enclose) text += "(";
      const size_t parts = n - i;
      for (size_t k = 0; k < parts; ++k) {
        if (k) text += " AND ";
        text += keys[k]->name;
        text += k + 1 < parts ? "=?" : (mode == kNavigateNext ? ">?" : "<?");
        bound.push_back(keys[k]);
      }
      if (enclose) text += ")";
    }
  }
  text += " ORDER BY " + JoinNames(keys, ",", descending ? " DESC" : "");
  text += ForUpdateClause(forUpdate_, keys);

  // cutDates also selects Rows::Any, so of all rows ordered this way only the first is read.
  return ReadSingleRow(text, bound, true);
}

// ---------------------------------------------------------------- related check and refresh

bool TDBRecord::RelatedCheckTerms(const Relationship& relationship, std::vector<const Attribute*>& foreignKeys,
                                  std::vector<const Attribute*>& primaries) const {
  // Fills the attributes of this entity that point through `relationship`, and their primary
  // counterparts. It is false when there are none, or when all their values are empty and flag85
  // is not set.
  bool allEmpty = true;
  for (const Attribute& a : entity_->attributes) {
    if (a.foreignRelationship != &relationship || !a.primaryAttribute) continue;
    foreignKeys.push_back(&a);
    primaries.push_back(a.primaryAttribute);
    allEmpty = allEmpty && CurrentOf(a).empty();
  }
  if (foreignKeys.empty()) return false;
  return relationship.flag85 || !allEmpty;
}

// Returns 1 when the related record exists or no check applies. It returns 0 with error 103 when
// none is found, or with 102 when a query fails.
int TDBRecord::CheckRelatedExists(const Relationship& relationship) {
  SetError(0);
  AttributeList foreignKeys, primaries;
  if (!RelatedCheckTerms(relationship, foreignKeys, primaries)) return 1;
  // In a store batch a related record found once is not asked for again (a read that locks it
  // still runs).
  StoreBatch* batch = forUpdate_ ? nullptr : StoreBatch::Current();
  std::string batchKey;
  if (batch) {
    for (const Attribute* a : foreignKeys) batchKey += std::to_string(CurrentOf(*a).size()) + ':' + CurrentOf(*a);
    if (batch->KnownRelated(relationship, batchKey)) return 1;
  }
  const std::string text = "SELECT " + JoinNames(primaries, ",") + " FROM " + relationship.primaryEntity->name +
                           " WHERE " + JoinNames(primaries, " AND ", "=?") + ForUpdateClause(forUpdate_, primaries);
  // Runs on the statement of the store that asked; on its own when called alone.
  WorkConnection ownConnection;  // declared first: the statement must go before its connection
  std::unique_ptr<TSqlStatement> own;
  TSqlStatement* statement = nullptr;
  // An open operation (a store in progress) lends its connection; otherwise a connection is opened
  // only for this check.
  if (connection_.ok()) {
    own = std::make_unique<TSqlStatement>(*connection_.get());
  } else {
    ownConnection = WorkConnection::Open();
    if (!ownConnection.ok()) {
      SetError(recerr::kSqlExecution, ownConnection.Message());
      return 0;
    }
    own = std::make_unique<TSqlStatement>(*ownConnection.get());
  }
  statement = own.get();
  if (!SqlSucceeded(statement->Prepare(text, TSqlStatement::Rows::AtMostOne))) {
    SetSqlError(recerr::kSqlExecution, statement);
    return 0;
  }
  for (size_t i = 0; i < foreignKeys.size(); ++i) {
    BindAttribute(*statement, static_cast<int>(i), *foreignKeys[i], CurrentOf(*foreignKeys[i]));
  }
  if (!SqlSucceeded(statement->Execute())) {
    SetSqlError(recerr::kSqlExecution, statement);
    return 0;
  }
  const int32_t rc = statement->Fetch();
  // The cursor closes before rc is judged; the statement stays alive, so its message can still be
  // read.
  statement->CloseCursor();
  if (rc == odbc::kNoData) {
    SetError(recerr::kNoRelatedRecord, relationship.name);
    return 0;
  }
  if (!SqlSucceeded(rc)) {
    SetSqlError(recerr::kSqlExecution, statement);
    return 0;
  }
  // Only a found record is remembered; a missing one is asked for again next time.
  if (batch) batch->NoteRelated(relationship, batchKey);
  return 1;
}

bool TDBRecord::RefreshCalculatedFields() {
  SetError(0);
  const AttributeList calculated = CalculatedAttributes(*entity_);
  // No calculated fields means no query, and the call succeeds.
  if (calculated.empty()) return true;
  const AttributeList keys = KeyAttributes(*entity_);
  const std::string text = "SELECT " + JoinNames(calculated, ",") + " FROM " + entity_->name + " WHERE " +
                           JoinNames(keys, " AND ", "=?") + ForUpdateClause(forUpdate_, keys);
  WorkConnection connection = WorkConnection::Open();
  if (!connection.ok()) {
    SetError(recerr::kSqlExecution, connection.Message());
    return false;
  }
  TSqlStatement statement(*connection.get());
  if (!SqlSucceeded(statement.Prepare(text, TSqlStatement::Rows::AtMostOne))) {
    SetSqlError(recerr::kSqlExecution, &statement);
    return false;
  }
  for (size_t i = 0; i < keys.size(); ++i) BindAttribute(statement, static_cast<int>(i), *keys[i], CurrentOf(*keys[i]));
  if (!SqlSucceeded(statement.Execute())) {
    SetSqlError(recerr::kSqlExecution, &statement);
    return false;
  }
  // When no row comes back the fields keep their texts and the call still succeeds.
  if (SqlSucceeded(statement.Fetch())) {
    for (size_t i = 0; i < calculated.size(); ++i) {
      FieldValue& f = Slot(entity_->AttributeIndex(calculated[i]));
      f.saved = ColumnText(statement, static_cast<int>(i));
      // The flag is added, so other flags of the slot stay as they were.
      f.flags |= FieldValue::kHasValue;
    }
  }
  statement.CloseCursor();
  return true;
}

}  // namespace varo
