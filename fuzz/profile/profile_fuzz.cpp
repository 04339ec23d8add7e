// Fuzzes the profile file reader and editor with arbitrary file text.
//
// Input: the file text, then optionally a NUL byte and "section\x01key\x01value" for one write.
// Checks: every listed key can be read; writing a key then reading it back gives the written value
// (as the reader trims and unquotes it); serialising is stable; a LF-only file that ends with a line
// end is reproduced byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sys/profile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string AsRead(std::string_view v) {
  while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using varo::sys::ProfileDocument;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  std::string_view content = input.substr(0, nul);

  ProfileDocument doc = ProfileDocument::Parse(content);
  for (const std::string& section : doc.SectionNames())
    for (const std::string& key : doc.KeyNames(section)) Check(doc.Get(section, key).has_value());

  const std::string once = doc.Serialize();
  Check(ProfileDocument::Parse(once).Serialize() == once);
  if (content.find('\r') == std::string_view::npos && !content.empty() && content.back() == '\n' &&
      content.substr(0, 3) != "\xEF\xBB\xBF")
    Check(once == content);

  if (nul == std::string_view::npos) return 0;
  std::string_view edit = input.substr(nul + 1);
  size_t a = edit.find('\x01');
  size_t b = a == std::string_view::npos ? a : edit.find('\x01', a + 1);
  if (b == std::string_view::npos) return 0;
  std::string_view section = edit.substr(0, a);
  std::string_view key = edit.substr(a + 1, b - a - 1);
  std::string_view value = edit.substr(b + 1);
  if (doc.Set(section, key, value)) {
    ProfileDocument again = ProfileDocument::Parse(doc.Serialize());
    auto read = again.Get(section, key);
    Check(read.has_value() && *read == AsRead(value));
  }
  doc.DeleteKey(section, key);
  Check(!ProfileDocument::Parse(doc.Serialize()).Get(section, key).has_value());
  doc.DeleteSection(section);
  return 0;
}
