// Output of records: each format byte for byte on a small list, hidden columns, zero rows, the
// companion name rule, and hostile values (a script in a value, quotes, tabs, line breaks).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.h"
#include "tools/output/output_writer.h"

namespace varo {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class OutputTest : public ::testing::Test {
 protected:
  // Columns: Code (text), Qty (integer), Secret (hidden).
  OutputRows Rows(std::vector<std::vector<std::string>> data) {
    // The rows are stored in the fixture because the fetchAll and row callbacks capture this and
    // read data_ after Rows returns, so a later call to Rows replaces what earlier results read.
    data_ = std::move(data);
    OutputRows r;
    // The third field marks Secret as hidden: it is written only when allFields is set, as the
    // "pw" and "x" cells in the second text output show.
    r.columns = {{"Code", 12, false}, {"Qty", 4, false}, {"Secret", 12, true}};
    r.fetchAll = [this] { return static_cast<long>(data_.size()); };
    r.row = [this](long i) { return data_[i]; };
    return r;
  }
  // Headings are on and hidden columns off unless the caller says otherwise; modelName,
  // entityTitle and date feed the HTML title and report date checked below.
  OutputOptions Options(OutputFormat f, bool headings = true, bool all = false) {
    OutputOptions o;
    o.format = f;
    o.headings = headings;
    o.allFields = all;
    o.modelName = "shop";
    o.entityTitle = "Product";
    o.date = "01/02/2026";
    // status_ keeps only the last message reported through this callback.
    o.status = [this](const std::string& s) { status_ = s; };
    return o;
  }
  std::vector<std::vector<std::string>> data_;
  std::string status_;
  test::TempDir dir_;
};

// The text with its line ends as written: CR LF (text-mode files, RFC 4180).
std::string Crlf(const std::string& text) {
  // Every LF becomes CR LF, so "a\nb" turns into "a\r\nb"; a CR already in the input would be kept
  // and followed by another.
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST_F(OutputTest, TextAndCsvByteForByte) {
  const auto rows = Rows({{"A1", "3", "pw"}, {"say \"hi\"", "", "x"}});
  const std::string file = dir_.File("out.txt");
  // Text output puts a tab between cells and quotes nothing, so an empty Qty leaves the line
  // ending straight after the tab.
  ASSERT_TRUE(WriteOutput(file, rows, Options(OutputFormat::Text)).created);
  EXPECT_EQ(ReadAll(file), Crlf("Code\tQty\nA1\t3\nsay \"hi\"\t\n"));
  EXPECT_EQ(status_, "Output 2 records to the file " + file + ".");
  // Writing to the same path again replaces the earlier content; with headings off and allFields
  // on, the heading line goes and the hidden column appears.
  ASSERT_TRUE(WriteOutput(file, rows, Options(OutputFormat::Text, false, true)).created);
  EXPECT_EQ(ReadAll(file), Crlf("A1\t3\tpw\nsay \"hi\"\t\tx\n"));
  const std::string csv = dir_.File("out.csv");
  // Every CSV cell is quoted, even empty and numeric ones, and an inner quote is doubled, so say
  // "hi" becomes "say ""hi""".
  ASSERT_TRUE(WriteOutput(csv, rows, Options(OutputFormat::Csv)).created);
  EXPECT_EQ(ReadAll(csv), Crlf("\"Code\",\"Qty\"\n\"A1\",\"3\"\n\"say \"\"hi\"\"\",\"\"\n"));
}

TEST_F(OutputTest, HtmlPageAndCompanion) {
  const auto rows = Rows({{"A1", "3", "pw"}, {"B2", "4", "pw"}, {"C3", "5", "pw"}});
  // The two dots in a.b.htm make the companion CSV take the name before the first dot, a.csv,
  // which is checked at the end.
  const std::string file = dir_.File("a.b.htm");
  const OutputResult r = WriteOutput(file, rows, Options(OutputFormat::Html));
  ASSERT_TRUE(r.created);
  EXPECT_EQ(r.rows, 3);
  const std::string page = ReadAll(file);
  const std::string head =
      "<html>\n<head>\n<title>shop: Output of records from the Product Table</title>\n"
      "<style type=\"text/css\">\nbody{font-family:verdana;font-size:8pt;}\n";
  // Only the start of the page and everything from </style> onward are compared, so the style
  // rules in between are free to change.
  EXPECT_EQ(page.substr(0, Crlf(head).size()), Crlf(head));
  // Row classes alternate even, odd, even from the first data row while every data cell keeps
  // class 'odd', and the Qty cells are right-aligned.
  const std::string body =
      "</style>\n</head>\n<body>\n<table cellspacing=1 cellpadding=2 border=0 width=100%>\n"
      "<tr class='title'>\n<td class='title'><b>Code</b></td>\n<td class='title'><b>Qty</b></td>\n</tr>\n"
      "<tr class='even'>\n<td class='odd'>A1</td>\n<td class='odd' align='right'>3</td>\n</tr>\n"
      "<tr class='odd'>\n<td class='odd'>B2</td>\n<td class='odd' align='right'>4</td>\n</tr>\n"
      "<tr class='even'>\n<td class='odd'>C3</td>\n<td class='odd' align='right'>5</td>\n</tr>\n"
      "</table>\n</body>\n</html>\n";
  ASSERT_NE(page.find("</style>"), std::string::npos);
  EXPECT_EQ(page.substr(page.find("</style>")), Crlf(body));
  // The companion holds the visible columns as CSV, with a heading line.
  EXPECT_EQ(ReadAll(dir_.File("a.csv")), Crlf("\"Code\",\"Qty\"\n\"A1\",\"3\"\n\"B2\",\"4\"\n\"C3\",\"5\"\n"));
}

TEST_F(OutputTest, ZeroRowsAndNames) {
  const std::string file = dir_.File("none.txt");
  // With no records the heading line is still written, and both the result and the status report
  // 0.
  const OutputResult r = WriteOutput(file, Rows({}), Options(OutputFormat::Text));
  EXPECT_EQ(r.rows, 0);
  EXPECT_EQ(ReadAll(file), "Code\tQty\r\n");
  EXPECT_EQ(status_, "Output 0 records to the file " + file + ".");
  // OutputFileNameFor replaces an existing extension and appends one where there is none.
  EXPECT_EQ(OutputFileNameFor("report.csv", OutputFormat::Html), "report.htm");
  EXPECT_EQ(OutputFileNameFor("report", OutputFormat::Text), "report.txt");
  EXPECT_EQ(CompanionFileName("/tmp/a.b.htm"), "/tmp/a.csv");
  // A dot in a folder's name is not the file name's first dot.
  EXPECT_EQ(CompanionFileName("reports.v2/customers.htm"), "reports.v2/customers.csv");
  // The only dot here belongs to the folder part, so .csv is simply appended.
  EXPECT_EQ(CompanionFileName("./out"), "./out.csv");
  EXPECT_EQ(OutputFileNameFor("reports.v2/customers", OutputFormat::Html), "reports.v2/customers.htm");
  // A folder that does not exist makes creation fail, and the failure is reported through status
  // with a closing "!".
  EXPECT_FALSE(WriteOutput(dir_.File("no/such/dir.txt"), Rows({}), Options(OutputFormat::Text)).created);
  EXPECT_EQ(status_, "Could not create the output file " + dir_.File("no/such/dir.txt") + "!");
}

// Hostile values stay in their cells and cannot add markup.
TEST_F(OutputTest, HostileValues) {
  // The Qty cells hold a tab and a line break, the characters that separate cells and records in
  // text output.
  const auto rows = Rows({{"<script>alert(1)</script>", "1\t2", "h"}, {"a\"b,c", "line\nbreak", "h"}});
  const std::string txt = dir_.File("h.txt");
  ASSERT_TRUE(WriteOutput(txt, rows, Options(OutputFormat::Text, false)).created);
  // In text output a tab or line break inside a value becomes a space, so each record stays one
  // line of two cells.
  EXPECT_EQ(ReadAll(txt), Crlf("<script>alert(1)</script>\t1 2\na\"b,c\tline break\n"));
  const std::string csv = dir_.File("h.csv");
  ASSERT_TRUE(WriteOutput(csv, rows, Options(OutputFormat::Csv, false)).created);
  // Records end in CR LF; the line break inside the quoted value is the value's own.
  EXPECT_EQ(ReadAll(csv), "\"<script>alert(1)</script>\",\"1\t2\"\r\n\"a\"\"b,c\",\"line\nbreak\"\r\n");
  OutputOptions o = Options(OutputFormat::Html, true);
  // The title and the company name carry markup too, to check that they are escaped as well.
  o.entityTitle = "<b>T</b>";
  o.company = CompanyHeading{{"NAME", "Acme <i>"}, {"EMAIL", "x@y.org"}};
  // The file name itself holds a quote and angle brackets, and it ends up inside the companion
  // link's HREF.
  const std::string htm = dir_.File("x'><script>.htm");
  ASSERT_TRUE(WriteOutput(htm, rows, o).created);
  const std::string page = ReadAll(htm);
  EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  EXPECT_EQ(page.find("<b>T</b>"), std::string::npos);
  // Cell text is written as entities, while the tab in the Qty cell is kept as it is.
  EXPECT_NE(page.find("<td class='odd'>&lt;script&gt;alert(1)&lt;/script&gt;</td>\r\n"), std::string::npos);
  EXPECT_NE(page.find("<td class='odd' align='right'>1\t2</td>"), std::string::npos);
  // The quote becomes &#39;, which keeps it from closing the single-quoted HREF.
  EXPECT_NE(page.find("<A id=csv HREF='" + dir_.File("x&#39;&gt;&lt;script&gt;.csv") + "'>"), std::string::npos);
  // The heading shows only the lines with values, and its script hides exactly those.
  EXPECT_NE(page.find("    email.style.display='none';\r\n"), std::string::npos);
  EXPECT_EQ(page.find("address.style"), std::string::npos);
  EXPECT_NE(page.find(" <TR id=email class='blank'><TD class='blank'>\r\n  <p><B>Email: x@y.org</B></p>\r\n"),
            std::string::npos);
  // The date from the options appears under the report date label.
  EXPECT_NE(page.find("Report Date&nbsp;</b></br>01/02/2026</p>"), std::string::npos);
}

}  // namespace
}  // namespace varo
