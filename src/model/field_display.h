// Display widths of attributes.
#pragma once

namespace varo {

struct Attribute;

// Width in characters of an attribute's value: for a code-list attribute of a non-character type the
// length of the longest code of its list, otherwise its display length.
int FieldDisplayWidth(const Attribute& attribute);

}  // namespace varo
