// Display widths of attributes.
#include "model/field_display.h"

#include <gtest/gtest.h>

#include "model/model.h"
#include "values/sql_type.h"

namespace varo {
namespace {

// An attribute's display width comes from its code list only when the type is not a character
// type; otherwise displayLength is used.
TEST(FieldDisplayWidth, CodeListOfANonCharacterTypeUsesTheLongestCode) {
  CodeList list;
  list.items = {{"1", "One", ""}, {"100", "Hundred", ""}, {"10", "Ten", ""}};
  Attribute a;
  a.displayLength = 7;
  a.codeList = &list;
  a.typeCode = sqltype::kInteger;
  // The codes "1", "100" and "10" give a longest length of 3, which replaces displayLength 7 for
  // an INTEGER attribute.
  EXPECT_EQ(FieldDisplayWidth(a), 3);
  a.typeCode = sqltype::kVarChar;
  // The same code list on a VARCHAR attribute is ignored, so displayLength 7 is returned.
  EXPECT_EQ(FieldDisplayWidth(a), 7);
  a.codeList = nullptr;
  a.typeCode = sqltype::kInteger;
  EXPECT_EQ(FieldDisplayWidth(a), 7);
}

}  // namespace
}  // namespace varo
