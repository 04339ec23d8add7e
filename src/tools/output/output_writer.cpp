// Output of records (see output_writer.h).
//
// Contents: names and texts · the page's head and report heading · headings and rows · WriteOutput.
#include "tools/output/output_writer.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>

#include "tools/replace_file.h"
#include "values/sql_type.h"

namespace varo {

// ---------------------------------------------------------------- names and texts

const char* OutputFormatText(OutputFormat f) {
  // Out-of-range enum values fall through to the empty text.
  switch (f) {
    case OutputFormat::Text: return "Tab delimited text";
    case OutputFormat::Csv: return "Comma seperated text";
    case OutputFormat::Html: return "HTML text";
  }
  return "";
}

const char* OutputExtension(OutputFormat f) {
  switch (f) {
    case OutputFormat::Text: return ".txt";
    case OutputFormat::Csv: return ".csv";
    case OutputFormat::Html: return ".htm";
  }
  return "";
}

namespace {

// The name up to the first '.' of its last part: the folders before it keep their dots.
std::string UpToFirstDot(const std::string& name) {
  // Only '/' counts as a folder separator. The dot search starts after it, so "out" (no dot) keeps
  // the whole name because find returns npos.
  const size_t slash = name.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.find('.', start);
  return name.substr(0, dot);
}

}  // namespace

std::string OutputFileNameFor(const std::string& name, OutputFormat f) {
  return UpToFirstDot(name) + OutputExtension(f);
}

std::string CompanionFileName(const std::string& name) { return UpToFirstDot(name) + ".csv"; }

// Escapes the five markup-significant characters; every other byte, non-ASCII ones included, is
// copied unchanged.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Every field is quoted, even an empty one (""), and a quote is doubled: a"b becomes "a""b".
std::string CsvField(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The 16-byte buffer holds the ten characters of "DD/MM/YYYY" plus the terminator.
std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%d/%m/%Y", &tm);
  return text;
}

namespace {

// The maker's site, logo and help address shown in the report heading.
constexpr const char* kMakerSite = "https://varo.example.org/";
constexpr const char* kMakerHelp = "help@varo.example.org";

// A tab-delimited cell: a tab or line break inside the value becomes a blank.
std::string TextCell(std::string value) {
  // CR and LF are replaced as well as tabs, so each record stays on one line of the tab-delimited
  // file.
  for (char& c : value) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return value;
}

// Only these three SQL types are right-aligned in the HTML table.
bool IsNumberType(int typeCode) {
  return typeCode == sqltype::kNumeric || typeCode == sqltype::kDecimal || typeCode == sqltype::kInteger;
}

// Percent-encodes the characters of a mail link's query that would end it.
std::string UrlText(const std::string& text) {
  // Keeps letters, digits and "-._~"; every other byte becomes %XX from its two nibbles, so a
  // space is "%20" and ':' is "%3A". Bytes are read as unsigned so high bytes give valid indexes.
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The page (or text) and the companion, each written beside its final name and put in place only
// when complete.
struct Files {
  ReplacementFile main, csv;
  // Set from the format before anything is written; Main chooses its line-end conversion by it.
  bool csvMain = false;  // the main file is comma-separated: only its record ends are lines
  void Main(const std::string& s) { main.Write(csvMain ? RecordEnd(s) : TextMode(s)); }
  void Csv(const std::string& s) { csv.Write(RecordEnd(s)); }
  // Lines end in CR LF, as files written in text mode (and the dump files) always have, and as
  // RFC 4180 asks of CSV. In comma-separated text only the record's end is changed: a line break
  // inside a quoted value is the value's own.
  static std::string TextMode(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (size_t i = 0; i < s.size(); ++i) {
      // A bare LF gets a CR inserted and an existing CR LF is kept, so "a\nb\r\n" becomes
      // "a\r\nb\r\n".
      if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
      out += s[i];
    }
    return out;
  }
  static std::string RecordEnd(const std::string& s) {
    // Only a final bare LF changes: "x\n" becomes "x\r\n", and a lone "\n" becomes "\r\n". An
    // empty text, or one already ending in CR LF, is returned as is.
    if (s.empty() || s.back() != '\n' || (s.size() > 1 && s[s.size() - 2] == '\r')) return s;
    return s.substr(0, s.size() - 1) + "\r\n";
  }
};

// ---------------------------------------------------------------- the page's head and report heading

const char* const kStyle[] = {"<style type=\"text/css\">\n",
                              "body{font-family:verdana;font-size:8pt;}\n",
                              "td{font-family:verdana;\n",
                              "   font-size:8pt}\n",
                              "tr{font-family:verdana;font-size:8pt;}\n",
                              ".blank{background-color:#FFFFFF;}\n",
                              ".title{font-family:verdana;\n",
                              "       background-color:#A6CAF0;\n",
                              "       color:black;\n",
                              "       font-weight:bold;\n",
                              "       font-size:8pt}\n",
                              ".even{font-family:verdana;\n",
                              "       background-color:white;\n",
                              "       color:black;\n",
                              "       font-size:8pt}\n",
                              ".odd{font-family:verdana;\n",
                              "       background-color:#EEEEEE;\n",
                              "       color:black;\n",
                              "       font-size:8pt}\n",
                              "</style>\n"};

// key is the Company column name, id is the HTML element id, and label is the visible caption.
struct Line {
  const char* key;
  const char* id;
  const char* label;
};
const Line kContactLines[] = {{"ADDRESS", "address", "Address"},
                              {"PHONE", "phone", "Phone"},
                              {"FAX", "fax", "Fax"},
                              {"EMAIL", "email", "Email"},
                              {"WEB_SITE", "website", "Web Site"}};

void WriteReportHeading(Files& f, const CompanyHeading& c, const OutputOptions& o, const std::string& companion) {
  // A column missing from the map reads as empty text.
  auto value = [&](const char* key) {
    auto it = c.find(key);
    return it == c.end() ? std::string() : it->second;
  };
  f.Main("<SCRIPT>\nfunction hrh() {\n    brand.style.display='none';\n    license.style.display='none';\n");
  // The script names only the contact rows that will be written, because the row loop below
  // applies the same emptiness test. hrh() hides each of them by id, so the two lists must stay in
  // step.
  for (const Line& l : kContactLines) {
    if (!value(l.key).empty()) f.Main(std::string("    ") + l.id + ".style.display='none';\n");
  }
  f.Main(
      "    hr1.style.display='none';\n    hr2.style.display='none';\n    help.style.display='none';\n"
      "    csv.style.display='none';\n    info.style.display='none';\n    hide.style.display='none';\n"
      "}\n</SCRIPT>\n</head>\n<body>\n");
  f.Main(std::string("<A id=brand HREF='") + kMakerSite + "'><IMG SRC='brand.jpg' ALT='" + kMakerSite +
         "' style='position:absolute;left:657px;top:18px;z-index:100' border=0></A>\n");
  // The company name is escaped like every other value placed in the page.
  f.Main("<TABLE id=license>\n <TR class='blank'><TD class='blank'>\n  <p><B>" + HtmlEscape(value("NAME")) +
         "</B></p>\n");
  if (!value("CONTACT").empty()) f.Main("  <p>" + HtmlEscape(value("CONTACT")) + "</p>\n");
  f.Main(" </TD></TR>\n");
  for (const Line& l : kContactLines) {
    const std::string v = value(l.key);
    if (v.empty()) continue;
    f.Main(std::string(" <TR id=") + l.id + " class='blank'><TD class='blank'>\n  <p><B>" + l.label + ": " +
           HtmlEscape(v) + "</B></p>\n </TD></TR>\n");
  }
  const std::string title =
      HtmlEscape(o.modelName) + ": Output of records from the " + HtmlEscape(o.entityTitle) + " Table";
  f.Main("</TABLE>\n<HR id=hr1>\n<TABLE width='100%'>\n <TR><TD align='CENTER' class='odd'>\n  <p><B>" + title +
         "</B></p>\n </TD>\n <TD align='CENTER' class='odd'>\n  <p><B>Report Date&nbsp;</b></br>" + HtmlEscape(o.date) +
         "</p>\n  </Td>\n</TR>\n</TABLE>\n<HR id=hr2>\n");
  f.Main("<A id=csv HREF='" + HtmlEscape(companion) + "'>Download CSV File</a>\n");
  // The subject is built from raw texts, then percent-encoded so spaces, '&' or '?' in it cannot
  // end the mail link's query.
  const std::string subject = "VARO help: " + value("NAME") + " - " + o.entityTitle;
  f.Main(std::string("&nbsp;&nbsp;<A id=help HREF='mailto:") + kMakerHelp + "?subject=" + HtmlEscape(UrlText(subject)) +
         "'>E-mail a help enquiry to the makers of VARO</A>");
  f.Main(
      "&nbsp;&nbsp;\n<INPUT id=hide TYPE=button onclick='hrh()' VALUE='Hide Report Heading'>\n"
      "<p id=info>&nbsp;&nbsp;Click on Refresh button to restore</p>\n");
}

}  // namespace

// ---------------------------------------------------------------- WriteOutput

OutputResult WriteOutput(const std::string& file, const OutputRows& rows, const OutputOptions& o) {
  OutputResult result;
  // Both wrappers let a caller leave status or progress unset.
  auto status = [&](const std::string& s) {
    if (o.status) o.status(s);
  };
  auto progress = [&](int p) {
    if (o.progress) o.progress(p);
  };
  Files f;
  f.csvMain = o.format == OutputFormat::Csv;
  // The main file is opened first; if it cannot be created, nothing is fetched and created stays
  // false.
  if (!f.main.Open(file)) {
    status("Could not create the output file " + file + "!");
    return result;
  }
  status("Processing... Loading records...");
  progress(0);
  // Without fetchAll the count is 0, so only headings (if chosen) are written.
  const long count = rows.fetchAll ? rows.fetchAll() : 0;
  status("Processing... Outputting records...");
  const bool html = o.format == OutputFormat::Html;
  const std::string companion = CompanionFileName(file);
  if (html) {
    // If the companion fails, the early return destroys f, which discards the main file's
    // temporary as well.
    if (!f.csv.Open(companion)) {
      status("Could not create the output file " + companion + "!");
      return result;
    }
    f.Main("<html>\n<head>\n<title>" + HtmlEscape(o.modelName) + ": Output of records from the " +
           HtmlEscape(o.entityTitle) + " Table</title>\n");
    for (const char* line : kStyle) f.Main(line);
    if (o.company) {
      WriteReportHeading(f, *o.company, o, companion);
    } else {
      // Without a company row the head is closed at once and no report heading is written.
      f.Main("</head>\n<body>\n");
    }
    f.Main("<table cellspacing=1 cellpadding=2 border=0 width=100%>\n");
  }
  // Hidden columns are included only with allFields. For columns A, B (hidden) and C without
  // allFields, the result is {0, 2}.
  std::vector<size_t> included;
  for (size_t i = 0; i < rows.columns.size(); ++i) {
    if (o.allFields || !rows.columns[i].hidden) included.push_back(i);
  }
  if (o.headings) {
    // In HTML the headings go both to the page as a title row and to the companion as its first
    // CSV line.
    if (html) f.Main("<tr class='title'>\n");
    for (size_t k = 0; k < included.size(); ++k) {
      const std::string& label = rows.columns[included[k]].label;
      switch (o.format) {
        case OutputFormat::Text: f.Main((k ? "\t" : "") + TextCell(label)); break;
        case OutputFormat::Csv: f.Main((k ? "," : "") + CsvField(label)); break;
        case OutputFormat::Html:
          f.Main("<td class='title'><b>" + HtmlEscape(label) + "</b></td>\n");
          f.Csv((k ? "," : "") + CsvField(label));
          break;
      }
    }
    if (html) {
      f.Main("</tr>");
      f.Csv("\n");
    }
    f.Main("\n");
  }
  for (long i = 0; i < count; ++i) {
    const std::vector<std::string> values = rows.row(i);
    // A row shorter than the column list yields empty cells for the missing values.
    auto cell = [&](size_t c) { return c < values.size() ? values[c] : std::string(); };
    // Row classes alternate starting from 'even' at row 0.
    if (html) f.Main(i % 2 ? "<tr class='odd'>\n" : "<tr class='even'>\n");
    std::string line;
    for (size_t k = 0; k < included.size(); ++k) {
      const size_t c = included[k];
      switch (o.format) {
        // Text and CSV cells are gathered into one line and written once at the end of the row. In
        // HTML the same line goes to the companion.
        case OutputFormat::Text: line += (k ? "\t" : "") + TextCell(cell(c)); break;
        case OutputFormat::Csv: line += (k ? "," : "") + CsvField(cell(c)); break;
        case OutputFormat::Html:
          f.Main((IsNumberType(rows.columns[c].typeCode) ? "<td class='odd' align='right'>" : "<td class='odd'>") +
                 HtmlEscape(cell(c)) + "</td>\n");
          line += (k ? "," : "") + CsvField(cell(c));
          break;
      }
    }
    if (html) {
      f.Main("</tr>\n");
      f.Csv(line + "\n");
    } else {
      f.Main(line + "\n");
    }
    // With 4 rows this reports 0, 25, 50 and 75; the value 100 comes after the loop. The division
    // is reached only when count is at least 1.
    progress(static_cast<int>(i * 100 / count));
  }
  if (html) f.Main("</table>\n</body>\n</html>\n");
  progress(100);
  // Checked writes and close: a full disk leaves the files that were there as they were.
  if (!f.main.Ok()) {
    status(f.main.Problem());
    return result;
  }
  // The companion is committed before the main page.
  if (html && !f.csv.Commit()) {
    status(f.csv.Problem());
    return result;
  }
  if (!f.main.Commit()) {
    status(f.main.Problem());
    return result;
  }
  result.created = true;
  result.rows = count;
  char text[64];
  // The count fits the 64-byte buffer; the file name is appended afterwards as a std::string, so
  // its length is unbounded.
  std::snprintf(text, sizeof text, "Output %ld records to the file ", count);
  status(text + file + ".");
  return result;
}

}  // namespace varo
