// The example report plug-in through the application's loader: InitLibrary with the configuration
// file, RunReport writing the table that [Reports] names as reports/<name>.pdf beside it, read
// over ODBC from the SQLite database that [Network] names; a name or table that could leave its
// place (a path, SQL) writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/report_library.h"
#include "sys/process.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "support/temp_dir.h"

namespace varo::testing {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A configuration naming a table of 60 customers in an SQLite database beside it.
void WriteShop(test::TempDir& dir) {
  dir.Write("shop.ini",
            "[Network]\nDriver=SQLite3\nDatabase=shop\n\n[Reports]\n"
            "CustomerReport=Customers\nEvilReport=Customers; DROP TABLE Customers\n");
  TSqlEnvironment env;
  TSqlConnection c(env);
  ASSERT_TRUE(SqlSucceeded(c.ConnectDriver("DRIVER={SQLite3};DATABASE=" + dir.File("shop.db"), 1))) << c.Message();
  TSqlStatement s(c);
  ASSERT_TRUE(SqlSucceeded(s.ExecDirect("CREATE TABLE Customers (CustomerNo INTEGER PRIMARY KEY, Name VARCHAR(40))")));
  std::string rows = "INSERT INTO Customers VALUES ";
  for (int i = 1; i <= 60; ++i)
    rows += (i > 1 ? "," : "") + std::string("(") + std::to_string(i) + ",'Customer " + std::to_string(i) + "')";
  TSqlStatement insert(c);
  ASSERT_TRUE(SqlSucceeded(insert.ExecDirect(rows))) << insert.Message();
}

// The written PDF reaches the person through the program's file opener (the browser display),
// never through a desktop viewer the plug-in starts itself, even where a desktop is announced.
TEST(ReportPlugin, HandsTheWrittenPdfToTheProgramsFileOpener) {
  unsetenv("VARO_REPORT_CONNECT");
  test::TempDir dir;
  std::filesystem::copy_file(REPORT_PLUGIN, dir.File("report.so"));
  WriteShop(dir);
  if (HasFatalFailure()) return;
  // A desktop is announced, with a stand-in viewer (so that nothing real is started should the
  // plug-in try one).
  const std::string bin = dir.File("bin");
  std::filesystem::create_directory(bin);
  dir.Write("bin/xdg-open", "#!/bin/sh\necho \"$@\" > " + dir.File("xdg-open-ran") + "\n");
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  setenv("DISPLAY", ":97", 1);
  std::vector<std::string> opened;
  sys::SetFileOpener([&opened](const std::string& file) {
    opened.push_back(file);
    return true;
  });
  struct Restore {
    std::string path;
    ~Restore() {
      FreeReportLibrary();
      sys::SetFileOpener(nullptr);
      setenv("PATH", path.c_str(), 1);
      unsetenv("DISPLAY");
    }
  } restore{path};

  ASSERT_TRUE(LoadReportLibrary(0, dir.path(), dir.File("shop.INI")));
  EXPECT_TRUE(CallRunReport(0, "CustomerReport"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(std::filesystem::canonical(opened[0]), std::filesystem::canonical(dir.File("reports/CustomerReport.pdf")));
  EXPECT_EQ(ReadAll(opened[0]).substr(0, 5), "%PDF-");
  // A report that writes nothing opens nothing.
  EXPECT_TRUE(CallRunReport(0, "NoSuchReport"));
  EXPECT_EQ(opened.size(), 1u);
}

TEST(ReportPlugin, WritesTheNamedTableAsAPdfAndRefusesNamesThatCouldLeaveTheirPlace) {
  unsetenv("DISPLAY");  // no viewer started here
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("VARO_REPORT_CONNECT");
  test::TempDir dir;
  std::filesystem::copy_file(REPORT_PLUGIN, dir.File("report.so"));
  WriteShop(dir);
  if (HasFatalFailure()) return;

  // The application names its configuration "<model>.INI"; the plug-in gets the file as it is.
  ASSERT_TRUE(LoadReportLibrary(0, dir.path(), dir.File("shop.INI")));
  EXPECT_TRUE(CallRunReport(0, "CustomerReport"));
  const std::string pdf = ReadAll(dir.File("reports/CustomerReport.pdf"));
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(CountOf(pdf, "/Type /Page\n") + CountOf(pdf, "/Type /Page "), 2u) << "60 rows take two pages";

  // A table that is not a plain name, a name that is a path, a name not in [Reports]: nothing.
  for (const char* name : {"EvilReport", "../CustomerReport", "NoSuchReport"}) {
    EXPECT_TRUE(CallRunReport(0, name));  // the plug-in was called; it refused
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("reports/EvilReport.pdf")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("CustomerReport.pdf")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("reports/NoSuchReport.pdf")));
  std::filesystem::remove(dir.File("reports/CustomerReport.pdf"));
  EXPECT_TRUE(CallRunReport(0, "CustomerReport")) << "the table is still there";
  EXPECT_TRUE(std::filesystem::exists(dir.File("reports/CustomerReport.pdf")));
  FreeReportLibrary();
}

}  // namespace
}  // namespace varo::testing
