// The record object: field slots, addressing, change tracking, errors and the evaluating operations.
//
// Contents: TDBObject · construction and slots · field access · change tests · evaluations.
#include "records/record.h"

#include <cctype>

#include "config/ui_hooks.h"
#include "expr/evaluator.h"
#include "expr/expr_error.h"
#include "expr/expression.h"
#include "model/model.h"
#include "records/related_reads.h"
#include "records/store_batch.h"
#include "values/scratch_string.h"
#include "values/sql_type.h"

namespace varo {
namespace {

// The text that the field getters hand back by reference when a field cannot be resolved. It lives
// at namespace scope, so the reference stays valid after the record is gone.
const std::string kUnknownValue = "?";

// Changed() compares through this, so a new text that differs from the saved one only in letter
// case does not count as a change.
bool SameIgnoringCase(const std::string& a, const std::string& b) { return NamesEqual(a, b); }

}  // namespace

char* ScratchResult() {
  // The buffer is taken from the pool once, on the first call, and then shared by every evaluation
  // of every record. Each result overwrites the one before, so callers must copy it before the
  // next evaluation.
  static char* buffer = TempStringPool::Take();
  return buffer;
}

namespace {
void SetScratchResult(const std::string& text) {
  char* out = ScratchResult();
  // A text longer than the buffer keeps only its first kBufferSize - 1 characters, which leaves
  // room for the terminating zero written below.
  const size_t n = std::min(text.size(), TempStringPool::kBufferSize - 1);
  text.copy(out, n);
  out[n] = 0;
}
}  // namespace

// ---------------------------------------------------------------- TDBObject

void TDBObject::Clear() {
  // A cleared object no longer asks for a locking read, and its error is reset.
  forUpdate_ = false;
  SetError(0);
}

// Yields "?" when the object has no entity, so callers always get a printable name.
const char* TDBObject::EntityName() const { return entity_ ? entity_->name.c_str() : "?"; }

void TDBObject::SetError(int code) {
  error_ = code;
  // Composes the shared error text with an empty detail; the two-argument overload on TDBRecord
  // supplies one.
  RecordErrorText().Set(code, "");
}

// Searches the global model's entity list in order and returns the position of the first match, or
// -1 when no entity matches.
int TDBObject::FindEntityIndex(std::string_view name) const {
  const DataModel& model = GlobalModel();
  for (size_t i = 0; i < model.entities.size(); ++i) {
    if (NamesEqual(model.entities[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------- construction and slots

TDBRecord::TDBRecord(std::string_view entityName) {
  entity_ = FindEntity(GlobalModel(), entityName);
  // An unknown entity ends the program, so a constructed record always has a non-null entity_.
  if (!entity_) FatalError("Invalid entity: ", entityName);
  BuildFields();
}

TDBRecord::TDBRecord(Entity& entity) {
  entity_ = &entity;
  BuildFields();
}

// Links are rebuilt from the entity and not copied, and only unlinked slots take the other
// record's data, since linked slots read through their real slot. The error, the lock flag, the
// connection and pending_ start fresh, so a copy never waits for the other record's transaction.
TDBRecord::TDBRecord(const TDBRecord& other) : TDBObject() {
  entity_ = other.entity_;
  BuildFields();
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].flags & FieldValue::kLinked) continue;
    fields_[i].flags = other.fields_[i].flags;
    fields_[i].saved = other.fields_[i].saved;
    fields_[i].changed = other.fields_[i].changed;
  }
}

TDBRecord::~TDBRecord() = default;

void TDBRecord::BuildFields() {
  // One slot per attribute. A slot becomes linked only when realAttribute names a different,
  // in-range attribute; a self-reference or an out-of-range index leaves the slot with its own
  // storage.
  fields_.assign(entity_->attributes.size(), FieldValue{});
  for (size_t i = 0; i < fields_.size(); ++i) {
    const int real = entity_->attributes[i].realAttribute;
    if (real >= 0 && real < static_cast<int>(fields_.size()) && static_cast<size_t>(real) != i) {
      fields_[i].flags = FieldValue::kLinked;
      fields_[i].linkedTo = real;
    }
  }
}

FieldValue& TDBRecord::Slot(int index) {
  FieldValue& f = fields_[static_cast<size_t>(index)];
  // Follows a single link only; the target slot is used as found, even if it is itself marked
  // linked.
  return (f.flags & FieldValue::kLinked) ? fields_[static_cast<size_t>(f.linkedTo)] : f;
}

const FieldValue& TDBRecord::Slot(int index) const {
  const FieldValue& f = fields_[static_cast<size_t>(index)];
  return (f.flags & FieldValue::kLinked) ? fields_[static_cast<size_t>(f.linkedTo)] : f;
}

void TDBRecord::Clear() {
  TDBObject::Clear();
  pending_.reset();  // an empty record has nothing to take back
  for (FieldValue& f : fields_) {
    // Linked slots hold no data of their own, so their link flag and target must survive the
    // clear.
    if (f.flags & FieldValue::kLinked) continue;
    f.flags = 0;
    f.saved.clear();
    f.changed.clear();
  }
}

void TDBRecord::SetError(int code) { TDBObject::SetError(code); }

// Unlike SetError(int), this overload puts `detail` into the composed error text, for example the
// field's index or name from Resolve.
void TDBRecord::SetError(int code, std::string_view detail) {
  error_ = code;
  RecordErrorText().Set(code, detail);
}

void TDBRecord::CopyFrom(const TDBRecord& other) {
  SetError(0);
  // With a different entity nothing is copied, yet the error stays 0. pending_ is never copied in
  // either case.
  if (other.entity_ != entity_) return;
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].flags & FieldValue::kLinked) continue;
    fields_[i].flags = other.fields_[i].flags;
    fields_[i].saved = other.fields_[i].saved;
    fields_[i].changed = other.fields_[i].changed;
  }
}

