// Rows for the output writers from a record list: each column's display value, as the record list
// boxes show it (code-list codes, Y/N for bits, dates and times in the attribute's picture,
// asterisks for password fields), taken value by value so that a tab inside a value stays in it.
#pragma once

#include <vector>

#include "tools/output/output_writer.h"

namespace varo {

class TDBRecList;
class TDBRecord;
struct Entity;
struct Attribute;

struct OutputColumnRef {
  int attribute = 0;
  std::string header;
  bool noShow = false;
};

// The display text of attribute `index` of `record`.
std::string OutputCellText(TDBRecord& record, const Attribute& a, int index);

// Rows over `list` (which must outlive the result). `fetchAll` reads the list to its end; when
// `pump` is given it runs between records.
OutputRows RecordListRows(TDBRecList& list, Entity& entity, const std::vector<OutputColumnRef>& columns);

// The columns of a list without a column text: every attribute that is not a shadow, in model
// order, hidden when its picture is exactly "noshow".
std::vector<OutputColumnRef> DefaultOutputColumns(const Entity& entity);

}  // namespace varo
