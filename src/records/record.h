// TDBObject and TDBRecord: one row of one entity in memory, every value held as text.
//
// A field's current value is its new text when one was set, else its saved text; a field is changed
// when both were set and they differ without regard to letter case. An alias shadow (a shadow
// without a default) shares the slot of its real attribute; a calculated shadow computes its value
// from its default expression on first use.
//
// Fields are addressed by attribute index or by name (FieldRef). Every operation first clears the
// record's error; failures set the code and compose RecordErrorText().
//
// Nothing derives from TDBRecord: only what overrides a base is virtual. The database operations live in
// record_find.cpp (reads and navigation), record_store.cpp (insert, update, dependents) and record_delete.cpp; each
// runs on a work connection of its own (work_connection.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/statement.h"
#include "db/work_connection.h"
#include "expr/expression_record.h"
#include "records/record_error.h"

namespace varo {

struct Entity;
struct Attribute;
struct Relationship;
struct TExpression;
class TDBRecord;

// Parents loaded before a change, to be recalculated after it.
using DependentArray = std::vector<std::unique_ptr<TDBRecord>>;

// One column pair of a cascading key update.
struct KeyPair {
  const Attribute* primary = nullptr;  // attribute of the changed record's entity
  const Attribute* foreign = nullptr;  // foreign-key attribute of the related entity (found)
  std::string oldText;
  std::string newText;
};

// Navigation modes.
enum class NavigateMode { kFirst, kPrevious, kNext, kLast };
inline constexpr NavigateMode kNavigateFirst = NavigateMode::kFirst, kNavigatePrevious = NavigateMode::kPrevious,
                              kNavigateNext = NavigateMode::kNext, kNavigateLast = NavigateMode::kLast;

// A field given by index (below 1024) or by name.
struct FieldRef {
  FieldRef(int i) : index(i) {}                  // NOLINT: an index converts implicitly, as the engine uses it
  FieldRef(const char* n) : name(n ? n : "") {}  // NOLINT
  FieldRef(std::string_view n) : name(n) {}      // NOLINT
  FieldRef(const std::string& n) : name(n) {}    // NOLINT
  int index = -1;                                // -1 when a name is given
  std::string_view name;
  std::string Describe() const { return index >= 0 ? std::to_string(index) : std::string(name); }
};

struct FieldValue {
  static constexpr unsigned kHasValue = 1, kHasNewValue = 2, kLinked = 16;
  unsigned flags = 0;
  std::string saved;
  std::string changed;  // the new text
  int linkedTo = -1;    // slot index this one stands for, when linked

  const std::string& Current() const { return (flags & kHasNewValue) ? changed : saved; }
};

// The text that evaluations leave their result in (one scratch buffer, kept for the whole run).
char* ScratchResult();

class TDBObject {
 public:
  virtual ~TDBObject() = default;
  virtual void Clear();
  const char* EntityName() const;
  Entity* GetEntity() const { return entity_; }
  int ErrorCode() const { return error_; }
  bool Ok() const { return error_ == 0; }
  void SetForUpdate(bool on) { forUpdate_ = on; }
  bool ForUpdate() const { return forUpdate_; }
  virtual void SetError(int code);
  int FindEntityIndex(std::string_view name) const;

 protected:
  TDBObject() = default;
  // (Re)creates the work connection and statement of an operation; false when no connection could
  // be had (the caller sets its error).
  [[nodiscard]] bool OpenOperation();
  void CloseOperation();

  Entity* entity_ = nullptr;
  int error_ = 0;
  bool forUpdate_ = false;
  // The connection and statement of the operation under way (the statement is destroyed first).
  WorkConnection connection_;
  std::unique_ptr<TSqlStatement> statement_;
};

// A record is what expressions are evaluated for (ExpressionRecord): its fields are the operands,
// and the reads of related records run through it (records/related_reads.cpp).
class TDBRecord : public TDBObject, public ExpressionRecord {
 public:
  // Constructs an empty record of the entity named `entityName` (letter case ignored); an unknown
  // name ends the program with "Invalid entity: " and the name.
  explicit TDBRecord(std::string_view entityName);
  explicit TDBRecord(Entity& entity);
  TDBRecord(const TDBRecord& other);
  TDBRecord& operator=(const TDBRecord&) = delete;
  ~TDBRecord() override;

