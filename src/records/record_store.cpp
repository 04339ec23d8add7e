// Storing records: insert, update with key changes and cascades, foreign-key updates, and the
// recalculation of the parent records whose calculated fields depend on the stored one.
//
// Contents: relationship roles · common checks · insert · update · foreign keys · dependents.
#include <algorithm>

#include "config/ui_hooks.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "records/sql_text.h"
#include "records/store_batch.h"

namespace varo {

// ---------------------------------------------------------------- relationship roles

// Relationships through which other rows refer to this entity (it is the primary side); a
// self-relationship only when shown on the foreign side.
std::vector<const Relationship*> ReferencingRelationships(const Entity& e) {
  std::vector<const Relationship*> list;
  for (const Relationship& r : e.relationships) {
    const bool self = r.primaryEntity == &e && r.foreignEntity == &e;
    if (r.primaryEntity == &e && (!self || r.showOnForeignSide)) list.push_back(&r);
  }
  return list;
}

// Relationships through which this entity refers to others (it is the foreign side); a
// self-relationship only when not shown on the foreign side.
std::vector<const Relationship*> ReferencedRelationships(const Entity& e) {
  std::vector<const Relationship*> list;
  for (const Relationship& r : e.relationships) {
    const bool self = r.primaryEntity == &e && r.foreignEntity == &e;
    if (r.foreignEntity == &e && (!self || !r.showOnForeignSide)) list.push_back(&r);
  }
  return list;
}

// ---------------------------------------------------------------- common checks

bool TDBRecord::CommonStoreChecks() {
  SetError(0);
  if (!ApplyDefaults() || !ApplyStoreDefaults()) return false;
  for (const Attribute* a : StoredAttributes(*entity_)) {
    if (a->mandatory && CurrentOf(*a).empty()) {
      SetError(recerr::kMandatory, a->label);
      return false;
    }
  }
  return Validate();
}

bool TDBRecord::CheckAllReferenced(const InsertProbe* probe) {
  for (const Relationship* r : ReferencedRelationships(*entity_)) {
    if (probe) {
      const auto at = std::find(probe->relationships.begin(), probe->relationships.end(), r);
      if (at != probe->relationships.end()) {
        const size_t i = static_cast<size_t>(at - probe->relationships.begin());
        std::vector<std::string> values;
        for (const Attribute& a : entity_->attributes) {
          if (a.foreignRelationship == r && a.primaryAttribute) values.push_back(CurrentOf(a));
        }
        // The defaults and checks since the probe left the foreign key as it asked it.
        if (values == probe->values[i]) {
          SetError(0);
          if (!probe->found[i]) {
            SetError(recerr::kNoRelatedRecord, r->name);
            return false;
          }
          if (StoreBatch* batch = StoreBatch::Current(); batch && !forUpdate_) {
            std::string batchKey;
            for (const std::string& v : values) batchKey += std::to_string(v.size()) + ':' + v;
            batch->NoteRelated(*r, batchKey);
          }
          continue;
        }
      }
    }
    if (!CheckRelatedExists(*r)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- insert

bool TDBRecord::Insert(bool checkRelated) {
  std::vector<FieldValue> before = SnapshotForTransaction();
  SetError(0);
  // One read asks whether the key exists and whether the referenced records do; the checks below
  // take its answers where the values they ask with are still those it asked with.
  InsertProbe probe;
  const bool probed = ProbeInsert(checkRelated, probe);
  if (probed ? probe.exists : ExistsByKey()) {
    SetError(recerr::kAlreadyExists, "");
    return false;
  }
  if (error_ != 0) return false;
  if (!CommonStoreChecks()) return false;
  if (!OpenOperation()) {
    SetError(recerr::kInsertFailed, connection_.Message());
    CloseOperation();
    return false;
  }
  if (checkRelated && !CheckAllReferenced(probed ? &probe : nullptr)) {
    CloseOperation();
    return false;
  }
  AttributeList filled;
  for (const Attribute* a : StoredAttributes(*entity_)) {
    if (!CurrentOf(*a).empty()) filled.push_back(a);
  }
  std::string marks;
  for (size_t i = 0; i < filled.size(); ++i) marks += i ? ",?" : "?";
  const std::string text = "INSERT INTO " + entity_->name + " (" + JoinNames(filled, ",") + ") VALUES (" + marks + ")";
  BatchWrites(*entity_);
  bool ok = SqlSucceeded(statement_->Prepare(text));
  if (ok) {
    for (size_t i = 0; i < filled.size(); ++i)
      BindAttribute(*statement_, static_cast<int>(i), *filled[i], CurrentOf(*filled[i]));
    ok = SqlSucceeded(statement_->Execute());
  }
  if (!ok) {
    SetSqlError(recerr::kInsertFailed, statement_.get());
    CloseOperation();
    return false;
  }
  CommitWritten(std::move(before));
  CloseOperation();
  RecalculateDependents();
  SetError(0);
  return true;
}

// ---------------------------------------------------------------- update

namespace {

// Bound values are copied into the statement's parameter nodes, so temporaries are fine here.
bool RowFound(TSqlStatement& statement, int32_t& rc) {
  rc = statement.Fetch();
  statement.CloseCursor();
  return SqlSucceeded(rc);
}

}  // namespace

bool TDBRecord::Update(bool cascade, bool checkRelated) {
  std::vector<FieldValue> before = SnapshotForTransaction();
  if (!CommonStoreChecks()) return false;
  const AttributeList keys = KeyAttributes(*entity_);
  const AttributeList stored = StoredAttributes(*entity_);
  if (!OpenOperation()) {
    SetError(recerr::kSqlExecution, connection_.Message());
    CloseOperation();
    return false;
  }
  auto fail = [&](int code, bool withMessage) {
    if (withMessage) {
      SetSqlError(code, statement_.get());
    } else {
      SetError(code, "");
    }
    CloseOperation();
    return false;
  };

  // The row must still exist under its saved key, as the record was loaded: the same read tells
  // both (another user's change is error 111).
  std::string text = "SELECT " + JoinNames(stored, ",") + " FROM " + entity_->name + " WHERE " +
                     JoinNames(keys, " AND ", "=?") + ForUpdateClause(forUpdate_, stored);
  if (!SqlSucceeded(statement_->Prepare(text, TSqlStatement::Rows::AtMostOne))) {
    return fail(recerr::kSqlExecution, true);
  }
  for (size_t i = 0; i < keys.size(); ++i)
    BindAttribute(*statement_, static_cast<int>(i), *keys[i], SavedKeyOf(*keys[i]));
  int32_t rc = statement_->Execute();
  if (!SqlSucceeded(rc)) return fail(recerr::kRecordMissing, true);
  rc = statement_->Fetch();
  const bool found = SqlSucceeded(rc);
  const bool changedByOther = found && ChangedSinceLoaded(*statement_, stored);
  statement_->CloseCursor();
  if (!found) return fail(recerr::kRecordMissing, true);
  if (changedByOther) return fail(recerr::kChangedByOther, false);

  if (checkRelated && !CheckAllReferenced()) {
    CloseOperation();
    return false;
  }

  DependentArray oldParents;
  ParentMasters oldMasters;  // in a store batch: the old parents, noted after the store
  const bool keyChanged = KeyChanged() != 0;
  if (keyChanged) {
    // Referencing rows must follow the new key: a cascade updates them below; without one (or
    // where the relationship is kept out of cascades) their presence refuses the change.
    for (const Relationship* r : ReferencingRelationships(*entity_)) {
      if (cascade && !r->flag86 && r->reverse) continue;
      const Entity& related = *r->foreignEntity;
      AttributeList foreignKeys;
      std::vector<std::string> values;
      for (const Attribute& a : related.attributes) {
        if (!a.foreignRelationship || a.foreignRelationship != r->reverse) continue;
        const Attribute* primary = a.primaryAttribute;
        if (!primary || primary < entity_->attributes.data() ||
            primary >= entity_->attributes.data() + entity_->attributes.size()) {
          FatalError("Inconsistency - primattr not found");
        }
        foreignKeys.push_back(&a);
        values.push_back(SavedKeyOf(*primary));
      }
      if (foreignKeys.empty()) continue;
      text = "SELECT " + JoinNames(foreignKeys, ",") + " FROM " + related.name + " WHERE " +
             JoinNames(foreignKeys, " AND ", "=?");
      if (!SqlSucceeded(statement_->Prepare(text))) return fail(recerr::kSqlExecution, true);
      for (size_t i = 0; i < foreignKeys.size(); ++i)
        BindAttribute(*statement_, static_cast<int>(i), *foreignKeys[i], values[i]);
      if (!SqlSucceeded(statement_->Execute())) return fail(recerr::kSqlExecution, true);
      if (RowFound(*statement_, rc)) {
        SetError(recerr::kRelatedFound, r->name);
        CloseOperation();
        return false;
      }
    }
    // The new key must be free.
    text = "SELECT " + JoinNames(keys, ",") + " FROM " + entity_->name + " WHERE " + JoinNames(keys, " AND ", "=?") +
           ForUpdateClause(forUpdate_, keys);
    if (!SqlSucceeded(statement_->Prepare(text, TSqlStatement::Rows::AtMostOne))) {
      return fail(recerr::kSqlExecution, true);
    }
    for (size_t i = 0; i < keys.size(); ++i)
      BindAttribute(*statement_, static_cast<int>(i), *keys[i], CurrentOf(*keys[i]));
    if (!SqlSucceeded(statement_->Execute())) return fail(recerr::kSqlExecution, true);
    if (RowFound(*statement_, rc)) return fail(recerr::kAlreadyExists, false);
  }
  if (StoreBatch::Current()) {
    oldMasters = ChangedParentMasters(keyChanged);
  } else {
    LoadChangedParents(keyChanged, oldParents);
  }

  // UPDATE entity SET a=?,b=null,... WHERE key=? AND ...
  AttributeList filled;
  text = "UPDATE " + entity_->name + " SET ";
  for (size_t i = 0; i < stored.size(); ++i) {
    if (i) text += ",";
    const bool empty = CurrentOf(*stored[i]).empty();
    text += stored[i]->name + (empty ? "=null" : "=?");
    if (!empty) filled.push_back(stored[i]);
  }
  text += " WHERE " + JoinNames(keys, " AND ", "=?");
  BatchWrites(*entity_);
  if (!SqlSucceeded(statement_->Prepare(text))) return fail(recerr::kSqlExecution, true);
  int position = 0;
  for (const Attribute* a : filled) BindAttribute(*statement_, position++, *a, CurrentOf(*a));
  for (const Attribute* k : keys) BindAttribute(*statement_, position++, *k, SavedKeyOf(*k));
  rc = statement_->Execute();
  if (!SqlSucceeded(rc) && rc != odbc::kNoData) return fail(recerr::kUpdateFailed, true);
  if (!entity_->recalcRelationships.empty()) RecalculateDependents();
  SetError(0);

  // Every relationship whose foreign-key columns hold this key follows the new key (those kept
  // out of cascades were refused above when they had rows). One UPDATE per relationship; the
  // rows that refer to the updated rows are not followed further.
  bool cascadeFailed = false;
  if (cascade && keyChanged) {
    for (const Relationship* r : ReferencingRelationships(*entity_)) {
      if (r->flag86 || !r->reverse) continue;
      std::vector<KeyPair> pairs;
      for (const Attribute* k : keys) pairs.push_back({k, nullptr, SavedKeyOf(*k), CurrentOf(*k)});
      if (!UpdateForeignKeys(*r->foreignEntity, *r->reverse, pairs)) {
        cascadeFailed = true;
        break;
      }
    }
  }
  const int cascadeError = error_;
  const std::string cascadeMessage = RecordErrorText().text();
  CommitWritten(std::move(before));
  CloseOperation();
  RecalculateAndStoreDependents(oldParents);
  FreeDependents(oldParents);
  for (auto& [relationship, master] : oldMasters) {
    StoreBatch* batch = StoreBatch::Current();
    if (batch && batch->NoteParent(*relationship, *master)) continue;
    std::unique_ptr<TDBRecord> parent = LoadRecalculationParent(*relationship, *master);
    // As in RecalculateDependents, the parent's failures are not this record's.
    if (parent && parent->Recalculate()) (void)parent->Update(false, true);
  }
  if (cascadeFailed) {
    // The record's own row is written and its fields committed; the error is the cascade's, in
    // the record and in the shared error text alike.
    error_ = cascadeError;
    RecordErrorText().Restore(cascadeError, cascadeMessage);
    return false;
  }
  SetError(0);
  return true;
}

// ---------------------------------------------------------------- foreign keys

bool TDBRecord::UpdateForeignKeys(const Entity& related, const Relationship& relationship,
                                  std::vector<KeyPair>& pairs) {
  SetError(0);
  std::vector<KeyPair*> used;
  for (KeyPair& p : pairs) {
    p.foreign = nullptr;
    for (const Attribute& a : related.attributes) {
      if (a.foreignRelationship == &relationship && a.primaryAttribute == p.primary) {
        p.foreign = &a;
        break;
      }
    }
    if (p.foreign) used.push_back(&p);
  }
  if (used.empty()) return true;
  std::string set, where;
  for (size_t i = 0; i < used.size(); ++i) {
    set += (i ? "," : "") + used[i]->foreign->name + "=?";
    where += (i ? " AND " : "") + used[i]->foreign->name + "=?";
  }
  const std::string text = "UPDATE " + related.name + " SET " + set + " WHERE " + where;
  BatchWrites(related);
  WorkConnection own;
  TSqlConnection* connection = connection_.get();
  if (!connection) {
    own = WorkConnection::Open();
    if (!own.ok()) {
      SetError(recerr::kSqlExecution, own.Message());
      return false;
    }
    connection = own.get();
  }
  TSqlStatement statement(*connection);
  if (!SqlSucceeded(statement.Prepare(text))) {
    SetSqlError(recerr::kSqlExecution, &statement);
    return false;
  }
  const int n = static_cast<int>(used.size());
  for (int i = 0; i < n; ++i) {
    BindAttribute(statement, i, *used[i]->foreign, used[i]->newText);
    BindAttribute(statement, n + i, *used[i]->foreign, used[i]->oldText);
  }
  const int32_t rc = statement.Execute();
  if (!SqlSucceeded(rc) && rc != odbc::kNoData) {
    SetSqlError(recerr::kSqlExecution, &statement);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- dependents

// The parent that `master` refers to through `relationship`, as a record of its own, or null.
std::unique_ptr<TDBRecord> LoadRecalculationParent(const Relationship& relationship, TDBRecord& master) {
  if (!relationship.withEntity) return nullptr;
  TDBRecList list(*relationship.withEntity);
  list.SetRecordLimit(1);
  list.SetForUpdate(master.ForUpdate());
  if (!list.LoadRelated(relationship.name, master)) return nullptr;
  TDBRecord* first = list.RecordAt(0);
  return first ? std::make_unique<TDBRecord>(*first) : nullptr;
}

// The values the load of the parent reads it by (as TDBRecList::LoadRelated takes them), each
// with its length.
std::string RecalculationParentKey(const Relationship& relationship, const TDBRecord& master) {
  std::string key;
  auto add = [&](const std::string& value) { key += std::to_string(value.size()) + ':' + value; };
  const Entity* parent = relationship.withEntity;
  if (!parent) return key;
  const Entity& masterEntity = *master.GetEntity();
  const bool self = relationship.primaryEntity == relationship.foreignEntity;
  const bool children = self ? relationship.showOnForeignSide : parent == relationship.foreignEntity;
  if (children) {
    for (const Attribute& a : parent->attributes) {
      if (a.foreignRelationship && a.foreignRelationship == relationship.reverse) {
        add(a.primaryAttribute ? master.CurrentOf(*a.primaryAttribute) : std::string());
      }
    }
  } else {
    for (const Attribute& fk : masterEntity.attributes) {
      if (fk.foreignRelationship == &relationship && fk.primaryAttribute &&
          FindAttribute(*parent, fk.primaryAttribute->name)) {
        add(master.CurrentOf(fk));
      }
    }
  }
  return key;
}

namespace {
std::unique_ptr<TDBRecord> LoadParent(const Relationship& relationship, TDBRecord& master) {
  return LoadRecalculationParent(relationship, master);
}
}  // namespace

bool TDBRecord::RecalculateDependents() {
  StoreBatch* batch = StoreBatch::Current();
  for (Relationship* r : entity_->recalcRelationships) {
    // In a store batch the parent is recalculated once for the batch.
    if (batch && batch->NoteParent(*r, *this)) continue;
    std::unique_ptr<TDBRecord> parent = LoadParent(*r, *this);
    if (!parent) continue;
    // The parent's own failures do not change this record's outcome.
    if (parent->Recalculate()) (void)parent->Update(false, true);
  }
  return true;
}

void TDBRecord::LoadDependents(DependentArray& out) {
  TDBRecord before(*this);
  for (FieldValue& f : before.fields_) {
    if (f.flags & FieldValue::kLinked) continue;
    f.changed.clear();
    f.flags &= ~FieldValue::kHasNewValue;
  }
  for (Relationship* r : entity_->recalcRelationships) {
    if (std::unique_ptr<TDBRecord> parent = LoadParent(*r, before)) out.push_back(std::move(parent));
  }
}

void TDBRecord::LoadChangedParents(bool keyChanged, DependentArray& out) {
  if (entity_->recalcRelationships.empty()) return;
  if (keyChanged) {
    LoadDependents(out);
    return;
  }
  // A record that moves to another parent through a plain foreign-key field leaves its old
  // parent's totals to be recalculated too.
  std::unique_ptr<TDBRecord> before;
  for (Relationship* r : entity_->recalcRelationships) {
    bool moved = false;
    for (size_t i = 0; i < entity_->attributes.size() && !moved; ++i) {
      if (entity_->attributes[i].foreignRelationship != r) continue;
      const FieldValue& f = Slot(static_cast<int>(i));
      moved =
          (f.flags & FieldValue::kHasValue) && (f.flags & FieldValue::kHasNewValue) && !NamesEqual(f.saved, f.changed);
    }
    if (!moved) continue;
    if (!before) {
      before = std::make_unique<TDBRecord>(*this);
      for (FieldValue& f : before->fields_) {
        if (f.flags & FieldValue::kLinked) continue;
        f.changed.clear();
        f.flags &= ~FieldValue::kHasNewValue;
      }
    }
    if (std::unique_ptr<TDBRecord> parent = LoadParent(*r, *before)) out.push_back(std::move(parent));
  }
}

TDBRecord::ParentMasters TDBRecord::ChangedParentMasters(bool keyChanged) {
  ParentMasters out;
  if (entity_->recalcRelationships.empty()) return out;
  auto before = [&]() {
    auto copy = std::make_unique<TDBRecord>(*this);
    for (FieldValue& f : copy->fields_) {
      if (f.flags & FieldValue::kLinked) continue;
      f.changed.clear();
      f.flags &= ~FieldValue::kHasNewValue;
    }
    return copy;
  };
  for (Relationship* r : entity_->recalcRelationships) {
    bool moved = keyChanged;
    for (size_t i = 0; i < entity_->attributes.size() && !moved; ++i) {
      if (entity_->attributes[i].foreignRelationship != r) continue;
      const FieldValue& f = Slot(static_cast<int>(i));
      moved =
          (f.flags & FieldValue::kHasValue) && (f.flags & FieldValue::kHasNewValue) && !NamesEqual(f.saved, f.changed);
    }
    if (moved) out.emplace_back(r, before());
  }
  return out;
}

void TDBRecord::RecalculateAndStoreDependents(DependentArray& parents) {
  for (std::unique_ptr<TDBRecord>& parent : parents) {
    // As in RecalculateDependents, the parent's failures are not this record's.
    if (parent && parent->Recalculate()) (void)parent->Update(false, true);
  }
}

void TDBRecord::FreeDependents(DependentArray& parents) { parents.clear(); }

}  // namespace varo
