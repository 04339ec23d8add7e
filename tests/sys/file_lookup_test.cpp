// Case-tolerant lookup of composed file names.
#include <gtest/gtest.h>

#include "sys/file_lookup.h"
#include "support/temp_dir.h"

namespace varo::sys {
namespace {

// Each row gives a requested name and the path found on disk, in its real case and with forward
// slashes, or nullopt. Backslashes count as separators, doubled slashes and "." parts are dropped,
// and a missing file, a missing folder along the way, or an empty name finds nothing.
TEST(FileLookup, FindsNamesWhateverTheirCaseAndSeparators) {
  test::TempDir dir;
  dir.Write("varo.ini", "x");
  dir.Write("reports/x.tpt", "y");
  dir.Write("Data/Sub/File.TXT", "z");
  const std::string& d = dir.path();
  struct Row {
    std::string name;
    std::optional<std::string> found;
  } rows[] = {
      {d + "/varo.ini", d + "/varo.ini"},
      {d + "/VARO.INI", d + "/varo.ini"},
      {d + "\\Varo.Ini", d + "/varo.ini"},
      {d + "/reports\\x.tpt", d + "/reports/x.tpt"},
      {d + "\\REPORTS\\X.TPT", d + "/reports/x.tpt"},
      {d + "/data/sub/file.txt", d + "/Data/Sub/File.TXT"},
      {d + "//DATA/./SUB/file.txt", d + "/Data/Sub/File.TXT"},
      {d + "/missing.ini", std::nullopt},
      {d + "/reports/missing/x.tpt", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(FindExistingPath(r.name), r.found) << r.name;
}

// Three names differing only in case can exist at once only on a case-sensitive file system, which
// this test assumes.
TEST(FileLookup, ExactMatchWinsAndTiesAreStable) {
  test::TempDir dir;
  dir.Write("Menu.ini", "a");
  dir.Write("MENU.INI", "b");
  dir.Write("menu.ini", "c");
  // An exact spelling is returned even when other case variants exist.
  EXPECT_EQ(FindExistingPath(dir / "menu.ini"), dir / "menu.ini");
  EXPECT_EQ(FindExistingPath(dir / "MENU.INI"), dir / "MENU.INI");
  // No exact match: the first in byte order ("MENU.INI" < "Menu.ini" < "menu.ini").
  EXPECT_EQ(FindExistingPath(dir / "menu.INI"), dir / "MENU.INI");
}

// ResolvePath also handles names that do not exist: existing folders and files take their on-disk
// case, missing parts keep the spelling given, and relative names only get their separators
// changed.
TEST(FileLookup, ResolveForNewFiles) {
  test::TempDir dir;
  dir.Write("Logs/old.log", "");
  EXPECT_EQ(ResolvePath(dir / "LOGS\\new.log"), dir / "Logs/new.log");
  EXPECT_EQ(ResolvePath(dir / "logs/OLD.LOG"), dir / "Logs/old.log");
  EXPECT_EQ(ResolvePath(dir / "none/a/b.txt"), dir / "none/a/b.txt");
  EXPECT_EQ(ResolvePath("rel\\name.txt"), "rel/name.txt");
  EXPECT_EQ(NormalizeSeparators("a\\b\\c"), "a/b/c");
}

}  // namespace
}  // namespace varo::sys
