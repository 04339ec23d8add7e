// Output of records: a list's rows written as tab-delimited text, comma-separated text or an HTML
// page with a comma-separated companion file.
//
// The pieces of a row are the column values themselves (never the row text split at tabs), so a
// value holding a tab stays in its cell. In the tab-delimited form a tab or line break inside a
// value becomes a blank; comma-separated values double their embedded double quotes; the HTML page
// escapes every value, heading, title and the companion file's link.
//
// The dialog and `varo output` both run WriteOutput; they differ in where the rows come from.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varo {

enum class OutputFormat { Text = 0, Csv = 1, Html = 2 };

// The combo box texts and extensions, in combo order.
const char* OutputFormatText(OutputFormat f);  // "Tab delimited text", "Comma seperated text", "HTML text"
const char* OutputExtension(OutputFormat f);   // ".txt", ".csv", ".htm"
// The name up to the first '.' of its file name (the folders keep theirs; the whole name when it has
// none) plus the format's extension.
std::string OutputFileNameFor(const std::string& name, OutputFormat f);
// The companion file of an HTML page: the name up to the first '.' of its file name plus ".csv"
// ("reports.v2/a.b.htm" -> "reports.v2/a.csv").
std::string CompanionFileName(const std::string& name);

struct OutputColumn {
  std::string label;
  int typeCode = 0;
  bool hidden = false;  // the attribute's flags text is "noshow"
};

struct OutputRows {
  std::vector<OutputColumn> columns;
  // Loads every remaining row; the number of rows.
  std::function<long()> fetchAll;
  // The display values of row i, one per column of `columns` (hidden ones included).
  std::function<std::vector<std::string>(long i)> row;
};

// The company heading: the columns of the Company row whose REPORT_BY is 'Yes', by name.
using CompanyHeading = std::map<std::string, std::string>;

struct OutputOptions {
  OutputFormat format = OutputFormat::Csv;
  bool headings = true;
  bool allFields = false;
  std::string modelName, entityTitle;
  std::optional<CompanyHeading> company;  // HTML only
  std::string date;                       // "DD/MM/YYYY", for the heading
  std::function<void(int percent)> progress;
  std::function<void(const std::string& status)> status;
};

// The files are written beside their final names and put in place only once complete: a file that
// cannot be created or written (a full disk) leaves what was there untouched.
struct [[nodiscard]] OutputResult {
  bool created = false;  // false: the file (or the companion) could not be created or written
  long rows = 0;
};

OutputResult WriteOutput(const std::string& file, const OutputRows& rows, const OutputOptions& options);

// Texts for the page and for the comma-separated form.
std::string HtmlEscape(const std::string& text);
std::string CsvField(const std::string& text);  // in double quotes, embedded ones doubled

// Today's date as "DD/MM/YYYY".
std::string TodayText();

}  // namespace varo
