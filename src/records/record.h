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
// The virtual operations are declared in the order of the record's operation table. The database
// operations (find, navigate, store, delete and the dependent-record handling) are added by the
// record engine in records/record_sql.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_error.h"

namespace varo {

struct Entity;
struct Attribute;
struct TExpression;

// A field given by index (below 1024) or by name.
struct FieldRef {
  FieldRef(int i) : index(i) {}  // NOLINT: an index converts implicitly, as the engine uses it
  FieldRef(const char* n) : name(n ? n : "") {}  // NOLINT
  FieldRef(std::string_view n) : name(n) {}      // NOLINT
  FieldRef(const std::string& n) : name(n) {}    // NOLINT
  int index = -1;         // -1 when a name is given
  std::string_view name;
  std::string Describe() const { return index >= 0 ? std::to_string(index) : std::string(name); }
};

struct FieldValue {
  static constexpr unsigned kHasValue = 1, kHasNewValue = 2, kLinked = 16;
  unsigned flags = 0;
  std::string saved;
  std::string changed;       // the new text
  int linkedTo = -1;         // slot index this one stands for, when linked

  const std::string& Current() const { return (flags & kHasNewValue) ? changed : saved; }
};

// The text that evaluations leave their result in (one scratch buffer, kept for the whole run).
char* ScratchResult();

class TDBObject {
 public:
  virtual ~TDBObject() = default;                        // 0
  virtual void Clear();                                  // 1
  virtual const char* EntityName() const;                // 2
  virtual Entity* GetEntity() const { return entity_; }  // 3
  virtual int ErrorCode() const { return error_; }       // 4
  virtual bool Ok() const { return error_ == 0; }        // 5
  virtual void SetForUpdate(bool on) { forUpdate_ = on; }  // 6
  virtual bool ForUpdate() const { return forUpdate_; }    // 7
  virtual void SetError(int code);                         // 8
  virtual int FindEntityIndex(std::string_view name) const;  // 9

 protected:
  TDBObject() = default;
  Entity* entity_ = nullptr;
  int error_ = 0;
  bool forUpdate_ = false;
};

class TDBRecord : public TDBObject {
 public:
  // Constructs an empty record of the entity named `entityName` (letter case ignored); an unknown
  // name ends the program with "Invalid entity: " and the name.
  explicit TDBRecord(std::string_view entityName);
  explicit TDBRecord(Entity& entity);
  TDBRecord(const TDBRecord& other);
  TDBRecord& operator=(const TDBRecord&) = delete;
  ~TDBRecord() override;

  void Clear() override;                      // 1
  void SetError(int code) override;           // 8
  virtual void CopyFrom(const TDBRecord& other);  // 10
  virtual int KeyChanged();                   // 14
  virtual int AnyFieldChanged();              // 15
  virtual int SameKeyAs(const TDBRecord& other);  // 16
  virtual void SetNewValue(FieldRef field, std::string_view text);  // 20
  virtual const std::string& Value(FieldRef field);                 // 21
  virtual void SetValue(FieldRef field, std::string_view text);     // 22
  virtual const std::string& SavedValue(FieldRef field);            // 23
  virtual int IsChanged(FieldRef field);                             // 24
  virtual const std::string& EvaluatedValue(FieldRef field);        // 25
  virtual bool EvaluateText(std::string_view text, int sqlType, int size, int digits);  // 26
  virtual bool Evaluate(const TExpression& expression, int sqlType, int size, int digits);  // 27
  virtual bool FillDefaults();                // 28
  virtual bool Recalculate();                 // 29
  virtual bool CalculateShadows();            // 30
  virtual void SetError(int code, std::string_view detail);  // 31
  virtual int AttributeIndex(FieldRef field) const;          // 32
  virtual int FieldIndex(FieldRef field) const;              // 33
  virtual bool ApplyDefaults();               // 37
  virtual bool ApplyStoreDefaults();          // 38
  virtual bool Validate();                    // 39
  virtual void BeforeStore() {}               // 45
  virtual void AfterStore() {}                // 46

  // Makes every change of a stored attribute the saved value (after a successful store).
  void CommitChanges();
  // Direct access for the engine and the forms.
  FieldValue& Slot(int attributeIndex);
  const FieldValue& Slot(int attributeIndex) const;
  size_t FieldCount() const { return fields_.size(); }

  // Hooks of the record engine for the database refresh of calculated fields and the recalculation
  // of dependent records; they do nothing until the engine provides them.
  virtual bool RefreshCalculatedFields() { return true; }  // 44
  virtual bool RecalculateDependents() { return true; }    // 40

 private:
  void BuildFields();
  // Resolves a field to its attribute index, setting error 101 when unknown.
  int Resolve(FieldRef field);
  // Evaluates `expression` for the attribute at `index` into ScratchResult; false on failure.
  bool EvaluateFor(const TExpression& expression, int index);
  // Stores the evaluated expression as the new text of attribute `index`; error 114 on failure.
  bool StoreEvaluated(const TExpression& expression, int index);

  std::vector<FieldValue> fields_;
};

}  // namespace varo
