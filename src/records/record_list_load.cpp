// The queries that fill a record list: records related to a master, records found by example,
// records of a free clause, and the re-execution of the list's statement.
#include <cstdlib>

#include "config/ui_hooks.h"
#include "expr/evaluator.h"
#include "expr/expression.h"
#include "model/model.h"
#include "records/record_list.h"
#include "records/sql_text.h"
#include "values/sql_type.h"

namespace varo {
namespace {

// A WHERE text produced by an expression: a leading "WHERE" and the blank after it are dropped.
std::string StripWhere(std::string text) {
  if (text.rfind("WHERE", 0) == 0) text.erase(0, text.size() < 6 ? text.size() : 6);
  return text;
}

// Evaluates an expression text for a record as free text; false when it does not compile or fails.
bool EvaluateClause(std::string_view text, TDBRecord& record, std::string& out) {
  TExpression expression;
  if (!expression.Compile(*record.GetEntity(), text)) return false;
  return EvaluateToText(expression, record, out, sqltype::kVarChar, 8192, 0);
}

bool IsCharacter(const Attribute& a) { return a.typeCode == sqltype::kChar || a.typeCode == sqltype::kVarChar; }

}  // namespace

bool TDBRecList::LoadRelated(std::string_view relationshipName, TDBRecord& master) {
  TDBObject::SetError(0);
  RecListErrorText().Clear();
  Entity& masterEntity = *master.GetEntity();
  const Relationship* rel = FindRelationship(masterEntity, relationshipName);
  if (!rel) {
    SetError(listerr::kUnknownRelationship, relationshipName);
    return false;
  }
  // A self-relationship leads to the children when it is shown on the foreign side; any other
  // leads to the children when this list holds its foreign entity.
  const bool selfRelationship = rel->primaryEntity == rel->foreignEntity;
  const bool children = selfRelationship ? rel->showOnForeignSide : entity_ == rel->foreignEntity;
  AttributeList criteria;
  std::vector<std::string> values;
  if (children) {
    for (const Attribute& a : entity_->attributes) {
      if (a.foreignRelationship && a.foreignRelationship == rel->reverse) {
        criteria.push_back(&a);
        values.push_back(a.primaryAttribute ? master.CurrentOf(*a.primaryAttribute) : std::string());
      }
    }
  } else {
    for (const Attribute& fk : masterEntity.attributes) {
      if (fk.foreignRelationship == rel && fk.primaryAttribute) {
        const Attribute* column = FindAttribute(*entity_, fk.primaryAttribute->name);
        if (!column) continue;
        criteria.push_back(column);
        values.push_back(master.CurrentOf(fk));
      }
    }
  }
  bool anyValue = false;
  for (const std::string& v : values) anyValue = anyValue || !v.empty();
  if (!anyValue) {
    // A master without a key has no related rows; a reload shows none either.
    DropQuery();
    return true;
  }

  const AttributeList stored = StoredAttributes(*entity_);
  std::string text =
      "SELECT " + JoinNames(stored, ",") + " FROM " + entity_->name + " WHERE " + JoinNames(criteria, " AND ", "=?");
  if (!rel->whereClause.empty()) {
    std::string where;
    if (!EvaluateClause(rel->whereClause, master, where)) {
      SetError(listerr::kInvalidData, "?");
      return false;
    }
    text += " AND " + StripWhere(where);
  }
  if (!rel->text88.empty()) text += " ORDER BY " + rel->text88;
  text += ForUpdateClause(forUpdate_, stored);

  std::vector<std::pair<const Attribute*, std::string>> bound;
  for (size_t i = 0; i < criteria.size(); ++i) bound.emplace_back(criteria[i], std::move(values[i]));
  if (!PrepareQuery(text, std::move(bound))) return false;
  return ExecuteAndReadFirst();
}

bool TDBRecList::Find(std::string_view orderText, TDBRecord& example) {
  TDBObject::SetError(0);
  RecListErrorText().Clear();
  const AttributeList stored = StoredAttributes(*entity_);
  std::string text = "SELECT " + JoinNames(stored, ",") + " FROM " + entity_->name;
  struct Criterion {
    const Attribute* attribute;
    std::string value;
  };
  std::vector<Criterion> criteria;
  for (const Attribute& a : entity_->attributes) {
    if (a.shadow || a.calculated || a.hidden) continue;
    const std::string& v = example.CurrentOf(a);
    if (v.empty()) continue;
    bool criterion;
    bool like = false;
    if ((a.typeCode == sqltype::kBit || a.codeList) && a.notNull) {
      // Such a field always shows a value; only a deliberate choice is a criterion.
      criterion = std::strtod(v.c_str(), nullptr) != 0;
      if (!criterion && IsCharacter(a) && a.codeList && !a.codeList->items.empty()) {
        const CodeItem& first = a.codeList->items.front();
        criterion = v != first.code && v != first.text;
      }
    } else {
      criterion = true;
      like = IsCharacter(a);
    }
    if (!criterion) continue;
    text += criteria.empty() ? " WHERE " : " AND ";
    text += a.name + (like ? " LIKE ?" : "=?");
    std::string bound = v;
    if (like && static_cast<int>(v.size()) < a.displayLength) bound += "%";
    criteria.push_back({&a, bound});
  }
  if (!orderText.empty()) text += " ORDER BY " + std::string(orderText);
  text += ForUpdateClause(forUpdate_, stored);

  std::vector<std::pair<const Attribute*, std::string>> bound;
  for (Criterion& c : criteria) bound.emplace_back(c.attribute, std::move(c.value));
  if (!PrepareQuery(text, std::move(bound))) return false;
  return ExecuteAndReadFirst();
}

bool TDBRecList::LoadWhere(std::string_view clause, std::string_view expressionText, TDBRecord* context) {
  TDBObject::SetError(0);
  RecListErrorText().Clear();
  const AttributeList stored = StoredAttributes(*entity_);
  std::string text = "SELECT " + JoinNames(stored, ",") + " FROM " + entity_->name;
  const bool startsWhere = clause.rfind("WHERE ", 0) == 0;
  const bool startsOrder = clause.rfind("ORDER ", 0) == 0;
  if (startsWhere) {
    text += " " + std::string(clause);
  } else if (!expressionText.empty()) {
    std::string where;
    if (!context || !EvaluateClause(expressionText, *context, where)) {
      SetError(listerr::kInvalidData, "?");
      return false;
    }
    text += " WHERE " + StripWhere(where);
    if (startsOrder) {
      text += " " + std::string(clause);
    } else if (!clause.empty()) {
      text += " AND " + std::string(clause);
    }
  } else if (!clause.empty()) {
    text += (startsOrder ? " " : " WHERE ") + std::string(clause);
  }
  text += ForUpdateClause(forUpdate_, stored);

  DropQuery();
  const bool opened = OpenOperation();
  if (!opened || !SqlSucceeded(statement_->ExecDirect(text))) {
    const std::string message = opened ? statement_->Message() : connection_.Message();
    CloseOperation();
    ShowMessageBox("An error occurring fetching records as follows:\n " + message, entity_->name,
                   mb::kOk | mb::kIconStop);
    SetError(listerr::kSqlExecution, "");
    return false;
  }
  directText_ = text;
  ReadFirstRow();
  return true;
}

void TDBRecList::DropQuery() {
  rowsPending_ = false;
  CloseOperation();
  directText_.clear();
  preparedText_.clear();
  boundValues_.clear();
}

bool TDBRecList::PrepareQuery(const std::string& text, std::vector<std::pair<const Attribute*, std::string>> bound) {
  DropQuery();
  if (!OpenOperation() || !SqlSucceeded(statement_->Prepare(text))) {
    CloseOperation();
    SetError(listerr::kSqlExecution, "");
    return false;
  }
  for (size_t i = 0; i < bound.size(); ++i) {
    BindAttribute(*statement_, static_cast<int>(i), *bound[i].first, bound[i].second);
  }
  preparedText_ = text;
  boundValues_ = std::move(bound);
  return true;
}

bool TDBRecList::ReloadList() {
  const bool pending = rowsPending_;
  Clear();
  if (directText_.empty() && preparedText_.empty()) return true;  // nothing loaded, or no rows asked
  if (statement_ && pending) statement_->CloseCursor();
  int32_t rc;
  if (statement_) {
    // Still open: execute again (a direct text runs again, a prepared statement with the
    // parameters already bound).
    rc = directText_.empty() ? statement_->Execute() : statement_->ExecDirect(directText_);
  } else if (!OpenOperation()) {
    rc = odbc::kError;
  } else if (!directText_.empty()) {
    rc = statement_->ExecDirect(directText_);
  } else {
    // The list was complete and gave its statement back: the same query once more.
    rc = statement_->Prepare(preparedText_);
    for (size_t i = 0; SqlSucceeded(rc) && i < boundValues_.size(); ++i) {
      rc = BindAttribute(*statement_, static_cast<int>(i), *boundValues_[i].first, boundValues_[i].second);
    }
    if (SqlSucceeded(rc)) rc = statement_->Execute();
  }
  if (!SqlSucceeded(rc)) {
    CloseOperation();
    SetError(listerr::kSqlExecution, "");
    return false;
  }
  ReadFirstRow();
  return true;
}

}  // namespace varo
