// The texts of a record list's cells, as the lists show them to the user, in the words of the form:
// a code-list value as the text of the item it chooses (a radio button's or a drop-down's entry;
// an index for a non-character attribute, a code for a character one; a value that chooses no item,
// or one of an editable combo box, as stored), a bit as Y or N, dates and times in the attribute's
// picture, a password as one asterisk per character, a number in its number picture ("2": 4,850.00),
// anything else as stored.
//
// The record list boxes join a row's texts with tabs into their row text; the output of records
// writes them cell by cell. Needs no window: part of the engine, so that the window-free data tools
// use it as well.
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
std::vector<std::string> RowCellTexts(TDBRecord& record, const Entity& entity, const std::vector<int>& attributes);

}  // namespace varo
