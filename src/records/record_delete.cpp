// Deleting records: refusal while referencing rows exist, or a cascade that deletes them first
// (row by row when they have dependants or parents to recalculate, else one DELETE per
// relationship), at most ten levels deep; then the parents that summarised the record are
// recalculated.
#include "config/ui_hooks.h"
#include "model/model.h"
#include "records/record.h"
#include "records/sql_text.h"
#include "records/store_batch.h"

namespace varo {

// Delete passes each relationship returned here to DeleteReferencing, which treats its
// foreignEntity as the entity whose rows point at this record.
std::vector<const Relationship*> ReferencingRelationships(const Entity& e);

namespace {

// Delete refuses at depth 10 or more. The record asked for is depth 0, so at most ten levels (0 to
// 9) are deleted, and a deeper chain fails with error 109.
constexpr int kMaxCascadeDepth = 10;

// True when `e` is the primary side of one of its own relationships, so other rows may refer to
// its rows. Such rows are then deleted one record at a time, so that each gets its own referencing
// check.
bool HasDependants(const Entity& e) {
  for (const Relationship& r : e.relationships) {
    if (r.primaryEntity == &e) return true;
  }
  return false;
}

// True when `e` has recalculation relationships other than exactly the single one `except`.
bool NeedsRecalculation(const Entity& e, const Relationship* except) {
  // Example: a recalculation list holding only `except` gives false. An empty list gives false,
  // and two entries give true.
  if (e.recalcRelationships.empty()) return false;
  return !(e.recalcRelationships.size() == 1 && e.recalcRelationships[0] == except);
}

// Linear search by pointer identity through the entity's recalculation relationships.
bool IsRecalcRelationship(const Entity& e, const Relationship* r) {
  for (const Relationship* x : e.recalcRelationships) {
    if (x == r) return true;
  }
  return false;
}

}  // namespace

// Handles the rows of rel.foreignEntity that refer to this record. It either refuses when any
// exist (no cascade), deletes them one record at a time through Delete, or removes them all with
// one DELETE. It returns false with the error already set.
bool TDBRecord::DeleteReferencing(const Relationship& rel, bool cascade, int depth) {
  const Entity& related = *rel.foreignEntity;
  AttributeList foreignKeys;
  std::vector<std::string> values;
  for (const Attribute& a : related.attributes) {
    // Only attributes of the related entity that point back through rel.reverse form the WHERE
    // terms. Each takes this record's current value of the primary attribute it mirrors.
    if (!a.foreignRelationship || a.foreignRelationship != rel.reverse) continue;
    const Attribute* primary = a.primaryAttribute;
    // The primary attribute must lie inside this entity's attribute array, or CurrentOf below
    // would index the wrong slots.
    if (!primary || primary < entity_->attributes.data() ||
        primary >= entity_->attributes.data() + entity_->attributes.size()) {
      FatalError("Inconsistency - primattr index not found");
    }
    foreignKeys.push_back(&a);
    values.push_back(CurrentOf(*primary));
  }
  // No attribute links the related entity to this one, so there is nothing to refuse or delete.
  if (foreignKeys.empty()) return true;
  const std::string where = " WHERE " + JoinNames(foreignKeys, " AND ", "=?");
  TSqlStatement statement(*connection_.get());
  // The row-by-row path is used for a plain check, or when the related rows have dependants of
  // their own or parents (other than this record) to recalculate.
  if (!cascade || HasDependants(related) || NeedsRecalculation(related, rel.reverse)) {
    AttributeList selected;
    for (const Attribute& a : related.attributes) {
      // Selects the keys and the recalculation foreign keys. The key lets child.Delete find the
      // row, and the foreign keys fill the fields that Delete's field-not-set check requires.
      if (a.key || (a.foreignRelationship && IsRecalcRelationship(related, a.foreignRelationship))) {
        selected.push_back(&a);
      }
    }
    if (!SqlSucceeded(statement.Prepare("SELECT " + JoinNames(selected, ",") + " FROM " + related.name + where))) {
      SetSqlError(recerr::kSqlExecution, &statement);
      return false;
    }
    for (size_t i = 0; i < foreignKeys.size(); ++i)
      BindAttribute(statement, static_cast<int>(i), *foreignKeys[i], values[i]);
    if (!SqlSucceeded(statement.Execute())) {
      SetSqlError(recerr::kSqlExecution, &statement);
      return false;
    }
    int32_t rc = statement.Fetch();
    // Without cascade one fetched row is enough: error 106 names the relationship. No rows
    // (kNoData) means the delete may go on.
    if (!cascade) {
      statement.CloseCursor();
      if (rc == odbc::kSuccess || rc == odbc::kSuccessWithInfo) {
        SetError(recerr::kRelatedFound, rel.name);
        return false;
      }
      return true;
    }
    // One child record is reused for every row and cleared after each delete.
    TDBRecord child(const_cast<Entity&>(related));
    while (rc == odbc::kSuccess || rc == odbc::kSuccessWithInfo) {
      for (size_t i = 0; i < selected.size(); ++i) {
        child.SetNewValue(related.AttributeIndex(selected[i]), ColumnText(statement, static_cast<int>(i)));
      }
      // The next row is fetched before the child is deleted, so rc already holds the loop
      // condition for the next pass.
      rc = statement.Fetch();
      // The child runs one level deeper, with `rel` as the path it was reached by. A too-deep
      // failure keeps code 109 on the way up, and any other failure becomes 107 with this
      // relationship's name.
      if (!child.Delete(true, depth + 1, &rel)) {
        statement.CloseCursor();
        if (child.ErrorCode() == recerr::kCascadeTooDeep) {
          SetError(recerr::kCascadeTooDeep, "");
        } else {
          SetError(recerr::kCascadeFailed, rel.name);
        }
        return false;
      }
      child.Clear();
    }
    statement.CloseCursor();
  } else {
    // This is the fast path: the related rows have no dependants and no other parents to
    // recalculate, so one statement removes them all.
    BatchWrites(related);
    if (!SqlSucceeded(statement.Prepare("DELETE FROM " + related.name + where))) {
      SetSqlError(recerr::kSqlExecution, &statement);
      return false;
    }
    for (size_t i = 0; i < foreignKeys.size(); ++i)
      BindAttribute(statement, static_cast<int>(i), *foreignKeys[i], values[i]);
    const int32_t rc = statement.Execute();
    // kNoData means no row matched, which counts as success here.
    if (!SqlSucceeded(rc) && rc != odbc::kNoData) {
      SetError(recerr::kCascadeFailed, rel.name);
      return false;
    }
  }
  return true;
}

// The top of a cascade: depth 0 and no relationship it was reached by.
bool TDBRecord::Delete(bool cascade) { return Delete(cascade, 0, nullptr); }

bool TDBRecord::Delete(bool cascade, int depth, const Relationship* via) {
  // This check runs before anything else, so a runaway cascade stops without touching the
  // database.
  if (depth >= kMaxCascadeDepth) {
    SetError(recerr::kCascadeTooDeep, "");
    return false;
  }
  SetError(0);
  // Every foreign key of a recalculation relationship must have a slot with flags set. Otherwise
  // error 116 names its label, because the parents to recalculate come from those fields.
  for (const Attribute& a : entity_->attributes) {
    if (a.foreignRelationship && IsRecalcRelationship(*entity_, a.foreignRelationship) &&
        Slot(entity_->AttributeIndex(&a)).flags == 0) {
      SetError(recerr::kFieldNotSet, a.label);
      return false;
    }
  }
  // The existence check runs without the for-update clause; the flag is restored right after.
  const bool forUpdate = forUpdate_;
  forUpdate_ = false;
  const int exists = ExistsByKey();
  forUpdate_ = forUpdate;
  if (!exists) {
    // ExistsByKey returns 0 both when the row is missing and when its query fails. Only the
    // missing case leaves error_ at 0, and only then is it turned into 105.
    if (error_ == 0) SetError(recerr::kRecordMissing, "");
    return false;
  }
  if (!OpenOperation()) {
    SetError(recerr::kSqlExecution, connection_.Message());
    CloseOperation();
    return false;
  }
  auto fail = [&](int code, std::string_view detail) {
    SetError(code, detail);
    CloseOperation();
    return false;
  };

  // Referencing rows go first, so the record's own DELETE runs only after every relationship was
  // refused or cleared.
  for (const Relationship* r : ReferencingRelationships(*entity_)) {
    // The statement over the referencing rows lives inside the step, so it is gone before the
    // operation's connection is given back on failure.
    if (!DeleteReferencing(*r, cascade, depth)) {
      CloseOperation();
      return false;
    }
  }

  const AttributeList keys = KeyAttributes(*entity_);
  BatchWrites(*entity_);
  if (!SqlSucceeded(statement_->Prepare("DELETE FROM " + entity_->name + " WHERE " + JoinNames(keys, " AND ", "=?")))) {
    SetSqlError(recerr::kSqlExecution, statement_.get());
    CloseOperation();
    return false;
  }
  // Keys are bound in the same order as the "=?" terms JoinNames produced from the same list.
  for (size_t i = 0; i < keys.size(); ++i)
    BindAttribute(*statement_, static_cast<int>(i), *keys[i], CurrentOf(*keys[i]));
  const int32_t rc = statement_->Execute();
  if (!SqlSucceeded(rc) && rc != odbc::kNoData) return fail(recerr::kDeleteFailed, "");
  CloseOperation();
  // A record deleted in a cascade does not recalculate the parent it was reached from when that is
  // its only recalculation relationship. A top-level delete (via null) recalculates whenever the
  // list is not empty.
  if (NeedsRecalculation(*entity_, via ? via->reverse : nullptr)) RecalculateDependents();
  SetError(0);
  return true;
}

}  // namespace varo
