// Quoting texts for SQL literals, for the few statements whose text carries a value (the sequence
// table's name column, database commands); everything else binds its values as parameters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varo {

// The text with every single quote written twice, for use between single quotes in SQL text.
std::string SqlQuote(std::string_view text);
// Appends the quoted form of `text` to `out` (chained assembly of a statement).
void AppendSqlQuoted(std::string& out, std::string_view text);
// Buffer form: writes the quoted text at `destination` (capacity bytes including the terminator),
// terminates it and returns the position of the terminator so that calls can be chained. A text
// that does not fit is cut, never in the middle of a doubled quote (a lone quote would end the SQL
// literal early).
char* SqlQuote(char* destination, size_t capacity, std::string_view text);

}  // namespace varo