// ---------------------------------------------------------------- field access

int TDBRecord::AttributeIndex(FieldRef field) const {
  // An index is taken as it stands, with no range check; Resolve checks the range against fields_.
  if (field.index >= 0) return field.index;
  for (size_t i = 0; i < entity_->attributes.size(); ++i) {
    if (NamesEqual(entity_->attributes[i].name, field.name)) return static_cast<int>(i);
  }
  return -1;
}

int TDBRecord::FieldIndex(FieldRef field) const {
  // A calculated shadow is a shadow with no real attribute. FieldIndex hides these, while
  // AttributeIndex does not. An out-of-range index still comes back unchanged.
  auto calculatedShadow = [&](size_t i) {
    const Attribute& a = entity_->attributes[i];
    return a.shadow && a.realAttribute == -1;
  };
  if (field.index >= 0) {
    if (static_cast<size_t>(field.index) < entity_->attributes.size() &&
        calculatedShadow(static_cast<size_t>(field.index))) {
      return -1;
    }
    return field.index;
  }
  for (size_t i = 0; i < entity_->attributes.size(); ++i) {
    if (!calculatedShadow(i) && NamesEqual(entity_->attributes[i].name, field.name)) { return static_cast<int>(i); }
  }
  return -1;
}

int TDBRecord::Resolve(FieldRef field) {
  // Clears the error first, so a successful resolve leaves error 0 for the caller to test.
  SetError(0);
  const int index = AttributeIndex(field);
  if (index < 0 || static_cast<size_t>(index) >= fields_.size()) {
    SetError(recerr::kInvalidField, field.Describe());
    return -1;
  }
  return index;
}

void TDBRecord::SetNewValue(FieldRef field, std::string_view text) {
  const int i = Resolve(field);
  if (i < 0) return;
  // Writing through Slot means that setting an alias shadow sets its real attribute's text.
  FieldValue& f = Slot(i);
  f.changed.assign(text);
  f.flags |= FieldValue::kHasNewValue;
}

void TDBRecord::SetValue(FieldRef field, std::string_view text) {
  const int i = Resolve(field);
  if (i < 0) return;
  FieldValue& f = Slot(i);
  f.saved.assign(text);
  f.flags |= FieldValue::kHasValue;
}

const std::string& TDBRecord::Value(FieldRef field) {
  const int i = Resolve(field);
  return i < 0 ? kUnknownValue : Slot(i).Current();
}

const std::string& TDBRecord::SavedValue(FieldRef field) {
  const int i = Resolve(field);
  return i < 0 ? kUnknownValue : Slot(i).saved;
}

// ---------------------------------------------------------------- change tests

namespace {
// Both flags are required. A field that was given only a new text, and was never loaded, is not
// changed. For example, saved "abc" with new "ABC" is not a change either.
bool Changed(const FieldValue& f) {
  return (f.flags & FieldValue::kHasValue) && (f.flags & FieldValue::kHasNewValue) &&
         !SameIgnoringCase(f.saved, f.changed);
}
}  // namespace

