// The user's own folders: made owner-only, or refused when a folder of that name is a link or
// someone else's; the runtime folder and the configuration folder from the environment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "sys/process.h"
#include "sys/user_folders.h"

namespace varo::sys {
namespace {

using test::TempDir;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Restores an environment variable at the end of a test.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    had_ = v != nullptr;
    value_ = v ? v : "";
  }
  ~SavedVariable() {
    if (had_)
      ::setenv(name_, value_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string value_;
  bool had_ = false;
};

TEST(OwnerOnlyFolder, MadeCheckedOrRefused) {
  struct Case {
    const char* name;
    std::function<void(const TempDir& t, const std::string& path)> arrange;
    bool root;  // needs root (changes an owner)
    bool usable;
  };
  const std::vector<Case> cases = {
      {"missing: made", [](const TempDir&, const std::string&) {}, false, true},
      {"the user's, open to others: made owner-only",
       [](const TempDir&, const std::string& p) {
         ::mkdir(p.c_str(), 0777);
         ::chmod(p.c_str(), 0777);
       },
       false, true},
      {"a link to a folder of the user's",
       [](const TempDir& t, const std::string& p) {
         ::mkdir((t / "real").c_str(), 0700);
         std::filesystem::create_directory_symlink(t / "real", p);
       },
       false, false},
      {"a file", [](const TempDir& t, const std::string&) { t.Write("folder", "x"); }, false, false},
      {"another user's",
       [](const TempDir&, const std::string& p) {
         ::mkdir(p.c_str(), 0700);
         (void)!::chown(p.c_str(), 65534, 65534);
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.root && ::geteuid() != 0) continue;
    TempDir t;
    const std::string path = t / "folder";
    c.arrange(t, path);
    std::string problem;
    EXPECT_EQ(MakeOwnerOnlyFolder(path, &problem), c.usable) << problem;
    if (c.usable) {
      EXPECT_EQ(ModeOf(path), static_cast<mode_t>(S_IFDIR | 0700) & 07777);
    } else {
      EXPECT_NE(problem.find(path), std::string::npos) << problem;
    }
  }
}

TEST(PrivateFolder, RefusesAFolderOthersCanWrite) {
  TempDir t;
  const std::string path = t / "a/b/varo";
  EXPECT_TRUE(MakePrivateFolder(path, nullptr));
  EXPECT_EQ(ModeOf(path), 0700u);
  ::chmod(path.c_str(), 0755);  // readable is fine: the files hold their own modes
  EXPECT_TRUE(MakePrivateFolder(path, nullptr));
  ::chmod(path.c_str(), 0777);
  std::string problem;
  EXPECT_FALSE(MakePrivateFolder(path, &problem));
  EXPECT_NE(problem.find("written by other users"), std::string::npos) << problem;
}

TEST(UserFolders, RuntimeAndConfigurationFoldersFromTheEnvironment) {
  SavedVariable runtime("XDG_RUNTIME_DIR"), config("XDG_CONFIG_HOME"), home("HOME");
  TempDir t;
  const std::string fallback = "/tmp/varo-" + std::to_string(::getuid());
  ::setenv("XDG_RUNTIME_DIR", t.path().c_str(), 1);
  ::chmod(t.path().c_str(), 0700);
  EXPECT_EQ(UserRuntimeFolder(), t.path());
  // Not owner-only, relative, or missing: the program's own folder in /tmp, made and checked.
  for (const char* value : {"open", "relative/run", ""}) {
    SCOPED_TRACE(value);
    if (std::string(value) == "open") {
      ::chmod(t.path().c_str(), 0755);
      ::setenv("XDG_RUNTIME_DIR", t.path().c_str(), 1);
    } else {
      ::setenv("XDG_RUNTIME_DIR", value, 1);
    }
    EXPECT_EQ(UserRuntimeFolder(), fallback);
    EXPECT_EQ(ModeOf(fallback), 0700u);
  }
  ::chmod(t.path().c_str(), 0700);

  ::setenv("HOME", t.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(UserConfigFolder(), t.path() + "/.config/varo");
  ::setenv("XDG_CONFIG_HOME", (t / "conf").c_str(), 1);
  EXPECT_EQ(UserConfigFolder(), t / "conf/varo");
}

// Variables handed to one child reach that child only, replacing ours of the same name.
TEST(StartProcess, EnvironmentForTheChildAlone) {
  SavedVariable out("VARO_ECHO_OUT"), status("VARO_ECHO_STATUS");
  TempDir t;
  ::setenv("VARO_ECHO_OUT", (t / "ours").c_str(), 1);
  ::unsetenv("VARO_ECHO_STATUS");
  const ProcessResult r = StartProcess(VARO_ECHO_ARGS, {"x"}, WaitMode::UntilExit,
                                       {"VARO_ECHO_OUT=" + (t / "child"), "VARO_ECHO_STATUS=7"});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(TempDir::ReadFile(t / "child"), "x\n");
  EXPECT_FALSE(std::filesystem::exists(t / "ours"));
  EXPECT_EQ(std::getenv("VARO_ECHO_STATUS"), nullptr);
  EXPECT_EQ(std::string(std::getenv("VARO_ECHO_OUT")), t / "ours");
}

// A child gets a clean signal state and none of this program's descriptors, whatever this thread
// blocks or leaves open; its output is captured.
TEST(StartProcess, ChildrenGetNoBlockedSignalsNorOurDescriptors) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGINT);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  TempDir t;
  const int leaked = ::open(t.Write("open", "x").c_str(), O_RDONLY);  // without O_CLOEXEC
  ASSERT_GE(leaked, 0);
  std::string out;
  const bool ok =
      CaptureOutput("sh", {"-c", "grep SigBlk /proc/self/status; ls /proc/self/fd"}, std::chrono::seconds(10), &out);
  ::close(leaked);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_TRUE(ok) << out;
  EXPECT_NE(out.find("SigBlk:\t0000000000000000\n"), std::string::npos) << out;
  // 0, 1, 2 and the folder ls itself reads.
  EXPECT_NE(out.find("\n0\n1\n2\n3\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\n4\n"), std::string::npos) << out;
  EXPECT_TRUE(StartDetached("true", {}));
  EXPECT_FALSE(StartDetached("no-such-program-here", {}));
}

}  // namespace
}  // namespace varo::sys
