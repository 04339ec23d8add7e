// Rows for the output writers from a record list (see output_rows.h).
#include "tools/output/output_rows.h"

#include "records/list_cells.h"
#include "model/model.h"
#include "records/record_list.h"

namespace varo {

OutputRows RecordListRows(TDBRecList& list, Entity& entity, const std::vector<OutputColumnRef>& columns) {
  OutputRows rows;
  for (const OutputColumnRef& c : columns) {
    const Attribute& a = entity.attributes[static_cast<size_t>(c.attribute)];
    rows.columns.push_back({c.header.empty() ? a.label : c.header, a.typeCode, c.noShow});
  }
  // Captures the list by reference, which is why the list must outlive the rows.
  rows.fetchAll = [&list] {
    // Keeps asking for the record at index RecordCount(), one past those counted. It stops when no
    // rows are pending or that record comes back null, then returns the count reached.
    while (list.RowsPending() && list.RecordAt(list.RecordCount())) {}
    return static_cast<long>(list.RecordCount());
  };
  std::vector<int> attributes;
  for (const OutputColumnRef& c : columns) attributes.push_back(c.attribute);
  // The attribute indexes are copied into the lambda because the local vector dies on return; the
  // list and entity are captured by reference.
  rows.row = [&list, &entity, attributes](long i) {
    TDBRecord* record = list.RecordAt(static_cast<int>(i));
    // A missing record gives one empty text per column, so the writer still sees a full row.
    return record ? RowCellTexts(*record, entity, attributes) : std::vector<std::string>(attributes.size());
  };
  return rows;
}

std::vector<OutputColumnRef> DefaultOutputColumns(const Entity& entity) {
  std::vector<OutputColumnRef> out;
  for (size_t i = 0; i < entity.attributes.size(); ++i) {
    const Attribute& a = entity.attributes[i];
    // Shadow attributes never become columns.
    if (a.shadow) continue;
    out.push_back({static_cast<int>(i), "", a.flags == "noshow"});
  }
  return out;
}

}  // namespace varo
