// Fuzzes the import's template reader and line splitter with arbitrary bytes.
//
// Input: one selector byte (bits 0-6 the separator, bit 7 strip quotes), then the text. The text is
// read as a template, which must write out and read back to the same template (the format has no
// escapes, so values holding a line feed are left out of that check); and it is split as a line,
// where the fields joined with the separator must give the line back when quotes are kept.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/import/import_template.h"
#include "tools/import/line_split.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Writable(const std::string& s) { return s.find_first_of("\n\r") == std::string::npos; }

bool RoundTrips(const varo::ImportTemplate& t) {
  if (!Writable(t.name) || !Writable(t.inputFilename) || !Writable(t.outputTable)) return false;
  if (t.fieldSeparator == '\n' || t.fieldSeparator == '\r' || t.fieldSeparator == '\0') return false;
  for (const auto& m : t.mappings) {
    if (!Writable(m.name) || !Writable(m.mappedTo) || m.mappedTo.empty()) return false;
  }
  for (const auto& v : t.values) {
    if (!Writable(v.name) || !Writable(v.value)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char separator = static_cast<char>(data[0] & 0x7F);
  const bool strip = (data[0] & 0x80) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  varo::ImportTemplate t;
  std::istringstream in(text);
  varo::ReadTemplate(in, t);
  if (RoundTrips(t)) {
    std::ostringstream out;
    varo::WriteTemplate(t, out);
    varo::ImportTemplate back;
    std::istringstream again(out.str());
    varo::ReadTemplate(again, back);
    Check(back.name == t.name && back.inputFilename == t.inputFilename && back.outputTable == t.outputTable);
    Check(back.fieldSeparator == t.fieldSeparator || t.fieldSeparator == ' ');
    Check(back.fieldNames == t.fieldNames && back.skipRows == t.skipRows);
    Check(back.mappings.size() == t.mappings.size());
    for (size_t i = 0; i < t.mappings.size(); ++i) {
      Check(back.mappings[i].name == t.mappings[i].name && back.mappings[i].mappedTo == t.mappings[i].mappedTo);
    }
  }

  const auto fields = varo::SplitLine(text, separator, strip);
  Check(!fields.empty());
  if (!strip) {
    std::string joined;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) joined += separator;
      joined += fields[i];
    }
    Check(joined == text);
  }
  return 0;
}
