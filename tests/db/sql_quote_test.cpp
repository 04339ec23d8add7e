// Quoting texts for SQL literals.
#include "db/sql_quote.h"

#include <gtest/gtest.h>

namespace varo {
namespace {

TEST(SqlQuote, DoublesSingleQuotes) {
  EXPECT_EQ(SqlQuote("O'Brien"), "O''Brien");
  EXPECT_EQ(SqlQuote("''"), "''''");
  EXPECT_EQ(SqlQuote(""), "");
  std::string sql = "WHERE a='";
  AppendSqlQuoted(sql, "it's");
  sql += "'";
  EXPECT_EQ(sql, "WHERE a='it''s'");
}

TEST(SqlQuote, BufferFormChainsAndNeverSplitsAPair) {
  char buffer[16];
  char* end = SqlQuote(buffer, sizeof buffer, "O'B");
  EXPECT_STREQ(buffer, "O''B");
  EXPECT_EQ(end, buffer + 4);
  end = SqlQuote(end, sizeof buffer - (end - buffer), "rien");
  EXPECT_STREQ(buffer, "O''Brien");

  // Capacity 4 leaves room for 3 characters: "ab" fits, the quote pair does not.
  char small[4];
  SqlQuote(small, sizeof small, "ab'c");
  EXPECT_STREQ(small, "ab");
  SqlQuote(small, sizeof small, "a'bc");
  EXPECT_STREQ(small, "a''");
}

}  // namespace
}  // namespace varo
