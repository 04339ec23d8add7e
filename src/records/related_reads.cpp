// The reads of other records that expressions ask of the record they are evaluated for (TDBRecord's
// side of ExpressionRecord, expr/expression_record.h): the relationship path, aggregates over the records of a
// to-many relationship (computed by the database, or on the client for calculated shadows), the
// first related record, the current-entity queries, and NEXTSEQUENCE. Each builds one statement
// from the model and runs it on a work connection of its own; while a store batch is in force, a
// path's row may come from the batch instead (read once a batch, records/store_batch.h).
//
// Contents: result kinds and key terms · running a read · path · aggregates · child and current
// fields · dispatch.
#include "records/related_reads.h"

#include <memory>

#include "db/statement.h"
#include "expr/evaluator.h"
#include "expr/expr_error.h"
#include "expr/functions.h"
#include "expr/symbols.h"
#include "model/model.h"
#include "records/record.h"
#include "records/sequences.h"
#include "records/sql_text.h"
#include "records/store_batch.h"
#include "db/work_connection.h"
#include "values/sql_type.h"

namespace varo {
namespace {

// ---------------------------------------------------------------- result kinds and key terms

enum class Kind { Integer, Real, Text };

Kind KindOf(const Attribute& a) {
  switch (a.typeCode) {
    case sqltype::kInteger:
    case sqltype::kSmallInt:
    case sqltype::kTinyInt:
    case sqltype::kBit: return Kind::Integer;
    case sqltype::kReal:
    case sqltype::kFloat:
    case sqltype::kDouble: return Kind::Real;
    case sqltype::kNumeric:
    case sqltype::kDecimal: return a.typeScale > 0 ? Kind::Real : Kind::Integer;
    default: return Kind::Text;
  }
}

void SetEmpty(TExprValue& v, Kind kind) {
  if (kind == Kind::Integer) {
    v.SetInteger(0);
  } else if (kind == Kind::Real) {
    v.SetReal(0.0);
  } else {
    v.SetText("");
  }
}

void SetByKind(TExprValue& v, Kind kind, const std::string& text) {
  if (kind == Kind::Integer) {
    v.SetInteger(TextToInteger(text));
  } else if (kind == Kind::Real) {
    v.SetReal(TextToReal(text));
  } else {
    v.SetText(text);
  }
}

// One "column=?" term of a read and the value bound to it.
struct KeyTerm {
  const Attribute* column;  // the column compared
  const Attribute* typeOf;  // the attribute whose type binds the value
  std::string value;
};
using KeyTerms = std::vector<KeyTerm>;

bool AllEmpty(const KeyTerms& terms) {
  for (const KeyTerm& t : terms) {
    if (!t.value.empty()) return false;
  }
  return true;
}

std::string Conditions(const KeyTerms& terms) {
  std::string out;
  for (size_t i = 0; i < terms.size(); ++i) out += (i ? " AND " : "") + terms[i].column->name + "=?";
  return out;
}

// The children of `record` through a to-many relationship R: the attributes of R's entity that
// refer back through R's reverse, each bound with the record's value of the attribute it refers to.
KeyTerms ChildTerms(const Relationship& r, TDBRecord& record) {
  KeyTerms terms;
  for (const Attribute& f : r.withEntity->attributes) {
    if (!f.foreignRelationship || f.foreignRelationship != r.reverse) continue;
    std::string value = f.primaryAttribute ? record.Value(f.primaryAttribute->name) : std::string();
    terms.push_back({&f, &f, std::move(value)});
  }
  return terms;
}

// The record that `record` refers to through the to-one relationship R.
KeyTerms ParentTerms(const Relationship& r, TDBRecord& record) {
  const Entity& e = *record.GetEntity();
  const Entity& w = *r.withEntity;
  if ((r.foreignEntity == &w && &e == &w) || (r.primaryEntity == r.foreignEntity && r.showOnForeignSide)) {
    KeyTerms terms;
    for (const Attribute& f : w.attributes) {
      if (!f.foreignRelationship || f.foreignRelationship != r.reverse) continue;
      std::string value = f.primaryAttribute ? record.Value(f.primaryAttribute->name) : std::string();
      terms.push_back({&f, &f, std::move(value)});
    }
    return terms;
  }
  KeyTerms terms;
  if (!r.foreignEntity) return terms;
  for (const Attribute& f : r.foreignEntity->attributes) {
    if (f.foreignRelationship != &r || !f.primaryAttribute) continue;
    const std::string& value =
        r.foreignEntity == &e ? record.Value(r.foreignEntity->AttributeIndex(&f)) : record.Value(f.name);
    terms.push_back({f.primaryAttribute, f.primaryAttribute, value});
  }
  return terms;
}

// ---------------------------------------------------------------- running a read

// A statement on a work connection of its own, for one read.
struct Read {
  WorkConnection connection = WorkConnection::Open();
  std::unique_ptr<TSqlStatement> statement;

