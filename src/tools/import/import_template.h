// The import template: what the import wizard remembers about one kind of input file (the file,
// the destination entity, the separator and options, which column feeds which attribute, and fixed
// values for attributes no column feeds), its file name rule, and its plain-text file format.
//
// A template file holds one item per line:
//
//   <WizardTemplate>
//   Name="Stock Count"                 key="value" lines only for non-empty values
//   InputFilename="stock.csv"
//   OutputTable="Product"
//   FieldSeperator=,                   (sic: the key is spelled this way in every stored file)
//   FieldNames=1
//   ValidateRelatedRecords=1
//   SkipRows=0
//   <WizardField>  Name="Code"  MappedTo="Code"  </WF>          one per column of the input file
//   <WizardFieldValue>  Name="VAT %"  Value="21"  </WFV>        one per non-empty fixed value
//   </WT>
//
// StripQuotes and the New mark are not stored.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace varo {

// The MappedTo of a column that feeds no attribute.
inline constexpr const char* kNoTarget = "<none>";

struct ImportFieldMapping {
  std::string name;                  // the column's name (from the file's first line, or "Field n")
  std::string mappedTo = kNoTarget;  // an attribute's label, or "<none>"
};

struct ImportFieldValue {
  std::string name;   // an attribute's label
  std::string value;  // the fixed value, as it would appear in the file
};

struct ImportTemplate {
  std::string name;
  std::string file;           // the template's file (a path in the application folder)
  std::string inputFilename;  // the delimited input file
  std::string outputTable;    // the title of the destination entity
  char fieldSeparator = ',';
  bool fieldNames = true;   // the first line holds column names
  bool stripQuotes = true;  // remove one surrounding pair of double quotes from each field
  bool validateRelatedRecords = true;
  int skipRows = 0;  // lines skipped after the optional name line
  std::vector<ImportFieldMapping> mappings;
  std::vector<ImportFieldValue> values;
  bool isNew = false;  // created on the first page and not yet taken to the mapping pages
};

// ---- File names ------------------------------------------------------------------------------

// The template's file name: the name up to its first '.', blanks replaced by '_', then ".tpl"
// ("Stock Count.old" -> "Stock_Count.tpl"). No folder is added.
std::string TemplateFileName(std::string_view templateName);
// Why a template name cannot make a file inside the application folder (it holds '/' or '\', or
// leaves nothing before its first '.'), or the empty text when it can.
std::string TemplateNameProblem(std::string_view templateName);
// `folder` joined with the file name (folder empty: the name alone).
std::string TemplatePath(const std::string& folder, std::string_view templateName);

// ---- Reading and writing ---------------------------------------------------------------------

// Writes the template in the file format above. False when the file cannot be created or written.
[[nodiscard]] bool WriteTemplateFile(const ImportTemplate& t, const std::string& path);
void WriteTemplate(const ImportTemplate& t, std::ostream& out);
// Reads a template file into `t` over its current contents (keys missing from the file keep their
// values; mappings and fixed values found are appended). False only when the file cannot be
// opened.
[[nodiscard]] bool ReadTemplateFile(const std::string& path, ImportTemplate& t);
void ReadTemplate(std::istream& in, ImportTemplate& t);

// ---- The templates of a folder ---------------------------------------------------------------

struct TemplateListEntry {
  std::string name;  // the Name stored in the file (the file name when it stores none)
  std::string path;  // the file
};
// Every "*.tpl" file of the folder that can be read, ordered by name.
std::vector<TemplateListEntry> ListTemplates(const std::string& folder);

}  // namespace varo
