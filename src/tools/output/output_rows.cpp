// Rows for the output writers from a record list (see output_rows.h).
#include "tools/output/output_rows.h"

#include <cstdlib>

#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "sys/text_compare.h"
#include "values/picture.h"
#include "values/sql_type.h"

namespace varo {

std::string OutputCellText(TDBRecord& record, const Attribute& a, int index) {
  const std::string value = record.Value(FieldRef(index));
  if (a.codeList && a.typeCode != sqltype::kChar && a.typeCode != sqltype::kVarChar) {
    char* end = nullptr;
    const long item = std::strtol(value.c_str(), &end, 10);
    if (!value.empty() && end && *end == '\0' && item >= 0 &&
        item < static_cast<long>(a.codeList->items.size())) {
      return a.codeList->items[static_cast<size_t>(item)].code;
    }
    return value;
  }
  switch (a.typeCode) {
    case sqltype::kBit:
      if (value.empty()) return {};
      return std::strtod(value.c_str(), nullptr) != 0 ? "Y" : "N";
    case sqltype::kDate: return SqlDateToDisplay(value, a.flags);
    case sqltype::kTime: return SqlTimeToDisplay(value, a.flags);
    case sqltype::kTimestamp: return SqlTimestampToDisplay(value, a.flags);
    default: break;
  }
  if (sys::EqualsNoCase(a.flags, "@PASSWORD")) return std::string(value.size(), '*');
  return value;
}

OutputRows RecordListRows(TDBRecList& list, Entity& entity, const std::vector<OutputColumnRef>& columns) {
  OutputRows rows;
  for (const OutputColumnRef& c : columns) {
    const Attribute& a = entity.attributes[static_cast<size_t>(c.attribute)];
    rows.columns.push_back({c.header.empty() ? a.label : c.header, a.typeCode, c.noShow});
  }
  rows.fetchAll = [&list] {
    while (list.RowsPending() && list.RecordAt(list.RecordCount())) {
    }
    return static_cast<long>(list.RecordCount());
  };
  rows.row = [&list, &entity, columns](long i) {
    std::vector<std::string> values;
    TDBRecord* record = list.RecordAt(static_cast<int>(i));
    for (const OutputColumnRef& c : columns) {
      values.push_back(record ? OutputCellText(*record, entity.attributes[static_cast<size_t>(c.attribute)],
                                               c.attribute)
                              : std::string());
    }
    return values;
  };
  return rows;
}

std::vector<OutputColumnRef> DefaultOutputColumns(const Entity& entity) {
  std::vector<OutputColumnRef> out;
  for (size_t i = 0; i < entity.attributes.size(); ++i) {
    const Attribute& a = entity.attributes[i];
    if (a.shadow) continue;
    out.push_back({static_cast<int>(i), "", a.flags == "noshow"});
  }
  return out;
}

}  // namespace varo
