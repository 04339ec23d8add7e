// The warnings of the model check: numeric radio groups and drop-down lists whose codes are not
// their items' positions, and typed character fields shorter than their columns.
#include "modeltool/model_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "modeltool/model_commands.h"
#include "support/model_yaml.h"
#include "support/ui_capture.h"

namespace varo {
namespace {

using test::TempDir;

// Builds a model with one code list L from the given YAML items and an entity E. E has an INTEGER
// key K and the attribute under test, pasted in as YAML flow text.
std::string ModelWith(const std::string& codes, const std::string& attribute) {
  return "name: m\ncodeLists:\n  - name: L\n    items: " + codes +
         "\nentities:\n  - name: E\n    attributes:\n      - {name: K, sqlType: INTEGER, key: true}\n      - " +
         attribute + "\n";
}

// Each case loads its own model and expects either exactly the given warning text or no warning.
TEST(ModelCheck, WarnsWhereTheFormWouldMisreadOrCutAValue) {
  struct Case {
    const char* codes;
    const char* attribute;
    const char* warning;  // "" when none
  };
  // The codes 0, 1, 2 match the item positions. fromOne is shifted by one, and letters is not
  // numeric at all.
  const char* positional = "[{code: '0', text: A}, {code: '1', text: B}, {code: '2', text: C}]";
  const char* fromOne = "[{code: '1', text: A}, {code: '2', text: B}, {code: '3', text: C}]";
  const char* letters = "[{code: X, text: A}, {code: Y, text: B}]";
  // The warning's range is 0 to the item count minus one: three items give "0 to 2". A display
  // length above the column, a calculated or hidden field, or a NUMERIC column gives no length
  // warning.
  const Case cases[] = {
      {positional, "{name: P, sqlType: SMALLINT, codelistname: L}", ""},
      {fromOne, "{name: P, sqlType: SMALLINT, codelistname: L}",
       "E.P: a numeric radio group stores the position of the chosen item (0 to 2), but code list 'L' has "
       "the codes 1, 2, 3"},
      {fromOne, "{name: P, sqlType: INTEGER, codelistname: L, flags: '@M'}",
       "E.P: a numeric drop-down list stores the position of the chosen item (0 to 2), but code list 'L' "
       "has the codes 1, 2, 3"},
      {fromOne, "{name: P, sqlType: INTEGER, codelistname: L, flags: '@ME'}", ""},  // typed: the text itself
      {letters, "{name: P, sqlType: CHAR(1), codelistname: L, flags: '@G'}", ""},   // stores the code
      {letters, "{name: P, sqlType: CHAR(1), codelistname: L}", ""},
      {letters, "{name: N, sqlType: VARCHAR(60), displayLength: 40}",
       "E.N: display length 40 is shorter than the column VARCHAR(60): typing stops at 40 characters"},
      {letters, "{name: N, sqlType: VARCHAR(60), displayLength: 60}", ""},
      {letters, "{name: N, sqlType: CHAR(8), displayLength: 10}", ""},
      {letters, "{name: N, sqlType: VARCHAR(60), displayLength: 40, calculated: true, defaultValue: \"'x'\"}", ""},
      {letters, "{name: N, sqlType: VARCHAR(60), displayLength: 40, hidden: true}", ""},
      {letters, "{name: N, sqlType: \"NUMERIC(12,2)\", displayLength: 8}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    test::UiCapture ui;
    TempDir dir;
    DataModel model;
    ASSERT_TRUE(test::LoadYamlModel(dir, ModelWith(c.codes, c.attribute), model));
    const std::vector<std::string> warnings = ModelWarnings(model);
    // The check tests for a non-empty expected text.
    if (*c.warning) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0], c.warning);
    } else {
      // front() is evaluated only when the expectation fails, that is, only when the list has an
      // entry.
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
  }
}

// Two items with codes 1 and 2 give the range "0 to 1". The warning goes to err, prefixed with the
// file path and "warning:", while out still reports the model as valid and the exit code stays 0.
TEST(ModelCheck, CheckCommandPrintsTheWarningsAndStillSucceeds) {
  test::UiCapture ui;
  TempDir dir;
  const std::string path = test::BuildModelFile(
      dir, ModelWith("[{code: '1', text: A}, {code: '2', text: B}]", "{name: P, sqlType: SMALLINT, codelistname: L}"));
  ASSERT_FALSE(path.empty());
  std::ostringstream out, err;
  EXPECT_EQ(ModelCheckCommand({path}, out, err), 0);
  EXPECT_NE(out.str().find("is valid"), std::string::npos);
  EXPECT_EQ(err.str(), path +
                           ": warning: E.P: a numeric radio group stores the position of the chosen item "
                           "(0 to 1), but code list 'L' has the codes 1, 2\n");
}

TEST(ModelCheck, TheExampleGivesNoWarnings) {
  test::UiCapture ui;
  TempDir dir;
  std::ostringstream yaml;
  yaml << std::ifstream(VARO_SOURCE_DIR "/examples/orders/model.yaml").rdbuf();
  DataModel model;
  ASSERT_TRUE(test::LoadYamlModel(dir, yaml.str(), model));
  // Each warning from the example model fails the test with its own text.
  for (const std::string& w : ModelWarnings(model)) ADD_FAILURE() << w;
}

}  // namespace
}  // namespace varo
