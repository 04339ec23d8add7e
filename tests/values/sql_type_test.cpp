// Type texts of the model.
#include "values/sql_type.h"

#include <gtest/gtest.h>

namespace varo {
namespace {

// Runs ParseSqlType over a table of type texts. Each accepted text must yield the listed SqlType
// triple, and each refused one must yield no value. The rows show that type names match in any
// case and that a space after the comma of a precision is allowed. They also show that CHAR and
// VARCHAR need a length and that DOUBLE alone, a trailing space, an empty text or an unknown name
// is refused.
TEST(ParseSqlType, Table) {
  struct Row {
    const char* text;
    bool ok;
    SqlType type;
  };
  const Row rows[] = {
      {"BIT", true, {-7, 1, 0}},
      {"char(5)", true, {1, 5, 0}},
      {"DATE", true, {9, 10, 0}},
      {"DECIMAL(8,3)", true, {3, 8, 3}},
      {"double precision", true, {8, 15, 0}},
      {"FLOAT", true, {6, 15, 0}},
      {"INTEGER", true, {4, 10, 0}},
      {"NUMERIC(10,2)", true, {2, 10, 2}},
      {"NUMERIC(10, 2)", true, {2, 10, 2}},
      {"numeric(7)", true, {2, 7, 0}},
      {"REAL", true, {7, 7, 0}},
      {"SmallInt", true, {5, 5, 0}},
      {"TIME", true, {10, 8, 0}},
      {"TIMESTAMP", true, {11, 19, 0}},
      {"TINYINT", true, {-6, 3, 0}},
      {"varchar(40)", true, {12, 40, 0}},
      {"CHAR", false, {}},
      {"DOUBLE", false, {}},
      {"INTEGER ", false, {}},
      {"VARCHAR", false, {}},
      {"", false, {}},
      {"TEXT", false, {}},
  };
  for (const Row& row : rows) {
    auto parsed = ParseSqlType(row.text);
    // ASSERT stops at the first row whose acceptance differs, so the dereference below never runs
    // on an empty result.
    ASSERT_EQ(parsed.has_value(), row.ok) << row.text;
    if (row.ok) { EXPECT_EQ(*parsed, row.type) << row.text; }
  }
}

}  // namespace
}  // namespace varo
