// The texts of a record list's cells (see list_cells.h).
#include "forms/lists/list_cells.h"

#include <cstdlib>

#include "model/model.h"
#include "records/record.h"
#include "sys/text_compare.h"
#include "values/picture.h"
#include "values/sql_type.h"

namespace varo {

std::string ListCellText(TDBRecord& record, const Attribute& a, int index) {
  const std::string value = record.Value(FieldRef(index));
  // A code list on a character column stores the code itself and falls through to be shown like
  // any other value.
  if (a.codeList && a.typeCode != sqltype::kChar && a.typeCode != sqltype::kVarChar) {
    // The stored value is the item's index.
    char* end = nullptr;
    const long item = std::strtol(value.c_str(), &end, 10);
    // The whole value must be a number inside the list: "2" with three items shows items[2].code,
    // while "7", "2x" or "" are shown as stored.
    if (!value.empty() && end && *end == '\0' && item >= 0 &&
        item < static_cast<long>(a.codeList->items.size())) {
      return a.codeList->items[static_cast<size_t>(item)].code;
    }
    return value;
  }
  switch (a.typeCode) {
    case sqltype::kBit:
      // An empty bit stays empty rather than showing N.
      if (value.empty()) return {};
      // Any non-zero number shows Y, so "1" and "1.0" both show Y.
      return std::strtod(value.c_str(), nullptr) != 0 ? "Y" : "N";
    case sqltype::kDate: return SqlDateToDisplay(value, a.flags);
    case sqltype::kTime: return SqlTimeToDisplay(value, a.flags);
    case sqltype::kTimestamp: return SqlTimestampToDisplay(value, a.flags);
    default: break;
  }
  // The password test comes after the type cases, so a password-flagged date or bit is not masked.
  // The flags must equal "@PASSWORD" whole, in any case.
  if (sys::EqualsNoCase(a.flags, "@PASSWORD")) return std::string(value.size(), '*');
  return value;
}

std::vector<std::string> RowCellTexts(TDBRecord& record, const Entity& entity,
                                      const std::vector<int>& attributes) {
  std::vector<std::string> texts;
  texts.reserve(attributes.size());
  for (int index : attributes) {
    // The indexes are not checked: each one must be valid in entity.attributes.
    texts.push_back(ListCellText(record, entity.attributes[static_cast<size_t>(index)], index));
  }
  return texts;
}

}  // namespace varo
