// The texts of a record list's cells, as the lists show them to the user: a code-list value of a
// non-character attribute as its item's code, a bit as Y or N, dates and times in the attribute's
// picture, a password as one asterisk per character, anything else as stored.
//
// The record list boxes join a row's texts with tabs into their row text; the output of records
// writes them cell by cell. Needs no window (library varo_list_cells, which the window-free data
// tools link as well).
#pragma once

#include <string>
#include <vector>

namespace varo {

class TDBRecord;
struct Attribute;
struct Entity;

// The text of attribute `index` of `record`; `a` is that attribute.
std::string ListCellText(TDBRecord& record, const Attribute& a, int index);

// The texts of a row: one for each attribute index of `attributes`, in that order.
std::vector<std::string> RowCellTexts(TDBRecord& record, const Entity& entity,
                                      const std::vector<int>& attributes);

}  // namespace varo
