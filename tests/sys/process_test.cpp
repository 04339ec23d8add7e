// Command-line splitting, starting programs without a shell, open and print actions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "sys/process.h"
#include "support/temp_dir.h"

namespace varo::sys {
namespace {

using Args = std::vector<std::string>;

// Rows: the program ends at the first blank unless it is quoted. Quotes group text; doubled quotes
// inside quotes give one quote; a backslash before a quote escapes it; a pair of backslashes
// before a quote becomes one; backslashes elsewhere stay. Shell characters are plain text, and a
// tab does not end the program.
TEST(CommandLine, ProgramAndArguments) {
  struct Row {
    const char* line;
    const char* program;
    Args args;
  } rows[] = {
      {"notepad.exe \"a b\"", "notepad.exe", {"a b"}},
      {"notepad.exe", "notepad.exe", {}},
      {"C:\\Program Files\\App\\app.exe -x \"y z\"", "C:\\Program Files\\App\\app.exe", {"-x", "y z"}},
      {"lp -d office file.txt", "lp", {"-d", "office", "file.txt"}},
      {"\"/opt/my app/run\" one", "/opt/my app/run", {"one"}},
      {"  vi  a   b ", "vi", {"a", "b"}},
      {"prog a\"b c\"d", "prog", {"ab cd"}},
      {"prog \"\" x", "prog", {"", "x"}},
      {"prog \"say \"\"hi\"\"\"", "prog", {"say \"hi\""}},
      {"prog a\\\"b", "prog", {"a\"b"}},
      {"prog a\\\\\"b c\"", "prog", {"a\\b c"}},
      {"prog a\\\\b", "prog", {"a\\\\b"}},
      {"prog $(rm -rf x);`id`|&>", "prog", {"$(rm", "-rf", "x);`id`|&>"}},
      {"prog\ttab", "prog\ttab", {}},  // only a blank ends the program
      {"", "", {}},
  };
  for (const auto& r : rows) {
    CommandLine cl = ParseCommandLine(r.line);
    EXPECT_EQ(cl.program, r.program) << r.line;
    EXPECT_EQ(cl.arguments, r.args) << r.line;
  }
}

// Each test points the echo helper's output at args.txt in its own folder, clears any chosen exit
// status, and saves PATH so that TearDown can restore it.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = dir_ / "args.txt";
    ::setenv("VARO_ECHO_OUT", out_.c_str(), 1);
    ::unsetenv("VARO_ECHO_STATUS");
    savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  }
  void TearDown() override {
    ::unsetenv("VARO_ECHO_OUT");
    ::unsetenv("VARO_ECHO_STATUS");
    ::setenv("PATH", savedPath_.c_str(), 1);
  }
  // The result is empty until the helper has written its arguments.
  std::string Recorded() const { return test::TempDir::ReadFile(out_); }
  // Installs the echo helper under `name` in a folder put first on PATH.
  std::string Install(const std::string& name) {
    // The helper binary at VARO_ECHO_ARGS is copied under the given name, and its folder is put
    // first on PATH so it is found before any system program of that name.
    std::string bin = dir_ / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(VARO_ECHO_ARGS, bin + "/" + name, std::filesystem::copy_options::overwrite_existing);
    ::setenv("PATH", (bin + ":" + savedPath_).c_str(), 1);
    return bin + "/" + name;
  }

  test::TempDir dir_;
  std::string out_;
  std::string savedPath_;
};

TEST_F(ProcessTest, StartsWithoutAShellAndWaits) {
  // Each argument would mean something to a shell. Recorded verbatim, they show no shell is
  // involved: $HOME is not expanded, the single quotes stay, the backquotes run nothing, and
  // "q""q" becomes q"q.
  const std::string line = std::string(VARO_ECHO_ARGS) + " \"a b\" $HOME ';' `x` \"q\"\"q\"";
  ProcessResult r = StartProgram(line, WaitMode::UntilExit);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Recorded(), "a b\n$HOME\n';'\n`x`\nq\"q\n");

  ::setenv("VARO_ECHO_STATUS", "7", 1);
  // StartProcess takes the program and an argument vector directly, and passes the helper's exit
  // status, 7, back as exitCode.
  EXPECT_EQ(StartProcess(VARO_ECHO_ARGS, {}, WaitMode::UntilExit).exitCode, 7);
}

