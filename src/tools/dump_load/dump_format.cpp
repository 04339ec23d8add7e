// Dump files (see dump_format.h).
#include "tools/dump_load/dump_format.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdlib>

namespace varo {

std::string EncodeDumpValue(std::string_view value) {
  const bool quote =
      value.find_first_of("\t\r\n") != std::string_view::npos || (!value.empty() && value.front() == '"');
  if (!quote) return std::string(value);
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

void AppendDumpRecord(const std::vector<std::string>& values, std::string& line) {
  if (values.size() == 1 && values[0].empty()) {
    line += "\"\"\r\n";  // a blank line would hold no record
    return;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) line += '\t';
    line += EncodeDumpValue(values[i]);
  }
  line += "\r\n";
}

std::string DefaultDumpFileName(std::string_view dumpFile) {
  const size_t dot = dumpFile.find('.');
  return std::string(dumpFile.substr(0, dot)) + ".dmp";
}

namespace {

void StripCr(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

}  // namespace

DumpReader::~DumpReader() { std::free(buffer_); }

bool DumpReader::ReadLine(std::string& line) {
  line.clear();
  if (file_) {
    // getline reads a line of any length, NUL bytes included.
    errno = 0;
    // The position is counted here rather than asked of the stream before every record (a system
    // call each): the stream tells it once.
    if (!offsetKnown_) {
      offset_ = std::ftell(file_);
      offsetKnown_ = true;
    }
    const ssize_t n = ::getline(&buffer_, &capacity_, file_);
    if (n < 0) {
      if (std::ferror(file_)) readError_ = true;
      return false;
    }
    if (offset_ >= 0) offset_ += static_cast<long>(n);
    line.assign(buffer_, static_cast<size_t>(n));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    ++lineNumber_;
    return true;
  }
  if (at_ >= text_.size()) return false;
  const size_t end = text_.find('\n', at_);
  if (end == std::string_view::npos) {
    line.assign(text_.substr(at_));
    at_ = text_.size();
  } else {
    line.assign(text_.substr(at_, end - at_));
    at_ = end + 1;
  }
  ++lineNumber_;
  return true;
}

long DumpReader::Position() const {
  if (!file_) return static_cast<long>(at_);
  return offsetKnown_ ? offset_ : std::ftell(file_);
}

bool DumpReader::Seek(long position) {
  if (position < 0) return false;
  if (!file_) {
    at_ = static_cast<size_t>(position);
    return true;
  }
  if (std::fseek(file_, position, SEEK_SET) != 0) return false;
  offset_ = position;
  offsetKnown_ = true;
  return true;
}

DumpRead DumpReader::Refuse(const std::string& problem, long resumeAt, std::vector<std::string>& values) {
  values.clear();
  problem_ = problem;
  // Reading goes on with the line after the record's first line; a stream that cannot go back
  // (a pipe) has nothing more to give.
  if (Seek(resumeAt)) {
    lineNumber_ = recordLine_;
  } else if (file_) {
    std::fseek(file_, 0, SEEK_END);
    offset_ = -1;
    at_ = text_.size();
  }
  return DumpRead::Refused;
}

bool DumpReader::ReadHeader() {
  std::string line;
  if (!ReadLine(line)) return false;
  StripCr(line);
  firstLine_ = line;
  const size_t tab = line.find('\t');
  table_ = line.substr(0, tab);
  quoted_ = false;
  if (tab != std::string::npos) {
    for (const std::string& word : SplitTabs(line.substr(tab + 1))) {
      if (word == kDumpQuotedMarker) quoted_ = true;
    }
  }
  if (!ReadLine(line)) return false;
  StripCr(line);
  columns_ = SplitTabs(line);
  return true;
}

bool DumpReader::Next(std::vector<std::string>& values) {
  for (;;) {
    const DumpRead r = Read(values);
    if (r == DumpRead::Record) return true;
    if (r == DumpRead::End) return false;
  }
}

DumpRead DumpReader::Read(std::vector<std::string>& values) {
  values.clear();
  problem_.clear();
  for (;;) {
    if (!ReadLine(line_)) return DumpRead::End;
    if (quoted_) {
      if (line_ == "\r" || line_.empty()) continue;  // a blank line holds no record
      break;
    }
    StripCr(line_);
    if (line_.empty()) continue;
    recordLine_ = lineNumber_;
    if (line_.find('\0') != std::string::npos) return Refuse("the line holds a NUL byte", Position(), values);
    values = SplitTabs(line_);
    for (std::string& v : values) {
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    }
    return DumpRead::Record;
  }
  recordLine_ = lineNumber_;
  const long resumeAt = Position();
  if (line_.find('\0') != std::string::npos) return Refuse("the line holds a NUL byte", resumeAt, values);
  // Quoted form: a value starting with a double quote runs to the double quote that is followed by
  // a tab or the record's end, and may span line ends; "" inside stands for one double quote.
  std::string value;
  size_t i = 0;
  for (;;) {
    if (i < line_.size() && line_[i] == '"') {
      ++i;
      bool closed = false;
      while (!closed) {
        if (i >= line_.size()) {
          // The line ended inside the value: it goes on with the next line.
          std::string more;
          if (!ReadLine(more)) break;
          if (more.find('\0') != std::string::npos) {
            return Refuse("the record holds a NUL byte on line " + std::to_string(lineNumber_), resumeAt, values);
          }
          value += '\n';
          line_ = std::move(more);
          i = 0;
          if (value.size() > maxQuoted_) break;
          continue;
        }
        const char c = line_[i];
        if (c == '"') {
          if (i + 1 < line_.size() && line_[i + 1] == '"') {
            value += '"';
            i += 2;
            continue;
          }
          const bool last = i + 1 == line_.size() || (i + 2 == line_.size() && line_[i + 1] == '\r');
          if (last || line_[i + 1] == '\t') {
            ++i;
            closed = true;
            break;
          }
        }
        value += c;
        ++i;
      }
      if (!closed) {
        return Refuse(value.size() > maxQuoted_ ? "a quoted value runs on past " + std::to_string(maxQuoted_) + " bytes"
                                                : "a quoted value is not closed before the end of the file",
                      resumeAt, values);
      }
    } else {
      const size_t tab = line_.find('\t', i);
      value.assign(line_, i, tab == std::string::npos ? std::string::npos : tab - i);
      i = tab == std::string::npos ? line_.size() : tab;
      if (tab == std::string::npos) StripCr(value);
    }
    values.push_back(std::move(value));
    value.clear();
    if (i < line_.size() && line_[i] == '\t') {
      ++i;
      continue;
    }
    return DumpRead::Record;  // the record ends (a trailing "\r" after a closing quote is the line end)
  }
}

}  // namespace varo
