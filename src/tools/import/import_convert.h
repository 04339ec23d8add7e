// The conversion of an input file's text for the attribute it feeds.
#pragma once

#include <string>
#include <string_view>

namespace varo {

struct Attribute;

// Converts `text` for the attribute by its SQL type into `out`:
//  - DATE, TIME, TIMESTAMP: read with the attribute's picture (its `flags`) and written as the
//    storage text; a text in the storage form itself is taken too. The empty text stays empty.
//    A text that is neither fails (false, with the reason in `problem`): it would otherwise be
//    stored as some other date.
//  - CHAR, VARCHAR: cut to the display length when longer (counted in characters, so that a
//    UTF-8 character is never cut in two).
//  - every other type: a leading '(' becomes '-' and every '$', ',', '%', '(' and ')' goes, so
//    "(1,234.50)" gives "-1234.50" and "$15%" gives "15". For a number type what is left must be a
//    number (or empty): a text such as "abc" or "12 kg" fails instead of being stored as 0 or 12.
// Whether an SQL type code is one of the number types, and whether a text is a decimal number (an
// optional sign, digits with at most one point, an optional exponent; no blanks).
bool IsNumericSqlType(int typeCode);
bool IsNumberText(std::string_view text);

[[nodiscard]] bool ConvertImportText(const Attribute& attribute, std::string_view text, std::string& out,
                                     std::string& problem);

}  // namespace varo
