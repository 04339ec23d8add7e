// The warnings of the model check.
//
// * A numeric attribute shown as a radio group or a drop-down list stores the 0-based position of
//   the chosen item, not its code: codes other than 0, 1, ... n-1 in order would be shown and
//   stored under another meaning.
// * A character field the user types into takes at most its display length: a display length
//   shorter than the column cuts every longer value.
#include "modeltool/model_check.h"

#include "forms/templates/attribute_layout.h"
#include "values/sql_type.h"

namespace varo {
namespace {

bool IsCharacter(const Attribute& a) { return a.typeCode == sqltype::kChar || a.typeCode == sqltype::kVarChar; }

std::string Where(const Entity& e, const Attribute& a) { return e.name + "." + a.name + ": "; }

void CheckIndexCodes(const Entity& e, const Attribute& a, std::vector<std::string>& out) {
  if (!a.codeList || IsCharacter(a)) return;
  const AttributeKind kind = KindOf(a);
  const bool dropList = kind == AttributeKind::ComboBox && !ParsePictureFlags(a.flags).editable;
  if (kind != AttributeKind::RadioGroup && !dropList) return;
  const auto& items = a.codeList->items;
  bool positional = true;
  std::string codes;
  for (size_t k = 0; k < items.size(); ++k) {
    if (items[k].code != std::to_string(k)) positional = false;
    codes += (k ? ", " : "") + items[k].code;
  }
  if (positional || items.empty()) return;
  out.push_back(Where(e, a) + "a numeric " + (dropList ? "drop-down list" : "radio group") +
                " stores the position of the chosen item (0 to " + std::to_string(items.size() - 1) +
                "), but code list '" + a.codeList->name + "' has the codes " + codes);
}

void CheckDisplayLength(const Entity& e, const Attribute& a, std::vector<std::string>& out) {
  if (!IsCharacter(a) || a.hidden || a.shadow || a.calculated) return;
  const AttributeKind kind = KindOf(a);
  const bool typed =
      kind == AttributeKind::Edit || (kind == AttributeKind::ComboBox && ParsePictureFlags(a.flags).editable);
  if (!typed || a.displayLength <= 0 || a.typeLength <= 0 || a.displayLength >= a.typeLength) return;
  out.push_back(Where(e, a) + "display length " + std::to_string(a.displayLength) + " is shorter than the column " +
                a.sqlType + ": typing stops at " + std::to_string(a.displayLength) + " characters");
}

}  // namespace

std::vector<std::string> ModelWarnings(const DataModel& model) {
  std::vector<std::string> out;
  for (const Entity& e : model.entities) {
    for (const Attribute& a : e.attributes) {
      CheckIndexCodes(e, a, out);
      CheckDisplayLength(e, a, out);
    }
  }
  return out;
}

}  // namespace varo