  void Clear() override;
  void SetError(int code) override;
  void CopyFrom(const TDBRecord& other);
  [[nodiscard]] bool Insert(bool checkRelated);
  [[nodiscard]] bool Delete(bool cascade);
  [[nodiscard]] int ExistsByKey();
  [[nodiscard]] int KeyChanged();
  [[nodiscard]] int AnyFieldChanged();
  [[nodiscard]] int SameKeyAs(const TDBRecord& other);
  [[nodiscard]] bool Update(bool cascade, bool checkRelated);
  [[nodiscard]] bool Reload();
  [[nodiscard]] bool Navigate(NavigateMode mode);
  void SetNewValue(FieldRef field, std::string_view text);
  const std::string& Value(FieldRef field);
  void SetValue(FieldRef field, std::string_view text);
  const std::string& SavedValue(FieldRef field);
  [[nodiscard]] int IsChanged(FieldRef field);
  const std::string& EvaluatedValue(FieldRef field);
  [[nodiscard]] bool EvaluateText(std::string_view text, int sqlType, int size, int digits);
  [[nodiscard]] bool Evaluate(const TExpression& expression, int sqlType, int size, int digits);
  [[nodiscard]] bool FillDefaults();
  [[nodiscard]] bool Recalculate();
  [[nodiscard]] bool CalculateShadows();
  void SetError(int code, std::string_view detail);
  int AttributeIndex(FieldRef field) const;
  int FieldIndex(FieldRef field) const;
  [[nodiscard]] int CheckRelatedExists(const Relationship& relationship);
  [[nodiscard]] bool Delete(bool cascade, int depth, const Relationship* via);
  [[nodiscard]] bool UpdateForeignKeys(const Entity& related, const Relationship& relationship,
                                       std::vector<KeyPair>& pairs);
  [[nodiscard]] bool ApplyDefaults();
  [[nodiscard]] bool ApplyStoreDefaults();
  [[nodiscard]] bool Validate();
  // Recalculates and stores the parents of the recalculation relationships; their failures do not
  // change this record's outcome, so it is always true.
  bool RecalculateDependents();
  void LoadDependents(DependentArray& out);
  void RecalculateAndStoreDependents(DependentArray& parents);
  void FreeDependents(DependentArray& parents);
  [[nodiscard]] bool RefreshCalculatedFields();

  // ExpressionRecord: EvaluatedValue with its error as `ok`; the related reads; an outside write
  // ends the store batch's keeping of rows (records/store_batch.h).
  const std::string& OperandText(int attributeIndex, bool& ok) override;
  bool RelatedFunction(const TExpression& expression, const TExprNode* call, TExprValue& result, bool& ok) override;
  bool RelatedPath(const TExpression& expression, const TExprNode* path, TExprValue& result) override;
  void OutsideWrite() override;

  // Makes every change of a stored attribute the saved value (after a successful store).
  void CommitChanges();
  // The fields as they stand before a store, when the store runs inside an open transaction of a
  // TransactionScope and nothing of this record waits for that transaction yet; else nothing.
  [[nodiscard]] std::vector<FieldValue> SnapshotForTransaction() const;
  // CommitChanges after a store that wrote to the database. When `before` holds the fields of
  // SnapshotForTransaction, the record waits for the transaction: a rollback brings those fields
  // back (saved values, user's edits and all), a commit keeps the committed ones.
  void CommitWritten(std::vector<FieldValue> before);
  // True while a store of this record waits for its transaction's outcome.
  bool AwaitsTransaction() const { return pending_ != nullptr; }
  // Direct access for the engine and the forms.
  FieldValue& Slot(int attributeIndex);
  const FieldValue& Slot(int attributeIndex) const;
  size_t FieldCount() const { return fields_.size(); }

