// Import templates: the file name rule, the file format and the list of a folder's templates.
#include "tools/import/import_template.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>

#include "sys/text_compare.h"

namespace varo {

// ---------------------------------------------------------------- file names

std::string TemplateFileName(std::string_view templateName) {
  // The name is cut at its first '.', or kept whole when it has none; "a.b.c" gives "a.tpl", and
  // ".x" or an empty name gives ".tpl", which TemplateNameProblem refuses.
  std::string base(templateName.substr(0, std::min(templateName.find('.'), templateName.size())));
  std::replace(base.begin(), base.end(), ' ', '_');
  return base + ".tpl";
}

// The separator check comes first, so a name like "/.x" reports the slash rather than the leading
// dot.
std::string TemplateNameProblem(std::string_view templateName) {
  if (templateName.find_first_of("/\\") != std::string_view::npos) {
    return "Error: A template name cannot hold \"/\" or \"\\\"!";
  }
  // A file name of just ".tpl" means nothing came before the first '.', as with "" or ".old".
  if (TemplateFileName(templateName) == ".tpl") {
    return "Error: A template name must begin with a character other than \".\"!";
  }
  return {};
}

std::string TemplatePath(const std::string& folder, std::string_view templateName) {
  const std::string file = TemplateFileName(templateName);
  if (folder.empty()) return file;
  // Only '/' counts as an ending separator, so a folder ending in '\' still gets a '/' added.
  return folder.back() == '/' ? folder + file : folder + "/" + file;
}

// ---------------------------------------------------------------- writing

namespace {

// An empty value writes no line at all, so reading the file back leaves that member as the
// reader's template already had it.
void WriteQuoted(std::ostream& out, const char* key, const std::string& value) {
  if (!value.empty()) out << key << "=\"" << value << "\"\n";
}

}  // namespace

void WriteTemplate(const ImportTemplate& t, std::ostream& out) {
  out << "<WizardTemplate>\n";
  WriteQuoted(out, "Name", t.name);
  WriteQuoted(out, "InputFilename", t.inputFilename);
  WriteQuoted(out, "OutputTable", t.outputTable);
  // The separator is written raw after '=', and ReadTemplate recovers even a blank one from the
  // untrimmed rest of the line.
  out << "FieldSeperator=" << t.fieldSeparator << "\n";
  out << "FieldNames=" << (t.fieldNames ? 1 : 0) << "\n";
  out << "ValidateRelatedRecords=" << (t.validateRelatedRecords ? 1 : 0) << "\n";
  out << "SkipRows=" << t.skipRows << "\n";
  for (const ImportFieldMapping& m : t.mappings) {
    out << "<WizardField>\n";
    WriteQuoted(out, "Name", m.name);
    WriteQuoted(out, "MappedTo", m.mappedTo);
    out << "</WF>\n";
  }
  for (const ImportFieldValue& v : t.values) {
    // Fixed values with an empty value are left out, so they are not present after a round trip.
    if (v.value.empty()) continue;
    out << "<WizardFieldValue>\n";
    WriteQuoted(out, "Name", v.name);
    WriteQuoted(out, "Value", v.value);
    out << "</WFV>\n";
  }
  // ReadTemplate stops at this line; anything written after it is never read.
  out << "</WT>\n";
}

bool WriteTemplateFile(const ImportTemplate& t, const std::string& path) {
  // Binary mode keeps "\n" from becoming "\r\n" on Windows; the reader drops a trailing '\r' in
  // either case.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  WriteTemplate(t, out);
  out.flush();
  // Flushing first makes a buffered write failure show in the stream state before it is tested.
  return static_cast<bool>(out);
}

// ---------------------------------------------------------------- reading

namespace {

// Only spaces are trimmed, so a tab separator survives as the value itself.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The value of a key=value line: a quoted value runs to the last double quote of the line (the
// writer puts one at the end, so a value holding quotes reads back whole; without a closing quote
// the rest of the line), else the rest of the line without surrounding blanks.
std::string ValueOf(std::string_view rest) {
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    const size_t close = rest.rfind('"');
    return std::string(close == std::string_view::npos ? rest : rest.substr(0, close));
  }
  return std::string(TrimBlanks(rest));
}

// atoi gives 0 for text that is not a number, so "yes" reads as false and "2" as true.
bool Flag(const std::string& value) { return std::atoi(value.c_str()) != 0; }

// Other swallows the key lines of any tag the reader does not know.
enum class Section { Template, Field, FieldValue, Other };

}  // namespace

