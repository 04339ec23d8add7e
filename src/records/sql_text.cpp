// Attribute lists, separators and binding for the record engine's statements.
#include "records/sql_text.h"

#include "db/statement.h"
#include "model/model.h"

namespace varo {

AttributeList KeyAttributes(const Entity& e) {
  AttributeList list;
  for (const Attribute& a : e.attributes) {
    // Only attributes whose realAttribute is -1 count. A key attribute with any other
    // realAttribute is left out.
    if (a.key && a.realAttribute == -1) list.push_back(&a);
  }
  return list;
}

AttributeList StoredAttributes(const Entity& e) {
  AttributeList list;
  for (const Attribute& a : e.attributes) {
    if (!a.shadow) list.push_back(&a);
  }
  return list;
}

AttributeList CalculatedAttributes(const Entity& e) {
  AttributeList list;
  for (const Attribute& a : e.attributes) {
    if (a.calculated && !a.shadow) list.push_back(&a);
  }
  return list;
}

// The suffix follows every name and the separator goes only between names. Names A and B with "
// AND " and "=?" give "A=? AND B=?", and an empty list gives the empty string.
std::string JoinNames(const AttributeList& list, std::string_view separator, std::string_view suffix) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out.append(separator);
    out.append(list[i]->name);
    out.append(suffix);
  }
  return out;
}

std::string ForUpdateClause(bool forUpdate, const AttributeList& names) {
  // The names are joined by "," with no suffix. When forUpdate is false, nothing is added to the
  // statement.
  return forUpdate ? " FOR UPDATE OF " + JoinNames(names, ",") : std::string();
}

std::string ForUpdateClause(bool forUpdate, std::string_view name) {
  return forUpdate ? " FOR UPDATE OF " + std::string(name) : std::string();
}

int32_t BindAttribute(TSqlStatement& statement, int index, const Attribute& a, std::string_view value) {
  // A negative typeLength is bound as length 0, since the driver takes an unsigned length. Type
  // code and scale pass through unchanged.
  return statement.BindParameter(index, a.typeCode, static_cast<uint32_t>(a.typeLength < 0 ? 0 : a.typeLength),
                                 a.typeScale, value);
}

std::string ColumnText(TSqlStatement& statement, int column) {
  std::string text;
  // A column the driver fails to read gives the empty text; the failure stays in the statement's
  // diagnostics.
  (void)statement.ReadText(column, text);
  return text;
}

}  // namespace varo
