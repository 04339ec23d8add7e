// Line reading and splitting of delimited input files.
#include "tools/import/line_split.h"

#include <sys/stat.h>

#include <cstdlib>

namespace varo {

// Reuses the strings already in `out`, so splitting every line of an import does not reallocate
// them. `count` counts the fields filled so far, and the final resize drops any left over from a
// longer earlier line. An empty line gives one empty field.
void SplitLine(std::string_view line, char separator, bool stripQuotes, std::vector<std::string>& out) {
  size_t count = 0;
  // Hands out the next field slot and clears it first. A new string is appended only when every
  // existing one is already in use.
  auto next = [&]() -> std::string& {
    if (count == out.size()) out.emplace_back();
    std::string& field = out[count++];
    field.clear();
    return field;
  };
  std::string* field = &next();
  bool quoted = false;
  // A quote toggles the state but still falls through and is stored. So `a,"b,c",d` split on ','
  // gives `a`, `"b,c"` and `d`.
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      field = &next();
      continue;
    }
    field->push_back(c);
  }
  out.resize(count);
  if (!stripQuotes) return;
  for (std::string& f : out) {
    // A field enclosed in quotes (RFC 4180): its text between them, a doubled quote inside being
    // one quote. The comma-separated output writes its values so, and reads back unchanged.
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') {
      std::string inner;
      inner.reserve(f.size() - 2);
      // Copies the text between the enclosing quotes, skipping the second of two adjacent quotes
      // unless it is the closing one. Trace: `"x""y"` gives `x"y`.
      for (size_t i = 1; i + 1 < f.size(); ++i) {
        inner.push_back(f[i]);
        if (f[i] == '"' && i + 2 < f.size() && f[i + 1] == '"') ++i;
      }
      f = std::move(inner);
      continue;
    }
    // A field quoted only at one end loses that quote, so `"ab` gives `ab` and a lone `"` becomes
    // empty.
    if (!f.empty() && f.back() == '"') f.pop_back();
    if (!f.empty() && f.front() == '"') f.erase(0, 1);
  }
}

std::vector<std::string> SplitLine(std::string_view line, char separator, bool stripQuotes) {
  std::vector<std::string> out;
  SplitLine(line, separator, stripQuotes, out);
  return out;
}

LineReader::~LineReader() {
  Close();
  // getline allocated the buffer with malloc, so free releases it. Close leaves it, so a reopened
  // reader keeps its buffer.
  std::free(buffer_);
}

bool LineReader::Open(const std::string& path) {
  Close();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  file_ = std::fopen(path.c_str(), "rb");
  return file_ != nullptr;
}

void LineReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool LineReader::Next(std::string& line) {
  line.clear();
  if (!file_) return false;
  // getline reads a line of any length (a NUL byte inside it included).
  const ssize_t n = ::getline(&buffer_, &capacity_, file_);
  // Negative at the end of the file or on a read error. A blank line still returns true with an
  // empty `line`.
  if (n < 0) return false;
  line.assign(buffer_, static_cast<size_t>(n));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::vector<std::string> FirstLines(const std::string& path, int count) {
  std::vector<std::string> lines;
  LineReader reader;
  if (!reader.Open(path)) return lines;
  std::string line;
  while (static_cast<int>(lines.size()) < count && reader.Next(line)) lines.push_back(line);
  return lines;
}

char GuessSeparator(std::string_view firstLine, char current) {
  // A tab is checked first, so "a~b\tc" gives '\t'. A comma is never guessed.
  if (firstLine.find('\t') != std::string_view::npos) return '\t';
  if (firstLine.find('~') != std::string_view::npos) return '~';
  return current;
}

}  // namespace varo