int TDBRecord::IsChanged(FieldRef field) {
  const int i = Resolve(field);
  return i < 0 ? 0 : (Changed(Slot(i)) ? 1 : 0);
}

int TDBRecord::KeyChanged() {
  SetError(0);
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    // Only non-shadow key attributes count, so an alias of a key does not report the key a second
    // time.
    if (a.key && !a.shadow && Changed(Slot(static_cast<int>(i)))) return 1;
  }
  return 0;
}

int TDBRecord::AnyFieldChanged() {
  SetError(0);
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (Changed(Slot(static_cast<int>(i)))) return 1;
  }
  return 0;
}

// Unlike Changed(), this compares current texts exactly, letter case included. A record of another
// entity never has the same key.
int TDBRecord::SameKeyAs(const TDBRecord& other) {
  SetError(0);
  if (other.entity_ != entity_) return 0;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    if (!a.key || a.shadow) continue;
    if (Slot(static_cast<int>(i)).Current() != other.Slot(static_cast<int>(i)).Current()) return 0;
  }
  return 1;
}

void TDBRecord::CommitChanges() {
  for (size_t i = 0; i < fields_.size(); ++i) {
    FieldValue& f = fields_[i];
    // Iterates the raw slots. Linked slots are skipped because their real slot is handled on its
    // own turn, and shadows keep their new text as the current value.
    if ((f.flags & FieldValue::kLinked) || entity_->attributes[i].shadow) continue;
    if (f.flags & FieldValue::kHasNewValue) {
      f.saved = std::move(f.changed);
      f.changed.clear();
      // Clears every other flag. A field that had only a saved value and no new text is left
      // untouched.
      f.flags = FieldValue::kHasValue;
    }
  }
}

// ---------------------------------------------------------------- evaluations

bool TDBRecord::EvaluateFor(const TExpression& expression, int index) {
  // `index` is not range-checked here; callers pass indices taken from the attribute list.
  const Attribute& a = entity_->attributes[static_cast<size_t>(index)];
  std::string out;
  const bool ok = EvaluateToText(expression, *this, out, a.typeCode, a.typeLength, a.typeScale);
  // On failure the scratch result is empty, so a stale earlier result is never read as this one.
  SetScratchResult(ok ? out : std::string());
  return ok;
}

bool TDBRecord::StoreEvaluated(const TExpression& expression, int index) {
  const Attribute& a = entity_->attributes[static_cast<size_t>(index)];
  CalculationGuard guard(entity_, index);
  if (!guard.ok() || !EvaluateFor(expression, index)) {
    // On failure the field gets an empty new text marked as set, so its current value becomes
    // empty, and the error names the attribute's label.
    FieldValue& f = Slot(index);
    f.changed.clear();
    f.flags |= FieldValue::kHasNewValue;
    SetError(recerr::kInvalidData, a.label);
    return false;
  }
  SetError(0);
  // SetNewValue resolves the index again, which also clears the error once more.
  SetNewValue(index, ScratchResult());
  return true;
}

const std::string& TDBRecord::EvaluatedValue(FieldRef field) {
  const int i = Resolve(field);
  if (i < 0) return kUnknownValue;
  const Attribute& a = entity_->attributes[static_cast<size_t>(i)];
  FieldValue& f = Slot(i);
  // A calculated shadow is evaluated only while it has no new text. After the first success the
  // cached text is returned, until Clear or CommitChanges removes it.
  if (a.shadow && a.defaultExpr && !(f.flags & FieldValue::kHasNewValue)) {
    CalculationGuard guard(entity_, i);
    if (!guard.ok() || !EvaluateFor(*a.defaultExpr, i)) {
      // The error detail here is the attribute's default text, where StoreEvaluated uses the
      // label.
      SetError(recerr::kInvalidData, a.defaultValue);
      return kUnknownValue;
    }
    f.changed = ScratchResult();
    f.flags |= FieldValue::kHasNewValue;
    SetError(0);
  }
  return f.Current();
}

const std::string& TDBRecord::OperandText(int attributeIndex, bool& ok) {
  const std::string& text = EvaluatedValue(attributeIndex);
  // The flag comes from the error that EvaluatedValue (through Resolve) left on the record.
  ok = ErrorCode() == 0;
  return text;
}

bool TDBRecord::RelatedFunction(const TExpression& expression, const TExprNode* call, TExprValue& result, bool& ok) {
  return RelatedRecordFunction(expression, *this, call, result, ok);
}