  // Sets `code` with the statement's (or connection's) diagnostic message as detail.
  void SetSqlError(int code, const TSqlHandle* source);
  // The value of an attribute's field (current text), by attribute pointer.
  const std::string& CurrentOf(const Attribute& a) const;
  // The saved key value: the saved text when set, else the new text.
  const std::string& SavedKeyOf(const Attribute& a) const;
  // Clears every field and fills the stored attributes from the statement's current row.
  void ReadRow(TSqlStatement& statement, bool cutDates);
  // Reads one row with `text`, binding the current values of `bound`; errors 102 and 105.
  [[nodiscard]] bool ReadSingleRow(const std::string& text, const std::vector<const Attribute*>& bound, bool cutDates);

 private:
  void BuildFields();
  // Resolves a field to its attribute index, setting error 101 when unknown.
  int Resolve(FieldRef field);
  // Evaluates `expression` for the attribute at `index` into ScratchResult; false on failure.
  [[nodiscard]] bool EvaluateFor(const TExpression& expression, int index);
  // Stores the evaluated expression as the new text of attribute `index`; error 114 on failure.
  [[nodiscard]] bool StoreEvaluated(const TExpression& expression, int index);
  // The checks before insert and update: defaults, mandatory fields, validations.
  [[nodiscard]] bool CommonStoreChecks();
  // What one read told an insert before its checks: whether the key exists, and for each
  // referenced relationship asked about, the foreign-key values asked with and whether the
  // referenced record exists (records/record_find.cpp, ProbeInsert).
  struct InsertProbe {
    bool exists = false;
    std::vector<const Relationship*> relationships;
    std::vector<std::vector<std::string>> values;
    std::vector<bool> found;
  };
  // Asks in one read what ExistsByKey and the related-record checks would ask in several, for an
  // insert of a store batch (records/store_batch.h): false when it cannot (no batch in force, a
  // locking read, a database of another dialect, a failed read), and the insert then asks one by
  // one as usual.
  [[nodiscard]] bool ProbeInsert(bool checkRelated, InsertProbe& probe);
  // Check related exists for every relationship this entity refers to; false on the first failure.
  // With a probe, a relationship whose foreign-key values are still those it asked with takes its
  // answer.
  [[nodiscard]] bool CheckAllReferenced(const InsertProbe* probe = nullptr);
  // The foreign keys of `relationship` in this entity and the attributes they refer to; false when
  // the check has nothing to ask (no foreign key, or all empty and the relationship allows that).
  bool RelatedCheckTerms(const Relationship& relationship, std::vector<const Attribute*>& foreignKeys,
                         std::vector<const Attribute*>& primaries) const;
  // The rows referring to this record through `rel`: refuses (no cascade) or deletes them.
  [[nodiscard]] bool DeleteReferencing(const Relationship& rel, bool cascade, int depth);

  // Loads the parents of the recalculation relationships whose foreign keys this update changes
  // (the key, or a plain foreign-key field), as they were before it.
  void LoadChangedParents(bool keyChanged, DependentArray& out);
  // The same parents as the records that refer to them (this record as it was before the
  // update), for a store batch to load when it recalculates them.
  using ParentMasters = std::vector<std::pair<const Relationship*, std::unique_ptr<TDBRecord>>>;
  ParentMasters ChangedParentMasters(bool keyChanged);
  // Compares the row just fetched by the existence read with the values the record was loaded
  // with; true when another user changed a stored, non-calculated column since.
  bool ChangedSinceLoaded(TSqlStatement& statement, const std::vector<const Attribute*>& stored);

  struct PendingStore;
  std::vector<FieldValue> fields_;
  std::shared_ptr<PendingStore> pending_;  // a store waiting for its transaction's outcome
};

}  // namespace varo
