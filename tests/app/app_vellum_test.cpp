// The link with the report program, against the stand-in peer (tests/app/vellum_peer.cpp) on a
// socket in a scratch runtime folder: not running, not found, not answering (silent or trickling),
// busy, a failed run, the wait while it is busy, the windows working during a wait, malformed
// lines, the acknowledgement reaching the window that asked, and what the started program is
// handed (database argument, password in its environment only, show state); the show state of a
// RUN command's program.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_state.h"
#include "app/command_runner.h"
#include "app/vellum_link.h"
#include "config/connection_settings.h"
#include "config/settings.h"
#include "app_fixture.h"
#include "forms/edit/edit_dlg.h"
#include "forms/templates/attribute_layout.h"
#include "model/model.h"
#include "records/record.h"
#include "win/win.h"

extern char** environ;

namespace varo::apptest {
namespace {

using namespace win;

// The peer as a child process; its standard output (the "ready" line, then every request it
// received) comes back through a pipe.
class Peer {
 public:
  Peer(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all = {VELLUM_PEER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, VELLUM_PEER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Peer() { Stop(); }

  // True once the peer listens (waits up to ten seconds, a safety net only).
  bool WaitReady() {
    while (output_.find("ready\n") == std::string::npos) {
      if (!ReadSome(10000)) return false;
    }
    return true;
  }
  // Ends the peer (when still running) and returns every line it received.
  std::vector<std::string> Received() {
    Stop();
    while (ReadSome(10000)) {}
    std::vector<std::string> lines;
    size_t start = output_.find("ready\n");
    start = start == std::string::npos ? 0 : start + 6;
    while (start < output_.size()) {
      size_t end = output_.find('\n', start);
      if (end == std::string::npos) break;
      lines.push_back(output_.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  pid_t pid() const { return pid_; }

 private:
  bool ReadSome(int ms) {
    if (out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char buffer[4096];
    ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  pid_t pid_ = -1;
  int out_ = -1;
  std::string output_;
};

int acksSeen = 0;
// Whether the test's own message was handled while the link waited: inside the call and before
// any box (a box's modal loop handles messages too).
win::HeadlessDriver* theDriver = nullptr;
bool insideRun = false;
int handledWhileWaiting = -1;
constexpr win::UINT kTestMessage = WM_USER + 77;
win::LRESULT AckWindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  if (msg != 0 && msg == App().msgVellumAck) ++acksSeen;
  if (msg == kTestMessage) handledWhileWaiting = insideRun && theDriver->Snapshot().modalDepth == 0 ? 1 : 0;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

win::HWND MakeAckWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = AckWindowProc;
  wc.lpszClassName = "VellumAckTest";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "VellumAckTest", "Orders", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
}

class VellumTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime_ = runtime ? runtime : "";
    hadRuntime_ = runtime != nullptr;
    ::setenv("XDG_RUNTIME_DIR", runtimeDir.path().c_str(), 1);
    WriteApplication(false, "[VELLUM]\nFilename=vellum\nOptions=/Q\n");
    driver.AnswerMessageBox(IDYES);
    int code = -1;
    ASSERT_EQ(Start(&code), StartResult::Running);
    socket = VellumSocketPath();
  }
  void TearDown() override {
    ResetLaunchers();
    AppTest::TearDown();
    if (hadRuntime_)
      ::setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }

  test::TempDir runtimeDir;
  std::string socket;

 private:
  std::string savedRuntime_;
  bool hadRuntime_ = false;
};

TEST_F(VellumTest, SocketFolderIsTheUsersOwn) {
  EXPECT_EQ(socket, runtimeDir.path() + "/varo-vellum/vellum.sock");
  struct stat st {};
  ASSERT_EQ(::stat((runtimeDir.path() + "/varo-vellum").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Every way a run is refused: the box, and that the run reports failure.
TEST_F(VellumTest, RefusedRunsShowTheirBoxes) {
  struct Case {
    const char* name;
    std::vector<std::string> peer;  // empty: no peer
    bool staleSocket;               // a socket file nobody listens on
    std::string box;
    bool runAsked;  // the peer received a VELLUM_RUN
  };
  const std::vector<Case> cases = {
      {"not running, cannot start", {}, false, "Cannot run command|VELLUM could not be run", false},
      {"socket left behind", {}, true, "Run|Unable to locate VELLUM main window", false},
      {"listens, never answers", {"0", "0", "silent"}, false, "Run|Unable to locate VELLUM main window", false},
      // A whole answer arrives within the time or not at all: one byte now and then is no answer.
      {"trickles its answer", {"0", "0", "trickle"}, false, "Run|Unable to locate VELLUM main window", false},
      {"busy", {"1000", "0"}, false, "Run cancelled|VELLUM is busy running another program", false},
      {"run fails", {"0", "7"}, false, "Cannot run command|Could not run VELLUM (Error code 7 returned)", true},
      {"run fails, negative code",
       {"0", "-3"},
       false,
       "Cannot run command|Could not run VELLUM (Error code -3 returned)",
       true},
  };
  std::vector<std::string> started;
  Launchers().startReportProgram = [&](const std::string& line, int, const std::vector<std::string>&) {
    started.push_back(line);
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(socket.c_str());
    started.clear();
    int stale = -1;
    if (c.staleSocket) {
      stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
      ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    std::vector<std::string> args = {socket};
    args.insert(args.end(), c.peer.begin(), c.peer.end());
    std::optional<Peer> peer;
    if (!c.peer.empty()) {
      peer.emplace(args);
      ASSERT_TRUE(peer->WaitReady());
    }
    const size_t before = driver.Answered().size();
    driver.AnswerMessageBox(IDOK);
    EXPECT_FALSE(RunReportThroughProgram(App().mainWindow, "sales.tpt", false));
    ASSERT_EQ(driver.Answered().size(), before + 1);
    EXPECT_EQ(Boxes().back(), c.box);
    // The program is started only when nothing is there at all.
    EXPECT_EQ(started.size(), c.peer.empty() && !c.staleSocket ? 1u : 0u);
    if (peer) {
      const auto got = peer->Received();
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got.front(), R"({"message":"VELLUM_ISBUSY"})");
      EXPECT_EQ(got.back().find("VELLUM_RUN") != std::string::npos, c.runAsked) << got.back();
    }
    if (stale >= 0) ::close(stale);
  }
}

// Not running: the program is started with its command line and, when more commands follow,
// asked until it is no longer busy.
TEST_F(VellumTest, StartedProgramIsWaitedForWhileBusy) {
  std::vector<std::string> lines;
  std::optional<Peer> peer;
  Launchers().startReportProgram = [&](const std::string& line, int, const std::vector<std::string>&) {
    lines.push_back(line);
    peer.emplace(std::vector<std::string>{socket, "2", "0"});
    return peer->WaitReady();
  };
  EXPECT_TRUE(RunReportThroughProgram(App().mainWindow, "sales.tpt", true));
  EXPECT_EQ(lines, std::vector<std::string>{ReportCommandLine("sales.tpt")});
  EXPECT_EQ(lines[0].rfind("vellum /Q /D ", 0), 0u) << lines[0];
  ASSERT_TRUE(peer);
  const auto got = peer->Received();
  EXPECT_EQ(got, std::vector<std::string>(3, R"({"message":"VELLUM_ISBUSY"})"));
  EXPECT_EQ(driver.Answered().size(), 1u);  // only the creation question: no box for the report
}

// The menus' report commands start the program by its command line, keeping the name's case;
// a start that fails says so.
TEST_F(VellumTest, MenuReportCommandsStartTheProgram) {
  std::vector<std::string> lines;
  Launchers().startReportProgram = [&](const std::string& line, int, const std::vector<std::string>&) {
    lines.push_back(line);
    return lines.size() == 1;
  };
  EXPECT_TRUE(RunCommand(App().mainWindow, "VELLUM Sales.tpt"));
  driver.AnswerMessageBox(IDOK);
  EXPECT_TRUE(RunCommand(App().mainWindow, "Stock.TPL"));
  EXPECT_EQ(lines, (std::vector<std::string>{ReportCommandLine("Sales.tpt"), ReportCommandLine("Stock.TPL")}));
  ASSERT_EQ(driver.Answered().size(), 2u);  // the creation question, then the failed start
  EXPECT_EQ(Boxes().back(), "Cannot run command|VELLUM could not be run");
}

// A run handed over: the request names the window, the command and the folder, and the program's
// acknowledgement reaches that window as the registered message.
TEST_F(VellumTest, RunIsHandedOverAndAcknowledged) {
  win::HWND window = MakeAckWindow();
  ASSERT_NE(window, 0u);
  acksSeen = 0;
  Peer peer({socket, "0", "0"});
  ASSERT_TRUE(peer.WaitReady());
  EXPECT_TRUE(RunCommandList(window, "VELLUM sales.tpt", nullptr));
  for (int i = 0; i < 200 && acksSeen == 0; ++i) {  // safety net: at most ten seconds
    driver.RunUntilIdle();
    if (acksSeen == 0) ::usleep(50 * 1000);
  }
  EXPECT_EQ(acksSeen, 1);
  const auto got = peer.Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], R"({"message":"VELLUM_ISBUSY"})");
  const auto run = nlohmann::json::parse(got[1], nullptr, false);
  ASSERT_TRUE(run.is_object()) << got[1];
  EXPECT_EQ(run.value("message", ""), "VELLUM_RUN");
  EXPECT_EQ(run.value("window", 0u), window);
  EXPECT_EQ(run.value("command", ""), "/Q /D " + App().dmdFile + " sales.tpt");
  EXPECT_EQ(run.value("directory", ""), App().appDirectory);
  DestroyWindow(window);
}

// While the link waits for an answer the windows go on handling their input.
TEST_F(VellumTest, WindowsWorkWhileTheProgramIsAskedFor) {
  win::HWND window = MakeAckWindow();
  ASSERT_NE(window, 0u);
  Peer peer({socket, "0", "0", "silent"});
  ASSERT_TRUE(peer.WaitReady());
  theDriver = &driver;
  handledWhileWaiting = -1;
  PostMessageA(window, kTestMessage, 0, 0);
  driver.AnswerMessageBox(IDOK);
  insideRun = true;
  EXPECT_FALSE(RunReportThroughProgram(window, "sales.tpt", false));
  insideRun = false;
  driver.RunUntilIdle();
  EXPECT_EQ(handledWhileWaiting, 1);
  EXPECT_EQ(Boxes().back(), "Run|Unable to locate VELLUM main window");
  DestroyWindow(window);
}

// Lines that are not what the protocol says (a message that is not a text, a window that is not
// a handle, not JSON, not an object) are dropped; the program goes on and the acknowledgement that
// follows them still arrives.
TEST_F(VellumTest, MalformedLinesAreDropped) {
  win::HWND window = MakeAckWindow();
  ASSERT_NE(window, 0u);
  acksSeen = 0;
  Peer peer({socket, "0", "0", "garbage"});
  ASSERT_TRUE(peer.WaitReady());
  EXPECT_TRUE(RunReportThroughProgram(window, "sales.tpt", false));
  for (int i = 0; i < 200 && acksSeen == 0; ++i) {  // safety net: at most ten seconds
    driver.RunUntilIdle();
    if (acksSeen == 0) ::usleep(50 * 1000);
  }
  EXPECT_EQ(acksSeen, 1);
  DestroyWindow(window);
}

// The program started for a report gets the database on its command line and the password in its
// own environment only, never on the command line (and this process's environment is untouched);
// the configured show state ("VELLUM"/"Show", 7: minimised, not activated) in its environment.
TEST_F(VellumTest, StartedProgramGetsTheDatabaseAndThePassword) {
  ResetLaunchers();
  const std::string log = runtimeDir.path() + "/started.log";
  GlobalSettings().vellumFilename = VELLUM_PEER;
  GlobalSettings().vellumOptions = "--program " + log;
  GlobalSettings().vellumShow = 7;
  GlobalConnectionSettings().userName = "clerk";
  GlobalConnectionSettings().password = "s3cret pass";
  // Not running: started, and waited for until it listens and is free.
  EXPECT_TRUE(RunReportThroughProgram(App().mainWindow, "sales.tpt", true));
  // Running now: the report is handed over (the peer then ends).
  EXPECT_TRUE(RunReportThroughProgram(App().mainWindow, "sales.tpt", false));
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "arguments: /D " + GlobalConnectionSettings().databaseName +
                            " /U clerk sales.tpt\npassword: s3cret pass\nshow: minimized\n");
  EXPECT_FALSE(GlobalConnectionSettings().databaseName.empty());
  EXPECT_EQ(std::getenv("VELLUM_PASSWORD"), nullptr);
  EXPECT_EQ(std::getenv("VARO_SHOW_STATE"), nullptr);
  EXPECT_EQ(ReportCommandLine("sales.tpt").find("s3cret"), std::string::npos);
}

// A RUN command's program is told the "Run"/"Show" state in its environment, each classic show
// command as the state it means.
TEST_F(VellumTest, RunProgramIsToldItsShowState) {
  ResetLaunchers();
  const struct {
    int show;
    const char* state;
  } cases[] = {{1, "normal"}, {0, "hidden"}, {2, "minimized"}, {6, "minimized"}, {3, "maximized"}, {10, "normal"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.show);
    GlobalSettings().runShow = c.show;
    const std::string out = runtimeDir.path() + "/show" + std::to_string(c.show);
    ASSERT_TRUE(RunCommand(App().mainWindow, "RUN /bin/sh -c \"echo $VARO_SHOW_STATE > " + out + ".part && mv " + out +
                                                 ".part " + out + "\""));
    // The program runs on its own: wait (generously) until it has written its answer.
    for (int i = 0; i < 2000 && ::access(out.c_str(), F_OK) != 0; ++i) ::usleep(10000);
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, c.state);
  }
  EXPECT_EQ(std::getenv("VARO_SHOW_STATE"), nullptr);
}

// A socket folder that someone else made (without a runtime folder of the user's, it lies in the
// shared /tmp) is not used: nothing is started and nothing found there is talked to.
TEST_F(VellumTest, SocketFolderOfAnotherUserIsRefused) {
  const std::string folder = runtimeDir.path() + "/varo-vellum";
  if (::chown(folder.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "changing a folder's owner needs root";
  std::vector<std::string> started;
  Launchers().startReportProgram = [&](const std::string& line, int, const std::vector<std::string>&) {
    started.push_back(line);
    return true;
  };
  driver.AnswerMessageBox(IDOK);
  EXPECT_FALSE(RunReportThroughProgram(App().mainWindow, "sales.tpt", false));
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(VellumSocketPath(), "");
  ::chown(folder.c_str(), ::getuid(), ::getgid());
}

// Without an installation folder in the profile, a run button's field-values file goes into the
// user's own runtime folder, not a fixed name in the shared /tmp that anyone could take first.
TEST_F(VellumTest, RunButtonValuesFileGoesToTheUsersRuntimeFolder) {
  Entity* customers = FindEntity(GlobalModel(), "Customers");
  ASSERT_NE(customers, nullptr);
  auto record = std::make_unique<TDBRecord>(*customers);
  record->SetNewValue("CustomerNo", "1");
  ASSERT_TRUE(record->Reload());
  const win::HWND form = OpenEditForm(std::move(record), 1, App().mainWindow);
  driver.RunUntilIdle();
  TEditDlg* f = EditFormOf(form);
  ASSERT_NE(f, nullptr);
  driver.AnswerMessageBox(IDOK);  // no command for the button in menu.ini
  f->OnRunButton(1);
  std::ifstream in(runtimeDir.path() + "/~FLDVALS.TMP");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("TABLE Customers\n", 0), 0u) << text.str();
  DestroyWindow(form);
  driver.RunUntilIdle();
}

// The acknowledgement makes an edit form that ran a report read its record again.
TEST_F(VellumTest, AcknowledgementReloadsTheEditForm) {
  Entity* customers = FindEntity(GlobalModel(), "Customers");
  ASSERT_NE(customers, nullptr);
  auto record = std::make_unique<TDBRecord>(*customers);
  record->SetNewValue("CustomerNo", "1");
  ASSERT_TRUE(record->Reload());
  const win::HWND form = OpenEditForm(std::move(record), 1, App().mainWindow);
  driver.RunUntilIdle();
  TEditDlg* f = EditFormOf(form);
  ASSERT_NE(f, nullptr);
  const win::HWND name =
      f->AttributeControl(customers->AttributeIndex(FindAttribute(*customers, "Name")), formid::kValue);
  ASSERT_EQ(driver.Text(name), "Smith");
  // The report program changes the record.
  Scalar("UPDATE Customers SET Name = 'Smythe' WHERE CustomerNo = 1");
  ASSERT_EQ(Scalar("SELECT Name FROM Customers WHERE CustomerNo = 1"), "Smythe");
  Peer peer({socket, "0", "0"});
  ASSERT_TRUE(peer.WaitReady());
  EXPECT_TRUE(RunCommandList(form, "VELLUM sales.tpt", nullptr));
  for (int i = 0; i < 200 && driver.Text(name) != "Smythe"; ++i) {  // safety net: ten seconds
    driver.RunUntilIdle();
    if (driver.Text(name) != "Smythe") ::usleep(50 * 1000);
  }
  EXPECT_EQ(driver.Text(name), "Smythe");
  EXPECT_EQ(peer.Received().size(), 2u);
  DestroyWindow(form);
  driver.RunUntilIdle();
}

}  // namespace
}  // namespace varo::apptest
