// Reading a delimited input file line by line and splitting a line into its fields.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace varo {

// Splits a line at every separator outside double quotes. A double quote toggles the inside-quotes
// state and is kept; a line with N separators outside quotes gives N + 1 fields. With
// `stripQuotes`, a field enclosed in double quotes gives the text between them with each doubled
// quote inside read as one (RFC 4180); from any other field one trailing and then one leading '"'
// are removed.
std::vector<std::string> SplitLine(std::string_view line, char separator, bool stripQuotes);
// The same into `out`, reusing its strings (the import calls it for every line).
void SplitLine(std::string_view line, char separator, bool stripQuotes, std::vector<std::string>& out);

// The lines of a file, each whole whatever its length, without its line feed (and without the
// carriage return of a CR LF line end, as files written on other systems have).
class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  [[nodiscard]] bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  // The next line into `line`; false at the end of the file.
  bool Next(std::string& line);
  void Close();

 private:
  std::FILE* file_ = nullptr;
  char* buffer_ = nullptr;  // getline's buffer, kept from line to line
  size_t capacity_ = 0;
};

// The first `count` lines of a file (fewer when it is shorter); empty when it cannot be opened.
std::vector<std::string> FirstLines(const std::string& path, int count);

// The separator a file's first line suggests: a tab anywhere gives '\t', else a '~' gives '~',
// else `current`.
char GuessSeparator(std::string_view firstLine, char current);

}  // namespace varo
