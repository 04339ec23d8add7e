// Profile files: reading with the classic rules, edits that keep the rest of the file, odd
// content, atomic replacement, and the per-user profile.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "sys/profile.h"
#include "support/temp_dir.h"

namespace varo::sys {
namespace {

// The configuration covers a comment line before the first section, blanks around '=', a
// double-quoted value, ';' after a value, an empty value, a negative number, padded text, and
// single-quoted and mismatched quotes.
const char* const kConfig =
    "; configuration of the example\n"
    "[General]\n"
    "RecList_Cache_Size = 512\n"
    "Date_Format=\"DD/MM/YYYY\"\n"
    "Show=3 ; maximised\n"
    "Empty=\n"
    "Negative=-4\n"
    "Name=  padded value  \n"
    "\n"
    "[Exec]\n"
    "Notes=notepad.exe %f\n"
    "Quote='single'\n"
    "Mixed=\"a'\n";

struct ReadRow {
  const char* section;
  const char* key;
  const char* expected;
};

// Section and key names match whatever their case and surrounding blanks. Values are trimmed, one
// matching pair of quotes is removed while mismatched quotes stay, and ';' after a value stays
// part of it. A comment line is not a key, and a missing key or section gives the default.
TEST(Profile, ReadsWithTheClassicRules) {
  test::TempDir dir;
  const std::string file = dir.Write("VARO.INI", kConfig);
  const ReadRow rows[] = {
      {"General", "RecList_Cache_Size", "512"},
      {"general", "reclist_cache_size", "512"},
      {" GENERAL ", " RECLIST_CACHE_SIZE", "512"},
      {"General", "Date_Format", "DD/MM/YYYY"},
      {"General", "Show", "3 ; maximised"},
      {"General", "Empty", ""},
      {"General", "Name", "padded value"},
      {"Exec", "Notes", "notepad.exe %f"},
      {"Exec", "Quote", "single"},
      {"Exec", "Mixed", "\"a'"},
      {"Exec", "Missing", "dflt"},
      {"Nowhere", "Notes", "dflt"},
      {"General", "; configuration of the example", "dflt"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(GetPrivateProfileString(r.section, r.key, "dflt", file), r.expected) << r.section << "/" << r.key;
  // The default itself loses its trailing blanks.
  EXPECT_EQ(GetPrivateProfileString("x", "y", "default   ", file), "default");

  // Integers: "3 ; maximised" gives 3 from its leading digits, and an empty or missing value gives
  // the default. "-4" and the non-numeric date give 0, not the default.
  EXPECT_EQ(GetPrivateProfileInt("General", "RecList_Cache_Size", 1024, file), 512);
  EXPECT_EQ(GetPrivateProfileInt("General", "Show", 0, file), 3);
  EXPECT_EQ(GetPrivateProfileInt("General", "Empty", 7, file), 7);
  EXPECT_EQ(GetPrivateProfileInt("General", "Negative", 7, file), 0);
  EXPECT_EQ(GetPrivateProfileInt("General", "Date_Format", 7, file), 0);
  EXPECT_EQ(GetPrivateProfileInt("General", "Missing", 60, file), 60);

  // The name is found whatever its case or separators.
  EXPECT_EQ(GetPrivateProfileInt("General", "Show", 0, dir / "varo.ini"), 3);
  // Section names come in file order with their written case; key names come from a section named
  // in any case.
  EXPECT_EQ(GetPrivateProfileSectionNames(file), (std::vector<std::string>{"General", "Exec"}));
  EXPECT_EQ(GetPrivateProfileKeyNames("exec", file), (std::vector<std::string>{"Notes", "Quote", "Mixed"}));
}

// A file that does not exist reads like an empty one: defaults everywhere and no sections.
TEST(Profile, MissingFileReadsAsEmpty) {
  test::TempDir dir;
  EXPECT_EQ(GetPrivateProfileString("General", "Show", "d", dir / "none.ini"), "d");
  EXPECT_EQ(GetPrivateProfileInt("General", "Show", 5, dir / "none.ini"), 5);
  EXPECT_TRUE(GetPrivateProfileSectionNames(dir / "none.ini").empty());
}

TEST(Profile, OddContent) {
  test::TempDir dir;
  const std::string longValue(100000, 'v');
  const std::string file = dir.Write("odd.ini",
                                     "orphan=before any section\n"
                                     "[A]\r\n"
                                     "k=first\n"
                                     "K=second\n"
                                     "no equals sign here\n"
                                     "[B\n"
                                     "k=unclosed header\n"
                                     "[a]\n"
                                     "k=third\n"
                                     "only=in second A\n"
                                     "[C]\n"
                                     "long=" +
                                         longValue +
                                         "\n"
                                         "[D]\n"
                                         "last=no final line end");
  // A key before any section is not found, even when asked for under an empty section name.
  EXPECT_EQ(GetPrivateProfileString("", "orphan", "none", file), "none");
  // "K=second" differs only in case, so it counts as a duplicate of "k".
  EXPECT_EQ(GetPrivateProfileString("A", "k", "", file), "first");  // duplicates: the first wins
  EXPECT_EQ(GetPrivateProfileString("A", "only", "", file), "in second A");
  // "[B" without its bracket still opens section B; "[a]" later reopens A, so "only" is found
  // there and A is listed once.
  EXPECT_EQ(GetPrivateProfileString("B", "k", "", file), "unclosed header");
  // A 100000-character value is read whole.
  EXPECT_EQ(GetPrivateProfileString("C", "long", "", file), longValue);
  EXPECT_EQ(GetPrivateProfileString("D", "last", "", file), "no final line end");
  EXPECT_EQ(GetPrivateProfileSectionNames(file), (std::vector<std::string>{"A", "B", "C", "D"}));

  // Writing into such a file changes only the key concerned.
  ASSERT_TRUE(WritePrivateProfileString("D", "added", "1", file));
  ASSERT_TRUE(WritePrivateProfileString("A", "k", "replaced", file));
  EXPECT_EQ(GetPrivateProfileString("A", "k", "", file), "replaced");
  EXPECT_EQ(GetPrivateProfileString("D", "last", "", file), "no final line end");
  EXPECT_EQ(GetPrivateProfileString("D", "added", "", file), "1");
  EXPECT_EQ(GetPrivateProfileString("C", "long", "", file), longValue);
  EXPECT_EQ(GetPrivateProfileString("", "orphan", "none", file), "none");
  const std::string text = test::TempDir::ReadFile(file);
  EXPECT_NE(text.find("orphan=before any section\n"), std::string::npos);
  EXPECT_NE(text.find("K=second\n"), std::string::npos);
  EXPECT_NE(text.find("no equals sign here\n"), std::string::npos);
}

TEST(Profile, WritesKeepCommentsAndOrder) {
  test::TempDir dir;
  const std::string file = dir.Write("varo.ini", kConfig);
  // Replacing keeps the key's written spelling "Show" but drops the old value's trailing ";
  // maximised".
  ASSERT_TRUE(WritePrivateProfileString("general", "SHOW", "1", file));             // replace
  // A new key goes after the section's last key, before the blank line that ends it.
  ASSERT_TRUE(WritePrivateProfileString("General", "Login_Time_Out", "30", file));  // add
  // A new section is added at the end of the file.
  ASSERT_TRUE(WritePrivateProfileString("Network", "Server", "db1", file));         // new section
  EXPECT_EQ(test::TempDir::ReadFile(file),
            "; configuration of the example\n"
            "[General]\n"
            "RecList_Cache_Size = 512\n"
            "Date_Format=\"DD/MM/YYYY\"\n"
            "Show=1\n"
            "Empty=\n"
            "Negative=-4\n"
            "Name=  padded value  \n"
            "Login_Time_Out=30\n"
            "\n"
            "[Exec]\n"
            "Notes=notepad.exe %f\n"
            "Quote='single'\n"
            "Mixed=\"a'\n"
            "[Network]\n"
            "Server=db1\n");

  // Deleting matches section and key in any case, and deleting the key from a section that does
  // not exist still returns true.
  ASSERT_TRUE(DeletePrivateProfileKey("GENERAL", "negative", file));
  EXPECT_EQ(GetPrivateProfileString("General", "Negative", "gone", file), "gone");
  // Deleting a section removes its header and all its keys.
  ASSERT_TRUE(DeletePrivateProfileSection("exec", file));
  EXPECT_EQ(GetPrivateProfileSectionNames(file), (std::vector<std::string>{"General", "Network"}));
  EXPECT_TRUE(DeletePrivateProfileKey("None", "x", file));
}

TEST(Profile, WriteCreatesTheFileAndKeepsLineEnds) {
  test::TempDir dir;
  // A new file is created with LF line ends.
  ASSERT_TRUE(WritePrivateProfileString("VARO", "Last Script", "a b.sql", dir / "new.ini"));
  EXPECT_EQ(test::TempDir::ReadFile(dir / "new.ini"), "[VARO]\nLast Script=a b.sql\n");

  const std::string crlf = dir.Write("crlf.ini", "[S]\r\na=1\r\n");
  // In a file with CRLF line ends, the added line gets CRLF too.
  ASSERT_TRUE(WritePrivateProfileString("S", "b", "2", crlf));
  EXPECT_EQ(test::TempDir::ReadFile(crlf), "[S]\r\na=1\r\nb=2\r\n");

  // A differently-cased existing file is updated, not shadowed by a new one.
  dir.Write("menu.ini", "[Menus]\nMenu0=&File\n");
  // The name spelled in upper case finds and updates the existing "menu.ini" instead of creating a
  // second file.
  ASSERT_TRUE(WritePrivateProfileString("Menus", "Menu1", "&Edit", dir / "MENU.INI"));
  EXPECT_FALSE(std::filesystem::exists(dir / "MENU.INI"));
  EXPECT_EQ(GetPrivateProfileString("menus", "menu1", "", dir / "menu.ini"), "&Edit");
}

// Refused: a value holding a line break, keys holding '=', empty or looking like a header, and
// section names holding ']' or a carriage return. The file is left byte for byte as it was.
TEST(Profile, RefusesTextThatWouldBreakTheFileStructure) {
  test::TempDir dir;
  const std::string file = dir.Write("p.ini", "[S]\na=1\n");
  EXPECT_FALSE(WritePrivateProfileString("S", "a", "x\n[Evil]\nk=v", file));
  EXPECT_FALSE(WritePrivateProfileString("S", "a=b", "x", file));
  EXPECT_FALSE(WritePrivateProfileString("S", "", "x", file));
  EXPECT_FALSE(WritePrivateProfileString("S", "[T]", "x", file));
  EXPECT_FALSE(WritePrivateProfileString("S]x", "a", "x", file));
  EXPECT_FALSE(WritePrivateProfileString("S\rX", "a", "x", file));
  EXPECT_EQ(test::TempDir::ReadFile(file), "[S]\na=1\n");
}

TEST(Profile, FailedWriteLeavesTheOldFile) {
  test::TempDir dir;
  const std::string big(20000, 'x');
  const std::string original = "[S]\na=1\nbig=" + big + "\n";
  const std::string file = dir.Write("p.ini", original);
  ::chmod(file.c_str(), 0640);
  // The hook is told how many bytes have been written so far; returning false once 8192 bytes are
  // reached makes the write fail partway through.
  SetProfileWriteHook([](size_t written) { return written < 8192; });
  EXPECT_FALSE(WritePrivateProfileString("S", "a", "2", file));
  SetProfileWriteHook({});
  EXPECT_EQ(test::TempDir::ReadFile(file), original);
  // No temporary file is left behind.
  int entries = 0;
  // Only p.ini remains in the folder, so the failed write cleaned up its partial file.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) ++entries, (void)e;
  EXPECT_EQ(entries, 1);

  // A successful write keeps the file's permissions.
  ASSERT_TRUE(WritePrivateProfileString("S", "a", "2", file));
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The rewritten file keeps the original 0640 mode instead of the default mode of a newly made
  // file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A process that dies in the middle of a write (no clean-up at all) leaves the old file.
TEST(Profile, CrashDuringWriteLeavesTheOldFile) {
  test::TempDir dir;
  const std::string original = "[S]\na=1\nbig=" + std::string(20000, 'x') + "\n";
  const std::string file = dir.Write("p.ini", original);
  // The child's hook ends the process with _exit(0) once 8192 bytes are written, with no clean-up.
  // If the write finishes uninterrupted, the child exits with 1, so the parent's status check
  // proves the interruption really happened.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetProfileWriteHook([](size_t written) {
      if (written >= 8192) ::_exit(0);
      return true;
    });
    (void)WritePrivateProfileString("S", "a", "2", file);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the write was not interrupted";
  // Both the bytes and a normal read show the old content.
  EXPECT_EQ(test::TempDir::ReadFile(file), original);
  EXPECT_EQ(GetPrivateProfileString("S", "a", "", file), "1");
}

TEST(Profile, WriteThroughASymbolicLinkKeepsTheLink) {
  test::TempDir dir;
  const std::string target = dir.Write("real/varo.ini", "[S]\na=1\n");
  const std::string link = dir / "link.ini";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  // Writing through the link updates the target, and the link itself stays a symbolic link.
  ASSERT_TRUE(WritePrivateProfileString("S", "a", "2", link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(test::TempDir::ReadFile(target), "[S]\na=2\n");
}

// The user profile lives at XDG_CONFIG_HOME/varo/profile.ini. It reads as empty before the first
// write, and the write creates it; the variable is restored at the end.
TEST(Profile, UserProfileLivesInTheConfigurationFolder) {
  test::TempDir dir;
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string savedValue = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(UserProfilePath(), dir / "varo/profile.ini");
  EXPECT_EQ(GetProfileString("LANTERN", "InstallPath", ""), "");
  ASSERT_TRUE(WriteProfileString("LANTERN", "InstallPath", "/opt/lantern"));
  ASSERT_TRUE(WriteProfileString("VARO", "Last Script", "upgrade.sql"));
  EXPECT_EQ(GetProfileString("lantern", "installpath", ""), "/opt/lantern");
  EXPECT_EQ(GetProfileString("VARO", "Last Script", ""), "upgrade.sql");
  EXPECT_EQ(GetProfileInt("VARO", "Missing", 9), 9);
  EXPECT_TRUE(std::filesystem::exists(dir / "varo/profile.ini"));
  if (saved)
    ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

// The document itself, for the edits a file write would make.
TEST(ProfileDocument, NewKeyGoesAfterTheSectionsLastLine) {
  // Set places the new key right after the section's last key line, ahead of the blank lines
  // before [B].
  auto doc = ProfileDocument::Parse("[A]\nx=1\n\n\n[B]\ny=2\n");
  ASSERT_TRUE(doc.Set("a", "z", "3"));
  EXPECT_EQ(doc.Serialize(), "[A]\nx=1\nz=3\n\n\n[B]\ny=2\n");
  // The three bytes before the first header do not hide section A from Get, and Serialize writes
  // them back in front.
  auto bom = ProfileDocument::Parse("\xEF\xBB\xBF[A]\nx=1\n");
  EXPECT_EQ(bom.Get("A", "x"), "1");
  ASSERT_TRUE(bom.Set("A", "x", "2"));
  EXPECT_EQ(bom.Serialize(), "\xEF\xBB\xBF[A]\nx=2\n");
}

}  // namespace
}  // namespace varo::sys