bool TDBRecord::RelatedPath(const TExpression& expression, const TExprNode* path, TExprValue& result) {
  return ReadPathValue(expression, *this, path, result);
}

void TDBRecord::OutsideWrite() { BatchWritesUnknown(); }

bool TDBRecord::Evaluate(const TExpression& expression, int sqlType, int size, int digits) {
  SetError(0);
  std::string out;
  // The result stays in ScratchResult, empty on failure, and must be read before any other
  // evaluation.
  if (!EvaluateToText(expression, *this, out, sqlType, size, digits)) {
    SetScratchResult("");
    SetError(recerr::kInvalidData, "");
    return false;
  }
  SetScratchResult(out);
  SetError(0);
  return true;
}

bool TDBRecord::EvaluateText(std::string_view text, int sqlType, int size, int digits) {
  SetError(0);
  TExpression expression;
  std::string out;
  // The text is compiled against this record's entity. A compile failure and an evaluation failure
  // both report the text as detail.
  if (!expression.Compile(*entity_, text) || !EvaluateToText(expression, *this, out, sqlType, size, digits)) {
    SetScratchResult("");
    SetError(recerr::kInvalidData, text);
    return false;
  }
  SetScratchResult(out);
  SetError(0);
  return true;
}

bool TDBRecord::FillDefaults() {
  SetError(0);
  // Calculated fields are refreshed before any default is evaluated.
  if (!RefreshCalculatedFields()) return false;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    if (!a.defaultExpr) continue;
    // Shadows are always re-evaluated; other attributes only when their current text is empty. The
    // first failure stops the loop, and fields already filled keep their new text.
    if (a.shadow || Slot(static_cast<int>(i)).Current().empty()) {
      if (!StoreEvaluated(*a.defaultExpr, static_cast<int>(i))) return false;
    }
  }
  return true;
}

bool TDBRecord::Recalculate() {
  SetError(0);
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    // Only calculated attributes are re-evaluated here, in attribute order, and the parents are
    // recalculated afterwards.
    if (a.calculated && a.defaultExpr && !StoreEvaluated(*a.defaultExpr, static_cast<int>(i))) { return false; }
  }
  return RecalculateDependents();
}

bool TDBRecord::CalculateShadows() {
  SetError(0);
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    if (a.shadow && a.defaultExpr && !StoreEvaluated(*a.defaultExpr, static_cast<int>(i))) return false;
  }
  return true;
}

bool TDBRecord::ApplyDefaults() {
  SetError(0);
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    if (!a.defaultExpr) continue;
    // Calculated attributes are always re-evaluated, whatever they hold; the others are evaluated
    // only when empty.
    if (a.calculated || Slot(static_cast<int>(i)).Current().empty()) {
      if (!StoreEvaluated(*a.defaultExpr, static_cast<int>(i))) return false;
    }
  }
  return true;
}

bool TDBRecord::ApplyStoreDefaults() {
  SetError(0);
  bool filled = false;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    // A store default fills only an empty field; a value the user entered is kept.
    if (a.defaultAtStoreExpr && Slot(static_cast<int>(i)).Current().empty()) {
      if (!StoreEvaluated(*a.defaultAtStoreExpr, static_cast<int>(i))) return false;
      filled = true;
    }
  }
  if (!filled) return true;
  // The calculated attributes were evaluated before these values existed (an amount computed from a
  // price that is only filled at store would be stored as 0): evaluate them again.
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    // Shadows are left out of this second pass; they compute on first use through EvaluatedValue.
    if (a.calculated && !a.shadow && a.defaultExpr && !StoreEvaluated(*a.defaultExpr, static_cast<int>(i))) {
      return false;
    }
  }
  return true;
}

bool TDBRecord::Validate() {
  SetError(0);
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    if (!a.validationExpr) continue;
    std::string out;
    // A validation is evaluated as an integer. An evaluation failure gives kInvalidData, and a
    // result of 0 gives kInvalidValue, both naming the label. For example, "1" passes and "0"
    // fails.
    if (!EvaluateToText(*a.validationExpr, *this, out, sqltype::kInteger, 0, 0)) {
      SetError(recerr::kInvalidData, a.label);
      return false;
    }
    if (TextToInteger(out) == 0) {
      SetError(recerr::kInvalidValue, a.label);
      return false;
    }
  }
  return true;
}

}  // namespace varo
