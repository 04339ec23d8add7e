// The view, lookup and find list boxes: what each list holds and how it is filled.
#include "forms/lists/typed_list_boxes.h"

#include <cctype>

#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/page_set.h"
#include "forms/dialogs/window_manager.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "values/sql_type.h"
#include "values/storage_text.h"
#include "win/win.h"

namespace varo {
namespace {

constexpr int kViewInitial = 32, kViewPage = 16;

// The column text of a view box: the relationship's, or for all records of an entity only the
// ORDER BY part of its order (or column) text, so that every column shows.
std::string ViewColumnSpec(const Relationship* relationship, const Entity& entity) {
  if (relationship) return relationship->listColumns;
  const std::string& order = EntityOrderText(entity);
  return std::string(OrderByPart(order.empty() ? EntityColumnText(entity) : order));
}

Entity& ViewEntity(const Relationship* relationship, Entity* entity) {
  return relationship && relationship->withEntity ? *relationship->withEntity : *entity;
}

// A plain decimal number as SQL reads it: sign, digits with at most one point, an exponent.
bool IsSqlNumber(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == text.size();
}

bool IsCharacterType(int type) { return type == sqltype::kChar || type == sqltype::kVarChar; }
bool IsDateTimeType(int type) {
  return type == sqltype::kDate || type == sqltype::kTime || type == sqltype::kTimestamp;
}

// True when the calling record holds a value for a foreign key through the relationship.
bool CallingValueGiven(const Relationship& relationship, TDBRecord* calling) {
  if (!calling) return false;
  for (const Attribute& a : calling->GetEntity()->attributes) {
    if (a.foreignRelationship == &relationship && !calling->CurrentOf(a).empty()) return true;
  }
  return false;
}

}  // namespace

bool CopiedByLookup(const Attribute& attribute) { return attribute.number73 == -1; }

// ---- View --------------------------------------------------------------------------------------

TViewRecListBox::TViewRecListBox(win::HWND listView, const Relationship* relationship, TDBRecord* parent,
                                 TDBRecList* list, Entity* entity, bool listLoaded)
    : TPartialRecListBox(listView, ViewEntity(relationship, entity),
                         ViewColumnSpec(relationship, ViewEntity(relationship, entity)), relationship, list,
                         kViewInitial, kViewPage),
      relationship_(relationship),
      parent_(parent),
      ownQuery_(listLoaded && list && !relationship) {
  Fill();
}

void TViewRecListBox::Reload() { Fill(); }

void TViewRecListBox::Fill() {
  // Reloading the list's own query empties the list itself (and closes a cursor still open).
  const int remembered = BeginFill(!ownQuery_);
  if (ownQuery_) {
    (void)list_->ReloadList();
  } else if (relationship_ && parent_) {
    (void)list_->LoadRelated(relationship_->name, *parent_);
  } else {
    const std::string columns = EntityOrderColumns(*entity_);
    (void)list_->LoadWhere(columns.empty() ? std::string() : "ORDER BY " + columns, "", nullptr);
  }
  FinishFill(remembered);
}

// The list view's parent, or on a tabbed form its page's form (whether the page hangs from the
// form or from its tab control).
bool TViewRecListBox::InsideEditForm() const {
  win::HWND up = win::GetParent(window_);
  for (int level = 0; level < 3 && up; ++level, up = win::GetParent(up)) {
    TBaseDlg* object = WindowManager().ObjectOf(up);
    if (object && object->GetKind() == DialogKind::kEdit) return true;
    if (TPageSet* pages = TPageSet::Of(up)) {
      TBaseDlg* form = WindowManager().ObjectOf(pages->Form());
      return form && form->GetKind() == DialogKind::kEdit;
    }
  }
  return false;
}

void TViewRecListBox::CountText(std::string& text) {
  if (!InsideEditForm()) {
    TPartialRecListBox::CountText(text);
    return;
  }
  text = "(" + std::to_string(Count()) + (IsComplete() ? ")" : "...)");
}

// ---- Lookup ------------------------------------------------------------------------------------

namespace {
int LookupInitial(const Relationship& r) { return LookupType(r) == 0 ? 16 : 32; }
int LookupPage(const Relationship& r) { return LookupType(r) == 0 ? 8 : 16; }
}  // namespace

TLookupRecListBox::TLookupRecListBox(win::HWND listView, const Relationship& relationship, TDBRecord* calling)
    : TPartialRecListBox(listView, *relationship.withEntity, relationship.listColumns, nullptr, nullptr,
                         LookupInitial(relationship), LookupPage(relationship)),
      relationship_(&relationship),
      calling_(calling) {
  Fill();
}

void TLookupRecListBox::Reload() { Fill(); }

void TLookupRecListBox::BuildFilter(std::string& text) {
  text.clear();
  if (calling_) {
    for (const Attribute& a : calling_->GetEntity()->attributes) {
      if (a.foreignRelationship != relationship_ || !a.primaryAttribute) continue;
      const std::string& value = calling_->CurrentOf(a);
      if (value.empty() || value == "1900-01-01" || value == "1901-01-01") continue;
      const Attribute& target = *a.primaryAttribute;
      std::string condition;
      if (IsCharacterType(target.typeCode)) {
        condition = target.name + " LIKE '" + DoubleQuotes(value) + "%'";
      } else if (IsDateTimeType(target.typeCode)) {
        condition = target.name + " = '" + DoubleQuotes(value) + "'";
      } else if (IsSqlNumber(value)) {
        condition = target.name + "=" + value;
      } else {
        continue;  // not a number: it could only be SQL of the user's making
      }
      if (!text.empty()) text += " AND ";
      text += condition;
    }
  }
  const std::string order = RelationshipOrderColumns(*relationship_);
  if (!order.empty()) text += (text.empty() ? "" : " ") + ("ORDER BY " + order);
}

void TLookupRecListBox::Fill() {
  const int remembered = BeginFill();
  std::string filter;
  BuildFilter(filter);
  std::string clause;
  if (filter.rfind("ORDER BY ", 0) == 0)
    clause = filter;
  else if (!filter.empty())
    clause = "WHERE " + filter;
  // With nothing typed yet, the relationship's own condition narrows the choice.
  const bool given = CallingValueGiven(*relationship_, calling_);
  const std::string condition = !given && calling_ ? relationship_->whereClause : std::string();
  (void)list_->LoadWhere(clause, condition, calling_);
  FinishFill(remembered);
}

// ---- Find --------------------------------------------------------------------------------------

TFindRecListBox::TFindRecListBox(win::HWND listView, TDBRecord* example, TDBRecList* list)
    : TPartialRecListBox(listView, *example->GetEntity(), EntityColumnText(*example->GetEntity()), nullptr, list,
                         kViewInitial, kViewPage),
      example_(example) {
  Fill();
}

void TFindRecListBox::Reload() { Fill(); }

void TFindRecListBox::Fill() {
  const int remembered = BeginFill();
  (void)list_->Find(EntityOrderColumns(*entity_), *example_);
  FinishFill(remembered);
}

}  // namespace varo
