// Rows for the output writers from a record list: each column's display value, as the record list
// boxes show it (records/list_cells.h), taken value by value so that a tab inside a value stays
// in it.
#pragma once

#include <vector>

#include "tools/output/output_writer.h"

namespace varo {

class TDBRecList;
struct Entity;

struct OutputColumnRef {
  int attribute = 0;
  std::string header;
  bool noShow = false;
};

// Rows over `list` (which must outlive the result). `fetchAll` reads the list to its end.
OutputRows RecordListRows(TDBRecList& list, Entity& entity, const std::vector<OutputColumnRef>& columns);

// The columns of a list without a column text: every attribute that is not a shadow, in model
// order, hidden when its picture is exactly "noshow".
std::vector<OutputColumnRef> DefaultOutputColumns(const Entity& entity);

}  // namespace varo
