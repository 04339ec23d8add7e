// Reading model files: magics, preamble, value encodings, counts and blocks, and malformed files.
#include <gtest/gtest.h>

#include <functional>

#include "expr/model_expressions.h"
#include "support/model_bytes.h"
#include "support/temp_dir.h"
#include "support/ui_capture.h"
#include "values/scratch_string.h"

namespace varo {
namespace {

using test::FatalText;
using test::ModelBytes;
using test::TempDir;
using test::UiCapture;

// The fatal text that every malformed-file case expects, compared whole.
constexpr const char* kFormat = "Invalid DMD file format!";

// Each test writes its bytes to a fresh temporary file and loads them into one shared model,
// capturing any fatal message box.
class ModelFileTest : public ::testing::Test {
 protected:
  // Loads the bytes; returns "" when loaded, "false" when LoadModel refused, else the fatal text.
  std::string Load(const std::string& bytes) {
    const std::string path = dir.Write("m.dmd", bytes);
    bool loaded = false;
    // A fatal report takes precedence over the return value, so a refusal shows as "false" only
    // when nothing fatal was shown.
    std::string fatal = FatalText(ui, [&] { loaded = LoadModel(model, path.c_str()); });
    if (!fatal.empty()) return fatal;
    return loaded ? "" : "false";
  }
  TempDir dir;
  UiCapture ui;
  DataModel model;
};

TEST_F(ModelFileTest, EachMagicReadsTheSameAndOthersAreRefused) {
  // The name read back is the same under each accepted magic, so the magic selects no different
  // decoding of the records checked here.
  for (const char* magic : {"KXDM1.", "KXDM2.", "QZDM3.", "VJDM1."}) {
    EXPECT_EQ(Load(ModelBytes::WithMagic(magic).S(10, "m").End().bytes), "") << magic;
    EXPECT_EQ(model.name, "m");
  }
  // An unknown magic or a short header is a plain refusal, not a fatal format error.
  EXPECT_EQ(Load(ModelBytes::WithMagic("KXDM9.").S(10, "m").End().bytes), "false");
  EXPECT_EQ(Load("KXDM1"), "false") << "a header shorter than 8 bytes";
  EXPECT_EQ(Load(""), "false");
  // A file that does not exist is refused directly, without the capture in Load.
  EXPECT_FALSE(LoadModel(model, dir.File("missing.dmd").c_str()));
  // Every load, accepted or refused, must hand back all its temporary strings.
  EXPECT_EQ(TempStringPool::InUse(), 0);
}

TEST_F(ModelFileTest, EncodingsAndLevels) {
  struct Case {
    const char* what;
    std::function<ModelBytes()> file;
    std::string expected;  // "" loads
    std::function<bool(const DataModel&)> check;
  };
  // Each case starts from a header with the default magic and appends tag and value records; End
  // closes the current level with tag 0.
  auto base = [] { return ModelBytes::WithMagic(); };
  // Strings have a signed length and are accepted up to 8191 bytes; 8192 is a format error, as is
  // a negative length.
  const Case cases[] = {
      {"preamble of several bytes",
       [] {
         ModelBytes m;
         // The 8-byte header is the magic padded with two NUL bytes; what follows is skipped up to
         // the first byte 1, so "junk\x02" is passed over.
         m.bytes = std::string("KXDM1.\0\0", 8) + "junk\x02\x01";
         return m.S(10, "x").End();
       },
       "", [](const DataModel& d) { return d.name == "x"; }},
      {"no byte 1 after the header",
       [] {
         ModelBytes m;
         // With no byte 1 after the header, the preamble scan runs off the end and the load is
         // fatal.
         m.bytes = std::string("KXDM1.\0\0", 8) + "\x02\x03";
         return m;
       },
       kFormat, nullptr},
      {"empty string reads as empty, consuming its length only", [&] { return base().S(10, "").S(11, "T").End(); }, "",
       [](const DataModel& d) { return d.name.empty() && d.title == "T"; }},
      {"bool byte 2 is false, 1 is true", [&] { return base().B(12, 2).B(14, 1).End(); }, "",
       [](const DataModel& d) { return !d.flag12 && d.useTransactions; }},
      {"header field twice keeps the second", [&] { return base().S(10, "first").S(10, "second").N(18, -5).End(); }, "",
       [](const DataModel& d) { return d.name == "second" && d.number18 == -5; }},
      {"discarded header fields consume their values", [&] { return base().S(19, "skip").B(98, 1).S(10, "n").End(); },
       "", [](const DataModel& d) { return d.name == "n"; }},
      {"unknown tag inside an attribute consumes no value",
       [&] {
         // Tag 21 announces one entity, block 4 holds it, tag 41 announces one attribute in block
         // 5; the unknown tag 250 takes no value, so the next record still sets the SQL type.
         return base()
             .N(21, 1)
             .Tag(4)
             .S(29, "E")
             .N(41, 1)
             .Tag(5)
             .S(43, "A")
             .Tag(250)
             .S(45, "INTEGER")
             .End()
             .End()
             .End();
       },
       "",
       [](const DataModel& d) {
         // The type name "INTEGER" resolves to type code 4.
         return d.entities.size() == 1 && d.entities[0].attributes[0].name == "A" &&
                d.entities[0].attributes[0].typeCode == 4;
       }},
      {"a code-list tag is unknown inside an entity",
       [&] { return base().N(21, 1).Tag(4).Tag(24).S(29, "E").End().End(); }, "",
       [](const DataModel& d) { return d.entities[0].name == "E"; }},
      {"counts and code lists with items",
       [&] {
         // Tag 20 announces two code lists but only one block follows; fewer blocks than announced
         // still load, while more blocks are fatal. Item blocks (tag 3) sit inside the code list
         // and option blocks (tag 7) after it, and tag 133 inside an option is read and dropped.
         return base()
             .N(20, 2)
             .Tag(2)
             .S(24, "L")
             .N(25, 2)
             .Tag(3)
             .S(26, "a")
             .S(27, "A")
             .End()
             .Tag(3)
             .S(26, "b")
             .S(28, "x")
             .End()
             .End()
             .N(22, 1)
             .Tag(7)
             .S(91, "FONT_SIZE")
             .S(92, "10")
             .S(133, "skip")
             .End()
             .End();
       },
       "",
       [](const DataModel& d) {
         return d.codeLists.size() == 1 && d.codeLists[0].items.size() == 2 && d.codeLists[0].items[1].text28 == "x" &&
                d.options.size() == 1 && d.options[0].value == "10";
       }},
      {"count 0 then a block", [&] { return base().N(21, 0).Tag(4).End().End(); }, kFormat, nullptr},
      {"block without a count", [&] { return base().Tag(7).End().End(); }, kFormat, nullptr},
      {"more blocks than announced", [&] { return base().N(22, 1).Tag(7).End().Tag(7).End().End(); }, kFormat, nullptr},
      {"attribute beyond the entity's count",
       [&] { return base().N(21, 1).Tag(4).N(41, 1).Tag(5).S(45, "BIT").End().Tag(5).S(45, "BIT").End().End().End(); },
       kFormat, nullptr},
      {"negative string length", [&] { return base().Tag(10).I16(-1).End(); }, kFormat, nullptr},
      {"string of 8191 bytes", [&] { return base().S(10, std::string(8191, 'n')).End(); }, "",
       [](const DataModel& d) { return d.name.size() == 8191; }},
      {"string of 8192 bytes", [&] { return base().S(10, std::string(8192, 'n')).End(); }, kFormat, nullptr},
      {"file ends before the final tag 0", [&] { return base().S(10, "x"); }, kFormat, nullptr},
      {"file ends inside a string",
       [&] {
         // Length 10 is announced but only three bytes follow.
         ModelBytes m = base().Tag(10).I16(10);
         m.bytes += "abc";
         return m;
       },
       kFormat, nullptr},
      {"file ends inside a number",
       [&] {
         // A single byte after tag 18 is not a complete number.
         ModelBytes m = base().Tag(18);
         m.bytes += '\x01';
         return m;
       },
       kFormat, nullptr},
  };
  for (const Case& c : cases) {
    // Messages captured by the previous case must not leak into this one.
    ui.boxes.clear();
    EXPECT_EQ(Load(c.file().bytes), c.expected) << c.what;
    // The check runs only for cases meant to load, since a failed load leaves the model partly
    // filled.
    if (c.check && c.expected.empty()) { EXPECT_TRUE(c.check(model)) << c.what; }
    EXPECT_EQ(TempStringPool::InUse(), 0) << c.what;
  }
}

}  // namespace
}  // namespace varo
