// The YAML model source: round trips through the model file, and errors that name their line.
#include "model/model_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "expr/model_expressions.h"
#include "model/model_writer.h"
#include "support/model_yaml.h"
#include "support/ui_capture.h"

namespace varo {
namespace {

using test::TempDir;

// Reads the whole file as text through its stream buffer.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ModelSource, ExampleRoundTripsThroughTheModelFile) {
  test::UiCapture ui;
  TempDir dir;
  const std::string yaml = ReadFile(VARO_SOURCE_DIR "/examples/orders/model.yaml");
  // An empty path means the YAML could not be built into a model file.
  const std::string path = test::BuildModelFile(dir, yaml);
  ASSERT_FALSE(path.empty());
  DataModel loaded;
  ASSERT_TRUE(LoadModel(loaded, path.c_str()));
  EXPECT_EQ(loaded.entities.size(), 4u);

  // dump -> build -> the same bytes, and dump of that is the same text.
  const std::string dumped = DumpModelSource(loaded, "KXDM1.", false);
  DataModel reparsed;
  std::string magic, error;
  // Parsing reports the magic named in the source, used below to serialize both models alike.
  ASSERT_TRUE(ParseModelSource(dumped, reparsed, magic, error)) << error;
  std::string bytesA, bytesB;
  ASSERT_TRUE(SerializeModel(loaded, magic, bytesA, error));
  ASSERT_TRUE(SerializeModel(reparsed, magic, bytesB, error));
  // Identical bytes show the dump keeps every field the file holds.
  EXPECT_EQ(bytesA, bytesB);
  // The bytes built from the example are what SerializeModel produces again from the loaded model.
  EXPECT_EQ(ReadFile(path), bytesA);
  EXPECT_EQ(DumpModelSource(reparsed, magic, false), dumped);

  // A resolved dump reads back too: the derived fields are ignored.
  DataModel fromResolved;
  // A resolved dump carries derived fields and names the magic QZDM3., which parsing returns.
  ASSERT_TRUE(ParseModelSource(DumpModelSource(loaded, "QZDM3.", true), fromResolved, magic, error)) << error;
  EXPECT_EQ(magic, "QZDM3.");
  // Serialized under KXDM1., the reparsed resolved dump matches the first bytes, so its derived
  // fields add nothing.
  ASSERT_TRUE(SerializeModel(fromResolved, "KXDM1.", bytesB, error));
  EXPECT_EQ(bytesA, bytesB);
}

TEST(ModelSource, DumpWritesOnlyFieldsThatDifferFromTheirDefaults) {
  DataModel m;
  m.name = "n";
  m.entities.resize(1);
  m.entities[0].name = "E";
  m.entities[0].attributes.resize(1);
  m.entities[0].attributes[0].name = "A";
  m.entities[0].attributes[0].sqlType = "BIT";
  // Only the name and the attribute's SQL type differ from their defaults, so nothing else
  // appears.
  EXPECT_EQ(DumpModelSource(m, "KXDM1.", false),
            "name: n\nentities:\n  - name: E\n    attributes:\n      - name: A\n        sqlType: BIT\n");
}

TEST(ModelSource, ErrorsNameTheLine) {
  struct Case {
    const char* yaml;
    const char* error;
  };
  const Case cases[] = {
      {"name: x\nnmae: y\n", "line 2: unknown key 'nmae' in the model"},
      {"entities:\n  - name: E\n    attributes:\n      - {name: A, lable: x}\n",
       "line 4: unknown key 'lable' in attribute"},
      {"entities:\n  - name: E\n    number36: 40000\n", "line 3: 'number36' = 40000 is outside -32768..32767"},
      {"entities:\n  - name: E\n    number36: 1.5\n", "line 3: 'number36' must be a whole number"},
      {"useTransactions: maybe\n", "line 1: 'useTransactions' must be true or false"},
      {"title: [a, b]\n", "line 1: 'title' must be a text"},
      {"magic: ABCDE.\n", "line 1: magic must be one of KXDM1., KXDM2., QZDM3., VJDM1."},
      {"entities: 3\n", "line 1: 'entities' must be a list"},
      {"name: [unclosed\n", "line 2: "},
  };
  for (const Case& c : cases) {
    DataModel m;
    std::string magic, error;
    EXPECT_FALSE(ParseModelSource(c.yaml, m, magic, error)) << c.yaml;
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.yaml << " gave " << error;
  }
}

TEST(ModelWriter, RefusesValuesTheFileCannotHold) {
  DataModel m;
  std::string bytes, error;
  // 70000 is outside the 16-bit range a number is written in, so the field is named in the error.
  m.number18 = 70000;
  EXPECT_FALSE(SerializeModel(m, "KXDM1.", bytes, error));
  EXPECT_NE(error.find("number18"), std::string::npos);
  m.number18 = 0;
  // 8192 bytes is one past the longest string the reader accepts.
  m.title = std::string(8192, 't');
  EXPECT_FALSE(SerializeModel(m, "KXDM1.", bytes, error));
  m.title.clear();
  EXPECT_FALSE(SerializeModel(m, "KXDM7.", bytes, error));
  EXPECT_TRUE(SerializeModel(m, "VJDM1.", bytes, error));
  // An empty model is the 8-byte header (magic plus two NULs), the byte 1 that ends the preamble,
  // and the closing tag 0.
  EXPECT_EQ(bytes, std::string("VJDM1.\0\0\x01\0", 10));
}

}  // namespace
}  // namespace varo