  bool Start() {
    if (!connection.ok()) return false;
    statement = std::make_unique<TSqlStatement>(*connection.get());
    return true;
  }
  // Prepares, binds the terms and executes; false (with the message in `message`) on failure.
  // Most reads take one row (a parent by its key, an aggregate, a TOP 1): said so, the database
  // layer reads them without a server cursor and may keep them prepared.
  bool Run(const std::string& text, const KeyTerms& terms, std::string& message,
           TSqlStatement::Rows rows = TSqlStatement::Rows::AtMostOne) {
    if (!Start()) {
      message = connection.Message();
      return false;
    }
    if (!SqlSucceeded(statement->Prepare(text, rows))) {
      message = statement->Message();
      return false;
    }
    for (size_t i = 0; i < terms.size(); ++i)
      BindAttribute(*statement, static_cast<int>(i), *terms[i].typeOf, terms[i].value);
    if (!SqlSucceeded(statement->Execute())) {
      message = statement->Message();
      return false;
    }
    return true;
  }
  // A one-row read whose text carries its own condition (no terms to bind).
  bool RunDirect(const std::string& text, std::string& message) { return Run(text, {}, message); }
  bool FetchRow() { return SqlSucceeded(statement->Fetch()); }
  // Fills a fresh record of `entity` with the current row (new values of the stored attributes).
  std::unique_ptr<TDBRecord> RowRecord(Entity& entity, bool forUpdate) {
    auto r = std::make_unique<TDBRecord>(entity);
    r->SetForUpdate(forUpdate);
    FillRecord(*r);
    return r;
  }
  // The current row's stored columns, as texts.
  std::vector<std::string> RowTexts(const Entity& entity) {
    std::vector<std::string> texts;
    const size_t columns = StoredAttributes(entity).size();
    texts.reserve(columns);
    for (size_t i = 0; i < columns; ++i) texts.push_back(ColumnText(*statement, static_cast<int>(i)));
    return texts;
  }
  void FillRecord(TDBRecord& r) {
    const AttributeList stored = StoredAttributes(*r.GetEntity());
    for (size_t i = 0; i < stored.size(); ++i) {
      r.SetNewValue(r.GetEntity()->AttributeIndex(stored[i]), ColumnText(*statement, static_cast<int>(i)));
    }
  }
  ~Read() {
    if (statement) statement->CloseCursor();
  }
};

bool SqlProblem(std::string_view argument) {
  FieldExpressionError().Set(exprerr::kSqlExecution, argument);
  return false;
}

std::string Columns(const Entity& e) { return JoinNames(StoredAttributes(e), ","); }

// A fresh record of `entity` holding `texts`, the stored columns of a row (as Read::RowRecord).
std::unique_ptr<TDBRecord> TextsRecord(Entity& entity, bool forUpdate, const std::vector<std::string>& texts) {
  auto r = std::make_unique<TDBRecord>(entity);
  r->SetForUpdate(forUpdate);
  const AttributeList stored = StoredAttributes(entity);
  for (size_t i = 0; i < stored.size() && i < texts.size(); ++i)
    r->SetNewValue(entity.AttributeIndex(stored[i]), texts[i]);
  return r;
}

// The text of an optional argument: empty when it is missing or fails.
std::string OptionalText(const TExpression& x, TDBRecord& r, const TExprNode* call, int index) {
  TExprValue v;
  if (index >= call->integer || !detail::Arg(x, r, call, index, v)) return {};
  return v.ToText();
}

// ---------------------------------------------------------------- path

bool ReadPath(const TExpression& x, TDBRecord& record, const TExprNode* path, TExprValue& out) {
  const Relationship* r = path->left ? path->left->relationship : nullptr;
  const TExprNode* right = path->right.get();
  if (!r || !r->withEntity || !right) return false;
  Entity& w = *r->withEntity;
  const KeyTerms terms = ParentTerms(*r, record);
  if (terms.empty() || AllEmpty(terms)) {
    out.SetText("");
    return true;
  }
  // A longer path reads one step at a time: the lock clause names the column of this step.
  const Attribute* target = right->kind == NodeKind::AttributeRef ? right->attribute : nullptr;
  std::string text = "SELECT " + Columns(w) + " FROM " + w.name + " WHERE " + Conditions(terms);
  if (target) text += ForUpdateClause(record.ForUpdate(), target->name);
  // A store batch keeps the row for its other stores (a line's product, read by every line of it),
  // unless the batch writes that entity (records/store_batch.h). A read that locks is not kept.
  StoreBatch* batch = record.ForUpdate() ? nullptr : StoreBatch::Current();
  std::string readKey;
  std::unique_ptr<TDBRecord> row;
  if (batch) {
    readKey = text;
    for (const KeyTerm& t : terms) readKey += '\n' + std::to_string(t.value.size()) + ':' + t.value;
    if (const StoreBatch::Row* kept = batch->KeptRow(w, readKey)) {
      if (!*kept) {
        out.SetText("");
        return true;
      }
      row = TextsRecord(w, false, **kept);
    }
  }
  if (!row) {
    Read read;
    std::string message;
    if (!read.Run(text, terms, message)) return SqlProblem("");
    if (!read.FetchRow()) {
      if (batch) batch->KeepRow(w, readKey, std::nullopt);
      out.SetText("");
      return true;
    }
    std::vector<std::string> texts = read.RowTexts(w);
    read.statement->CloseCursor();
    row = TextsRecord(w, record.ForUpdate(), texts);
    if (batch) batch->KeepRow(w, readKey, std::move(texts));
  }
  if (!target) return ReadPath(x, *row, right, out);
  const std::string& value = row->EvaluatedValue(w.AttributeIndex(target));
  if (!row->Ok()) return false;
  out.SetText(value);
  return true;
}

// ---------------------------------------------------------------- aggregates

bool Aggregate(const TExpression&, TDBRecord& record, const TExprNode* call, TExprValue& out,
               const std::string& extra) {
  const TExprNode* path = call->right.get();
  const Relationship* r = path->left->relationship;
  const Attribute& a = *path->right->attribute;
  Entity& w = *r->withEntity;
  const Kind kind = KindOf(a);
  const int code = call->op;
  SetEmpty(out, kind);
  if (code == op::kCount || code == op::kGetPartialCount) out.SetInteger(0);
  const KeyTerms terms = ChildTerms(*r, record);
  if (terms.empty() || AllEmpty(terms)) return true;
  const std::string where = " WHERE " + Conditions(terms) + (extra.empty() ? "" : " AND " + extra);
  const std::string lock = ForUpdateClause(record.ForUpdate(), a.name);
  Read read;
  std::string message;

  if (a.shadow) {  // computed values: read the rows and compute here
    if (!read.Run("SELECT " + Columns(w) + " FROM " + w.name + where + lock, terms, message,
                  TSqlStatement::Rows::Any)) {
      return SqlProblem("");
    }
    TDBRecord row(w);
    row.SetForUpdate(record.ForUpdate());
    long long rows = 0, values = 0;
    long long isum = 0;
    double rsum = 0;
    TExprValue best;
    while (read.FetchRow()) {
      read.FillRecord(row);
      const std::string v = row.EvaluatedValue(w.AttributeIndex(&a));
      const bool failed = !row.Ok();  // read before Clear, which resets the error
      row.Clear();
      ++rows;
      if (v.empty() || failed) continue;
      ++values;
      if (code == op::kAvg || code == op::kSum || code == op::kGetPartialSum) {
        if (kind == Kind::Integer) isum += TextToInteger(v);
        if (kind == Kind::Real) rsum += TextToReal(v);
      } else if (code == op::kMax || code == op::kMin) {
        TExprValue candidate;
        SetByKind(candidate, kind, v);
        if (values == 1) {
          best = candidate;
        } else {
          const int c = CompareMixed(candidate, best);
          if ((code == op::kMax && c > 0) || (code == op::kMin && c < 0)) best = candidate;
        }
      }
    }
    switch (code) {
      case op::kAvg: {
        const double total = kind == Kind::Integer ? static_cast<double>(isum) : rsum;
        out.SetReal(values > 0 && kind != Kind::Text ? total / static_cast<double>(values) : 0.0);
        break;
      }
      case op::kCount:
      case op::kGetPartialCount: out.SetInteger(static_cast<int32_t>(rows)); break;
      case op::kSum:
      case op::kGetPartialSum:
        if (kind == Kind::Real) {
          out.SetReal(rsum);
        } else {
          out.SetInteger(kind == Kind::Integer ? static_cast<int32_t>(isum) : 0);
        }
        break;
      default:  // MAX, MIN
        if (values > 0) out = best;
        break;
    }
    return true;
  }

  std::string head;
  switch (code) {
    case op::kCount:
    case op::kGetPartialCount: head = "COUNT(*)"; break;
    case op::kAvg: head = "AVG(" + a.name + ")"; break;
    case op::kSum:
    case op::kGetPartialSum: head = "SUM(" + a.name + ")"; break;
    case op::kMax: head = "MAX(" + a.name + ")"; break;
    default: head = "MIN(" + a.name + ")"; break;
  }
  if (!read.Run("SELECT " + head + " FROM " + w.name + where + lock, terms, message)) return SqlProblem("");
  if (!read.FetchRow()) return true;
  const std::string v = ColumnText(*read.statement, 0);
  if (v.empty()) return true;
  if (code == op::kCount || code == op::kGetPartialCount) {
    out.SetInteger(TextToInteger(v));
  } else if (code == op::kAvg || code == op::kSum || code == op::kGetPartialSum) {
    if (kind == Kind::Text) {
      out.SetInteger(0);
    } else {
      SetByKind(out, kind, v);
    }
  } else {
    SetByKind(out, kind, v);
  }
  return true;
}

// ---------------------------------------------------------------- child and current fields

bool FirstChildField(const TExpression& x, TDBRecord& record, const TExprNode* call, TExprValue& out) {
  const TExprNode* path = call->right.get();
  const Relationship* r = path->left->relationship;
  const Attribute& a = *path->right->attribute;
  Entity& w = *r->withEntity;
  const Kind kind = KindOf(a);
  SetEmpty(out, kind);
  const std::string condition = OptionalText(x, record, call, 1);
  const std::string order = OptionalText(x, record, call, 2);
  const KeyTerms terms = ChildTerms(*r, record);
  if (terms.empty() || AllEmpty(terms)) return true;
  std::string text = "SELECT TOP 1 " + Columns(w) + " FROM " + w.name + " WHERE " + Conditions(terms);
  if (!condition.empty()) text += " AND " + condition;
  if (!order.empty()) text += " ORDER BY " + order;
  text += ForUpdateClause(record.ForUpdate(), a.name);
  Read read;
  std::string message;
  if (!read.Run(text, terms, message)) return SqlProblem(message);
  if (!read.FetchRow()) return true;
  std::unique_ptr<TDBRecord> row = read.RowRecord(w, record.ForUpdate());
  const std::string value = row->EvaluatedValue(w.AttributeIndex(&a));
  if (!value.empty() && row->Ok()) SetByKind(out, kind, value);
  return true;
}

bool FirstCurrentField(const TExpression& x, TDBRecord& record, const TExprNode* call, TExprValue& out) {
  TExprValue name;
  if (!detail::Arg(x, record, call, 0, name)) return true;
  Entity& e = *record.GetEntity();
  const Attribute* a = FindAttribute(e, name.ToText());
  if (!a) return true;
  const Kind kind = KindOf(*a);
  SetEmpty(out, kind);
  const std::string condition = OptionalText(x, record, call, 1);
  const std::string order = OptionalText(x, record, call, 2);
  std::string text = "SELECT TOP 1 " + Columns(e) + " FROM " + e.name;
  if (!condition.empty()) text += " WHERE " + condition;
  if (!order.empty()) text += " ORDER BY " + order;
  text += ForUpdateClause(record.ForUpdate(), a->name);
  Read read;
  std::string message;
  if (!read.RunDirect(text, message)) return SqlProblem(message);
  if (!read.FetchRow()) return true;
  std::unique_ptr<TDBRecord> row = read.RowRecord(e, record.ForUpdate());
  const std::string value = row->EvaluatedValue(name.text());
  if (!value.empty() && row->Ok()) SetByKind(out, kind, value);
  return true;
}

bool CurrentCount(const TExpression& x, TDBRecord& record, const TExprNode* call, TExprValue& out) {
  TExprValue condition;
  if (!detail::Arg(x, record, call, 0, condition)) return true;
  out.SetInteger(0);
  const Entity& e = *record.GetEntity();
  std::string text = "SELECT COUNT(*) FROM " + e.name;
  if (!condition.ToText().empty()) text += " WHERE " + condition.text();
  Read read;
  std::string message;
  if (!read.RunDirect(text, message)) return SqlProblem(message);
  if (read.FetchRow()) out.SetInteger(read.statement->GetLong(0));
  return true;
}

bool CurrentSum(const TExpression& x, TDBRecord& record, const TExprNode* call, TExprValue& out) {
  TExprValue name;
  if (!detail::Arg(x, record, call, 0, name)) return true;
  const Entity& e = *record.GetEntity();
  const Attribute* a = FindAttribute(e, name.ToText());
  if (!a || KindOf(*a) == Kind::Text) {
    FieldExpressionError().Set(exprerr::kInvalidDataType, "You can only SUM Numeric Types");
    return false;
  }
  const Kind kind = KindOf(*a);
  SetEmpty(out, kind);
  const std::string condition = OptionalText(x, record, call, 1);
  std::string text = "SELECT TOP 1 SUM(" + a->name + ") FROM " + e.name;
  if (!condition.empty()) text += " WHERE " + condition;
  text += ForUpdateClause(record.ForUpdate(), a->name);
  Read read;
  std::string message;
  if (!read.RunDirect(text, message)) return SqlProblem(message);
  if (read.FetchRow()) {
    const std::string v = ColumnText(*read.statement, 0);
    if (!v.empty()) SetByKind(out, kind, v);
  }
  return true;
}

bool NextSequenceCall(const TExpression& x, TDBRecord& record, const TExprNode* call, TExprValue& out) {
  if (call->integer == 0) {
    out.SetInteger(NextSequence(record.EntityName()));
    return true;
  }
  TExprValue a;
  if (!detail::Arg(x, record, call, 0, a)) return false;
  if (call->integer == 1) {
    out.SetInteger(NextSequence(a.ToText()));
    return true;
  }
  TExprValue b;
  if (!detail::Arg(x, record, call, 1, b)) return false;
  out.SetInteger(NextChildNumber(record, a.ToText(), b.ToText()));
  return true;
}

}  // namespace

// ---------------------------------------------------------------- dispatch

namespace {

// A store batch recalculates the parents it noted before a read could see them unchanged.
void BeforeRead(const Entity* entity) {
  if (StoreBatch* batch = StoreBatch::Current()) batch->BeforeRead(entity);
}

// The entity a path or an aggregate over a relationship reads first; nullptr when unknown.
const Entity* ReadEntity(const TExprNode* path) {
  return path && path->left && path->left->relationship ? path->left->relationship->withEntity : nullptr;
}

}  // namespace

bool RelatedRecordFunction(const TExpression& x, TDBRecord& r, const TExprNode* n, TExprValue& out, bool& ok) {
  switch (n->op) {
    case op::kAvg:
    case op::kCount:
    case op::kMax:
    case op::kMin:
    case op::kSum:
    case op::kGetPartialSum:
    case op::kGetPartialCount:
    case op::kGetChildField: BeforeRead(ReadEntity(n->right.get())); break;
    case op::kGetCurrentField:
    case op::kGetCurrentCount:
    case op::kGetCurrentSum: BeforeRead(r.GetEntity()); break;
    default: break;  // NEXTSEQUENCE reads a parent's counter in NextChildNumber, which says so itself
  }
  switch (n->op) {
    case op::kAvg:
    case op::kCount:
    case op::kMax:
    case op::kMin:
    case op::kSum: ok = Aggregate(x, r, n, out, ""); return true;
    case op::kGetPartialSum:
    case op::kGetPartialCount: ok = Aggregate(x, r, n, out, OptionalText(x, r, n, 1)); return true;
    case op::kGetChildField: ok = FirstChildField(x, r, n, out); return true;
    case op::kGetCurrentField: ok = FirstCurrentField(x, r, n, out); return true;
    case op::kGetCurrentCount: ok = CurrentCount(x, r, n, out); return true;
    case op::kGetCurrentSum: ok = CurrentSum(x, r, n, out); return true;
    case op::kNextSequence: ok = NextSequenceCall(x, r, n, out); return true;
    default: return false;
  }
}

bool ReadPathValue(const TExpression& x, TDBRecord& record, const TExprNode* path, TExprValue& out) {
  // Every entity along the path (a longer path reads one step at a time).
  for (const TExprNode* step = path; step && step->kind != NodeKind::AttributeRef; step = step->right.get()) {
    BeforeRead(ReadEntity(step));
  }
  return ReadPath(x, record, path, out);
}

}  // namespace varo
