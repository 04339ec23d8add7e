// Dump files: one table's records as tab-separated text.
//
//   line 1     the table name; files written here add a tab and the marker "quoted" (readers take
//              the name up to the first tab, so older programs still read these files)
//   line 2     the column names, separated by tabs
//   line 3...  one record per line, the column values as text in the same order, tab-separated
//
// Lines end with carriage return and line feed; a reader accepts a bare line feed too.
//
// Values are written whole. In a file with the marker, a value that holds a tab, a carriage return
// or a line feed, or that starts with a double quote, is enclosed in double quotes with its own
// double quotes doubled; such a value may run across line ends. A file without the marker is read
// as older installations wrote it: one record per line, split at every tab, and a value enclosed in
// double quotes loses them.
//
// A reader refuses a record that holds a NUL byte (no text value holds one; it would cut the value
// short in the driver) and a quoted value that runs past kDumpMaxQuotedValue bytes or to the end of
// the file (an unclosed quote would otherwise swallow every record after it).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace varo {

inline constexpr const char* kDumpQuotedMarker = "quoted";

// The text of one value as written into a record line.
std::string EncodeDumpValue(std::string_view value);
// Appends a record line (values tab-separated, encoded, then "\r\n").
void AppendDumpRecord(const std::vector<std::string>& values, std::string& line);

// The default dump file name of an entity's `dumpFile`: the part from its first full stop replaced
// by ".dmp", or ".dmp" appended when it has none.
std::string DefaultDumpFileName(std::string_view dumpFile);

// The longest quoted value a reader takes (a value that runs on past it is refused with its line).
inline constexpr size_t kDumpMaxQuotedValue = 16u << 20;

enum class DumpRead { Record, Refused, End };

// Reads a dump file from a stdio stream or from text held in memory.
class DumpReader {
 public:
  explicit DumpReader(std::FILE* file) : file_(file) {}
  explicit DumpReader(std::string_view text) : text_(text) {}
  ~DumpReader();
  DumpReader(const DumpReader&) = delete;
  DumpReader& operator=(const DumpReader&) = delete;

  // Reads lines 1 and 2. False when the file ends before them.
  [[nodiscard]] bool ReadHeader();
  // The whole first line (without its line end), the table name in it and the column names.
  const std::string& FirstLine() const { return firstLine_; }
  const std::string& TableName() const { return table_; }
  const std::vector<std::string>& Columns() const { return columns_; }
  bool Quoted() const { return quoted_; }

  // The next record. Refused: the record cannot be read as it stands (it holds a NUL byte, or a
  // quoted value runs past the size limit or to the end of the file); RecordProblem() says why and
  // reading goes on with the line after the record's first line. End: no more records (also after
  // a read error of the stream, which ReadError() then tells).
  DumpRead Read(std::vector<std::string>& values);
  // The line number (from 1) of the first line of the record Read gave last, and the reason a
  // record was refused.
  long RecordLine() const { return recordLine_; }
  const std::string& RecordProblem() const { return problem_; }
  bool ReadError() const { return readError_; }
  void SetMaxQuotedValue(size_t bytes) { maxQuoted_ = bytes; }

  // The next record's values, refused records passed over; false at the end of the file. An empty
  // line gives no record.
  bool Next(std::vector<std::string>& values);

 private:
  bool ReadLine(std::string& line);  // without "\n"; a trailing "\r" is kept
  long Position() const;             // where the next line starts; -1 when the stream cannot tell
  [[nodiscard]] bool Seek(long position);
  DumpRead Refuse(const std::string& problem, long resumeAt, std::vector<std::string>& values);

  std::FILE* file_ = nullptr;
  std::string_view text_;
  size_t at_ = 0;
  long offset_ = -1;  // of the stream, counted from its first read (-1: it cannot tell)
  bool offsetKnown_ = false;
  char* buffer_ = nullptr;  // getline's buffer
  size_t capacity_ = 0;
  long lineNumber_ = 0, recordLine_ = 0;
  size_t maxQuoted_ = kDumpMaxQuotedValue;
  bool readError_ = false;
  std::string firstLine_, table_, problem_;
  std::vector<std::string> columns_;
  bool quoted_ = false;
  std::string line_;
};

}  // namespace varo