TEST_F(ProcessTest, ExeNamesAndPathLookup) {
  Install("varo-notepad");
  // "varo-notepad.exe" is not there; the name without ".exe" is.
  ProcessResult r = StartProgram("varo-notepad.exe \"a b\"", WaitMode::UntilExit);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(Recorded(), "a b\n");
  // The lookup also tolerates the upper-case spelling.
  ASSERT_TRUE(FindProgram("VARO-NOTEPAD.EXE").has_value());

  ProcessResult missing = StartProgram("no-such-program-anywhere.exe x", WaitMode::UntilExit);
  EXPECT_FALSE(missing.started);
  // When no program is found, error holds the errno value ENOENT.
  EXPECT_EQ(missing.error, ENOENT);
}

TEST_F(ProcessTest, NoWaitReturnsAtOnceAndTheProgramStillRuns) {
  ProcessResult r = StartProgram(std::string(VARO_ECHO_ARGS) + " later", WaitMode::NoWait);
  ASSERT_TRUE(r.started);
  // NoWait returns before the child has written, so this polls for up to 500 rounds of 10 ms,
  // about five seconds.
  for (int i = 0; i < 500 && Recorded() != "later\n"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Recorded(), "later\n");
}

TEST_F(ProcessTest, OpenHandsOneArgumentToXdgOpen) {
  // The fake opener records the single argument it receives.
  Install("xdg-open");
  const std::string doc = dir_.Write("Reports/Out.htm", "<p>");
  // The document name is resolved to its on-disk case and separators before it is handed over.
  EXPECT_TRUE(OpenWithAssociatedProgram(dir_ / "reports\\out.HTM"));
  EXPECT_EQ(Recorded(), doc + "\n");
  // A URL is passed unchanged as one argument, spaces and shell characters included.
  EXPECT_TRUE(OpenWithAssociatedProgram("https://example.org/a b?x=1;y=$(id)"));
  EXPECT_EQ(Recorded(), "https://example.org/a b?x=1;y=$(id)\n");

  // A relative name that looks like an option is passed as an absolute path.
  std::filesystem::path old = std::filesystem::current_path();
  // The working folder changes so that the relative "-rf.txt" names the file just written; it is
  // restored before the recorded path is compared.
  std::filesystem::current_path(dir_.path());
  dir_.Write("-rf.txt", "");
  EXPECT_TRUE(OpenWithAssociatedProgram("-rf.txt"));
  std::filesystem::current_path(old);
  EXPECT_EQ(Recorded(), dir_ / "-rf.txt\n");

  // A missing file gives false, and so does the opener exiting with status 3.
  EXPECT_FALSE(OpenWithAssociatedProgram(dir_ / "missing.txt"));
  ::setenv("VARO_ECHO_STATUS", "3", 1);
  EXPECT_FALSE(OpenWithAssociatedProgram(doc));
}

TEST_F(ProcessTest, PrintUsesThePrintQueue) {
  ::setenv("PATH", (dir_ / "empty-bin").c_str(), 1);
  EXPECT_FALSE(PrintQueueAvailable());
  const std::string doc = dir_.Write("out.txt", "x");
  EXPECT_FALSE(PrintFile(doc));
  Install("lp");
  EXPECT_TRUE(PrintQueueAvailable());
  EXPECT_TRUE(PrintFile(doc));
  EXPECT_EQ(Recorded(), doc + "\n");
  // A missing document is not printed, even when lp is present.
  EXPECT_FALSE(PrintFile(dir_ / "missing.txt"));
}

}  // namespace
}  // namespace varo::sys
