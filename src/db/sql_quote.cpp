// Quoting of texts for SQL literals.
#include "db/sql_quote.h"

namespace varo {

std::string SqlQuote(std::string_view text) {
  std::string out;
  AppendSqlQuoted(out, text);
  return out;
}

void AppendSqlQuoted(std::string& out, std::string_view text) {
  // The four extra bytes cover up to four doubled quotes before the string has to grow again.
  out.reserve(out.size() + text.size() + 4);
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
}

char* SqlQuote(char* destination, size_t capacity, std::string_view text) {
  if (capacity == 0) return destination;
  char* p = destination;
  char* const last = destination + capacity - 1;  // room for the terminator
  for (char c : text) {
    const size_t need = c == '\'' ? 2 : 1;
    // A doubled quote is written whole or not at all. With capacity 4 and text "ab'", "ab" is
    // written, one byte is left before the terminator, and the quote, which needs two, ends the
    // copy.
    if (static_cast<size_t>(last - p) < need) break;
    *p++ = c;
    if (c == '\'') *p++ = '\'';
  }
  *p = '\0';
  return p;
}

}  // namespace varo
