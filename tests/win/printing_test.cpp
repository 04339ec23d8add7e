// Printer DCs: pages drawn into a PDF whose text pdftotext reads, word-wrapped DrawText, device
// capabilities, spooling to a queue, and the DC the print dialog returns.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "win_fixture.h"

using namespace win;

namespace {

// Runs pdftotext in layout mode writing to stdout ("-") with stderr discarded, and collects all of
// its output; if the process cannot be started the result is empty, which makes the text checks
// fail.
std::string PdfText(const std::string& path) {
  std::string out;
  std::string cmd = "pdftotext -layout '" + path + "' - 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Drops spaces and newlines so the wrapped paragraph matches its source text however pdftotext
// breaks and spaces the lines.
std::string Squeeze(std::string s) {  // layout spacing aside
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n') out += c;
  return out;
}

class PrintingTest : public wintest::WinTest {
 protected:
  // Clears both hooks so lambdas that capture a test's locals cannot outlive it or leak into later
  // tests.
  void TearDown() override {
    SetPrintSpooler(nullptr);
    SetPrintQueueSource(nullptr);
    wintest::WinTest::TearDown();
  }
};

TEST_F(PrintingTest, PagesBecomeAPdfWithTheTextDrawn) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) missing";
  DEVMODEA mode;
  mode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  mode.dmPaperSize = DMPAPER_A4;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  HDC dc = CreateDCA("pdf", kPdfFileDestination, "FILE:", &mode);
  ASSERT_NE(dc, 0u);
  // 210 mm is 8.27 inches, times 300 gives 2480; 297 mm gives 3507.9, rounded to 3508.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2480);  // A4 at 300 per inch
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3508);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
  std::string path = ::testing::TempDir() + "report.pdf";
  // Removes any earlier run's file so only this run's output can satisfy the checks.
  std::filesystem::remove(path);
  DOCINFOA doc;
  doc.lpszDocName = "Stock report";
  doc.lpszOutput = path.c_str();
  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  SelectObject(dc, CreateFontA(-50, 0, 0, 0, FW_BOLD, 0, 1, 0, 0, 0, 0, 0, 0, "Arial"));
  EXPECT_TRUE(TextOutA(dc, 200, 200, "Invoice 42", -1));
  SelectObject(dc, CreateFontA(-42, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman"));
  const char* text = "Seventeen crates of assorted widgets were delivered to the northern warehouse on Tuesday";
  // A zero-height rect: DT_CALCRECT grows its bottom to the wrapped height, checked below against
  // the returned height.
  RECT measure{200, 400, 800, 400};
  int calc = DrawTextA(dc, text, -1, &measure, DT_WORDBREAK | DT_CALCRECT);
  RECT box{200, 400, 800, 1400};
  int drawn = DrawTextA(dc, text, -1, &box, DT_WORDBREAK);
  SIZE line;
  GetTextExtentPoint32A(dc, "x", 1, &line);
  EXPECT_EQ(calc, drawn);
  EXPECT_GE(drawn, 3 * line.cy);  // wrapped over several lines
  EXPECT_EQ(measure.bottom - measure.top, calc);
  MoveToEx(dc, 200, 1500, nullptr);
  EXPECT_TRUE(LineTo(dc, 2000, 1500));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  TextOutA(dc, 200, 200, "Page two", -1);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));

  std::string pdf = PdfText(path);
  EXPECT_NE(pdf.find("Invoice 42"), std::string::npos) << pdf;
  EXPECT_NE(Squeeze(pdf).find(Squeeze(text)), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("Page two"), std::string::npos);
  // pdftotext ends each page with a form feed, so a first and a last form feed that differ prove
  // at least two pages.
  EXPECT_NE(pdf.find('\f'), pdf.rfind('\f'));  // two pages
}

TEST_F(PrintingTest, AQueueGetsThePdfAndNothingIsLeftBehind) {
  std::string queue, spooled;
  int copies = 0;
  bool existed = false;
  // Runs at EndDoc with the queue, the temporary PDF and the copy count; the file size is checked
  // here because the file is gone once EndDoc returns.
  SetPrintSpooler([&](const std::string& q, const std::string& pdf, int n) {
    queue = q, spooled = pdf, copies = n;
    existed = std::filesystem::file_size(pdf) > 100;
    return true;
  });
  DEVMODEA mode;
  mode.dmFields = DM_COPIES;
  mode.dmCopies = 2;
  HDC dc = CreateDCA("lp", "office", "", &mode);
  DOCINFOA doc;
  ASSERT_GT(StartDocA(dc, &doc), 0);
  StartPage(dc);
  TextOutA(dc, 10, 10, "Hello", 5);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(queue, "office");
  EXPECT_EQ(copies, 2);
  EXPECT_TRUE(existed);
  EXPECT_FALSE(std::filesystem::exists(spooled));  // the spool file is removed

  // A spooler that returns false makes EndDoc fail with SP_ERROR.
  SetPrintSpooler([](const std::string&, const std::string&, int) { return false; });  // lp refused it
  ASSERT_GT(StartDocA(dc, &doc), 0);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  ASSERT_GT(StartDocA(dc, &doc), 0);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document any more
  DeleteDC(dc);
  // The "winspool" driver name gives no DC.
  EXPECT_EQ(CreateDCA("winspool", "x", "", nullptr), 0u);
}

TEST_F(PrintingTest, ThePrintDialogReturnsAPrinterDc) {
  // Supplies the queues the print dialog lists, so OK has a printer to return a DC for.
  SetPrintQueueSource([] { return std::vector<std::string>{"office"}; });
  PRINTDLGA pd;
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_RETURNDC | PD_NOSELECTION;
  driver.WhenModal([](HeadlessDriver& d) { d.Click(GetDlgItem(d.TopModalDialog(), IDOK)); });
  ASSERT_TRUE(PrintDlgA(&pd));
  ASSERT_NE(pd.hDC, 0u);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 2480);
  DeleteDC(pd.hDC);
  // The dialog hands back device-mode and device-name handles that the caller frees.
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
}

}  // namespace
