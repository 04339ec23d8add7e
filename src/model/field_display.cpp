// Display widths of attributes.
#include "model/field_display.h"

#include <algorithm>

#include "model/model.h"
#include "values/sql_type.h"

namespace varo {

int FieldDisplayWidth(const Attribute& attribute) {
  // A coded CHAR or VARCHAR attribute keeps its display length; for any other coded type the
  // longest code wins, e.g. codes "1", "12", "123" give 3, and an empty list gives 0.
  if (attribute.codeList && attribute.typeCode != sqltype::kChar && attribute.typeCode != sqltype::kVarChar) {
    int widest = 0;
    for (const CodeItem& item : attribute.codeList->items) {
      widest = std::max(widest, static_cast<int>(item.code.size()));
    }
    return widest;
  }
  return attribute.displayLength;
}

}  // namespace varo
