// ProfileDocument: parsing, look-up and in-place editing of profile file text.
//
// Lines are kept verbatim; classification happens on every look-up, so an edit never disturbs
// the lines it does not touch. A line is a section header when its first non-blank character is
// "[" (the name runs to "]" or the end of the line), a comment when it is ";", and a key when it
// holds "=" (the key is the trimmed text before the first "="). Lines before the first header
// belong to no section.
#include <cctype>

#include "sys/profile.h"
#include "sys/text_compare.h"

namespace varo::sys {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

enum class LineKind { Other, Header, Key };

struct Line {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section name or key
  std::string_view value;  // raw value (keys only), trimmed
};

Line Classify(std::string_view raw) {
  std::string_view s = Trim(raw);
  Line line;
  if (s.empty() || s[0] == ';') return line;
  if (s[0] == '[') {
    std::string_view name = s.substr(1);
    size_t close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    line.kind = LineKind::Header;
    line.name = Trim(name);
    return line;
  }
  size_t eq = s.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = LineKind::Key;
  line.name = Trim(s.substr(0, eq));
  line.value = Trim(s.substr(eq + 1));
  return line;
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

bool HasLineBreak(std::string_view s) {
  return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

}  // namespace

ProfileDocument ProfileDocument::Parse(std::string_view content) {
  ProfileDocument doc;
  if (content.substr(0, 3) == "\xEF\xBB\xBF") {
    doc.byteOrderMark_ = true;
    content.remove_prefix(3);
  }
  size_t firstEnd = content.find('\n');
  if (firstEnd != std::string_view::npos && firstEnd > 0 && content[firstEnd - 1] == '\r') doc.lineEnd_ = "\r\n";
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    // In a CRLF file the CR belongs to the line end; in a LF file a stray CR stays in its line,
    // so that the line is written back exactly (look-ups ignore it as trailing blank).
    if (doc.lineEnd_ == "\r\n" && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    doc.lines_.emplace_back(line);
    start = end + 1;
  }
  return doc;
}

std::string ProfileDocument::Serialize() const {
  std::string out;
  if (byteOrderMark_) out = "\xEF\xBB\xBF";
  for (const std::string& line : lines_) {
    out += line;
    out += lineEnd_;
  }
  return out;
}

std::optional<std::string> ProfileDocument::Get(std::string_view section, std::string_view key) const {
  section = Trim(section);
  key = Trim(key);
  bool inSection = false;
  for (const std::string& raw : lines_) {
    Line line = Classify(raw);
    if (line.kind == LineKind::Header)
      inSection = EqualsNoCase(line.name, section);
    else if (inSection && line.kind == LineKind::Key && EqualsNoCase(line.name, key))
      return Unquote(line.value);
  }
  return std::nullopt;
}

std::vector<std::string> ProfileDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const std::string& raw : lines_) {
    Line line = Classify(raw);
    if (line.kind != LineKind::Header) continue;
    bool seen = false;
    for (const std::string& n : names) seen = seen || EqualsNoCase(n, line.name);
    if (!seen) names.emplace_back(line.name);
  }
  return names;
}

std::vector<std::string> ProfileDocument::KeyNames(std::string_view section) const {
  section = Trim(section);
  std::vector<std::string> names;
  bool inSection = false;
  for (const std::string& raw : lines_) {
    Line line = Classify(raw);
    if (line.kind == LineKind::Header) inSection = EqualsNoCase(line.name, section);
    if (!inSection || line.kind != LineKind::Key) continue;
    bool seen = false;
    for (const std::string& n : names) seen = seen || EqualsNoCase(n, line.name);
    if (!seen) names.emplace_back(line.name);
  }
  return names;
}

bool ProfileDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (section.find(']') != std::string_view::npos) return false;
  if (key.empty() || key.find('=') != std::string_view::npos || key[0] == '[' || key[0] == ';') return false;
  const std::string newLine = std::string(key) + "=" + std::string(value);

  bool inSection = false;
  long firstSectionEnd = -1;  // the line after the first header of the section
  bool sectionSeen = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    Line line = Classify(lines_[i]);
    if (line.kind == LineKind::Header) {
      inSection = EqualsNoCase(line.name, section);
      if (inSection && !sectionSeen) {
        sectionSeen = true;
        firstSectionEnd = static_cast<long>(i) + 1;
      }
      continue;
    }
    if (!inSection) continue;
    if (line.kind == LineKind::Key && EqualsNoCase(line.name, key)) {
      // Keep the key as written, up to and including "=".
      std::string& raw = lines_[i];
      raw = raw.substr(0, raw.find('=') + 1) + std::string(value);
      return true;
    }
  }
  if (sectionSeen) {
    // Extend the first section: after its last non-blank line.
    size_t at = static_cast<size_t>(firstSectionEnd);
    size_t end = at;
    while (end < lines_.size() && Classify(lines_[end]).kind != LineKind::Header) ++end;
    for (size_t i = at; i < end; ++i)
      if (!Trim(lines_[i]).empty()) at = i + 1;
    lines_.insert(lines_.begin() + static_cast<long>(at), newLine);
    return true;
  }
  lines_.push_back("[" + std::string(section) + "]");
  lines_.push_back(newLine);
  return true;
}

bool ProfileDocument::DeleteKey(std::string_view section, std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  bool inSection = false, removed = false;
  std::vector<std::string> kept;
  kept.reserve(lines_.size());
  for (std::string& raw : lines_) {
    Line line = Classify(raw);
    if (line.kind == LineKind::Header)
      inSection = EqualsNoCase(line.name, section);
    else if (inSection && line.kind == LineKind::Key && EqualsNoCase(line.name, key)) {
      removed = true;
      continue;
    }
    kept.push_back(std::move(raw));
  }
  lines_ = std::move(kept);
  return removed;
}

bool ProfileDocument::DeleteSection(std::string_view section) {
  section = Trim(section);
  bool inSection = false, removed = false;
  std::vector<std::string> kept;
  kept.reserve(lines_.size());
  for (std::string& raw : lines_) {
    Line line = Classify(raw);
    if (line.kind == LineKind::Header) {
      inSection = EqualsNoCase(line.name, section);
      removed = removed || inSection;
    }
    if (!inSection) kept.push_back(std::move(raw));
  }
  lines_ = std::move(kept);
  return removed;
}

}  // namespace varo::sys