void ReadTemplate(std::istream& in, ImportTemplate& t) {
  Section section = Section::Template;
  std::string line;
  while (std::getline(in, line)) {
    // Lets files with CRLF line ends read the same as LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Any closing tag other than "</WT>" (such as "</WF>" or "</WFV>") returns to the template's
    // own keys.
    if (line.rfind("</", 0) == 0) {
      if (line.rfind("</WT>", 0) == 0) return;
      section = Section::Template;
      continue;
    }
    // Text after the '>' on a tag line is ignored, so keys must sit on lines of their own.
    if (!line.empty() && line.front() == '<') {
      const size_t close = line.find('>');
      const std::string_view name =
          std::string_view(line).substr(1, close == std::string::npos ? std::string::npos : close - 1);
      if (name == "WizardField") {
        section = Section::Field;
        // The entry is appended before any of its keys are read, so back() in the Field and
        // FieldValue cases always has an element.
        t.mappings.push_back({});
      } else if (name == "WizardFieldValue") {
        section = Section::FieldValue;
        t.values.push_back({});
      } else if (name == "WizardTemplate") {
        section = Section::Template;
      } else {
        section = Section::Other;
      }
      continue;
    }
    // Lines without '=' (blank lines, stray text) are skipped.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string_view key = TrimBlanks(std::string_view(line).substr(0, eq));
    // Only the first '=' splits the line, so a value may itself contain '='.
    const std::string_view rest = std::string_view(line).substr(eq + 1);
    const std::string value = ValueOf(rest);
    switch (section) {
      case Section::Template:
        if (key == "Name")
          t.name = value;
        else if (key == "InputFilename")
          t.inputFilename = value;
        else if (key == "OutputTable")
          t.outputTable = value;
        else if (key == "FieldNames")
          t.fieldNames = Flag(value);
        else if (key == "ValidateRelatedRecords")
          t.validateRelatedRecords = Flag(value);
        else if (key == "SkipRows")
          t.skipRows = std::max(0, std::atoi(value.c_str()));
        else if (key == "FieldSeperator") {
          // A blank separator trims away; it is the first character of the raw rest then.
          if (!value.empty())
            t.fieldSeparator = value.front();
          else if (!rest.empty())
            t.fieldSeparator = rest.front();
        }
        break;
      case Section::Field:
        if (key == "Name")
          t.mappings.back().name = value;
        else if (key == "MappedTo")
          t.mappings.back().mappedTo = value;
        break;
      case Section::FieldValue:
        if (key == "Name")
          t.values.back().name = value;
        else if (key == "Value")
          t.values.back().value = value;
        break;
      case Section::Other: break;
    }
  }
}

bool ReadTemplateFile(const std::string& path, ImportTemplate& t) {
  std::error_code ec;
  // Directories are refused before opening; an error in the check leaves it false and the open is
  // tried anyway.
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  ReadTemplate(in, t);
  // Any file that opens counts as read, even when no keys were found in it.
  return true;
}

// ---------------------------------------------------------------- the templates of a folder

std::vector<TemplateListEntry> ListTemplates(const std::string& folder) {
  std::vector<TemplateListEntry> list;
  std::error_code ec;
  // The error_code form yields no entries when the folder cannot be opened, so the list comes back
  // empty instead of throwing; an empty folder means the current directory.
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
    const std::string file = entry.path().filename().string();
    // The ".tpl" ending is matched without regard to letter case, so "A.TPL" is listed; names
    // shorter than four characters are skipped.
    if (file.size() < 4 || !sys::EqualsNoCase(std::string_view(file).substr(file.size() - 4), ".tpl")) continue;
    // A directory named like "x.tpl" is passed over.
    if (!entry.is_regular_file(ec)) continue;
    ImportTemplate t;
    if (!ReadTemplateFile(entry.path().string(), t)) continue;
    list.push_back({t.name.empty() ? file : t.name, entry.path().string()});
  }
  // Names compare byte by byte, so uppercase sorts before lowercase; equal names fall back to the
  // path to give a fixed order.
  std::sort(list.begin(), list.end(), [](const TemplateListEntry& a, const TemplateListEntry& b) {
    return a.name != b.name ? a.name < b.name : a.path < b.path;
  });
  return list;
}

}  // namespace varo
