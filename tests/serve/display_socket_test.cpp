// The display on a Unix socket (a session of the team server): only in a folder of this user that
// nobody else may use, never over an existing file, with a token that must be given, owner-only,
// the token and the fixed Host required of every request, the socket removed at the end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"
#include "web/display_server.h"
#include "win/headless.h"
#include "win/win.h"

namespace {

// The status and reason of a raw request to the socket.
std::string Ask(const std::string& path, const std::string& request) {
  // Ask sends the whole request in one write, then reads until the server closes the connection,
  // which these HTTP/1.0 requests rely on.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // At most sun_path minus one bytes are copied into the zero-initialised address, so the path
  // stays terminated and a longer one is cut short.
  path.copy(a.sun_path, sizeof a.sun_path - 1);
  // On failure the text "no connection" comes back, so a comparison with any status fails and
  // shows why.
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return "no connection";
  }
  (void)!write(fd, request.data(), request.size());
  std::string answer;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) answer.append(buf, static_cast<size_t>(n));
  close(fd);
  const std::string line = answer.substr(0, answer.find("\r\n"));
  return line.size() > 9 ? line.substr(9) : line;  // the status, whatever the version
}

class DisplaySocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With SIGPIPE ignored, a write to a socket the server has already closed returns an error
    // instead of killing the test process.
    signal(SIGPIPE, SIG_IGN);
    dir_ = tmp_.path();
    ASSERT_FALSE(dir_.empty());
  }
  // The options keep the browser closed, capture the announcement in announced_, and give a fixed
  // 32-character token.
  web::DisplayOptions Options(const std::string& path) {
    web::DisplayOptions o;
    o.openBrowser = false;
    o.announce = &announced_;
    o.socketPath = path;
    o.token = "0123456789abcdef0123456789abcdef";
    return o;
  }
  win::HeadlessDriver driver_;
  std::ostringstream announced_;
  varo::test::TempDir tmp_;
  std::string dir_;
};

TEST_F(DisplaySocketTest, RefusesFoldersOthersMayUseExistingFilesAndAMissingToken) {
  std::string error;
  const std::string open = dir_ + "/open";
  // mkdir's mode is reduced by the umask, so chmod sets 0755 explicitly; the folder's group and
  // others can then enter it, and it is refused.
  mkdir(open.c_str(), 0755);
  chmod(open.c_str(), 0755);
  EXPECT_EQ(web::StartDisplay(Options(open + "/s.sock"), &error), nullptr);
  EXPECT_NE(error.find("nobody else may use"), std::string::npos) << error;
  EXPECT_EQ(web::StartDisplay(Options("/tmp/s.sock"), &error), nullptr) << "a shared folder";

  const std::string taken = dir_ + "/taken.sock";
  // A regular file already sits at the socket path; StartDisplay must refuse it and leave its
  // bytes untouched.
  std::ofstream(taken) << "someone's file";
  EXPECT_EQ(web::StartDisplay(Options(taken), &error), nullptr);
  EXPECT_NE(error.find("the file exists"), std::string::npos) << error;
  std::ifstream kept(taken);
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "someone's file") << "an existing file was replaced";

  web::DisplayOptions noToken = Options(dir_ + "/t.sock");
  // An empty token is refused outright instead of serving without one.
  noToken.token.clear();
  EXPECT_EQ(web::StartDisplay(noToken, &error), nullptr);
  EXPECT_NE(error.find("token"), std::string::npos) << error;
}

TEST_F(DisplaySocketTest, AnswersOnlyWithTheTokenAndTheFixedHostAndRemovesItsSocket) {
  win::AttachUiThread();
  const std::string path = dir_ + "/s.sock";
  std::string error;
  auto display = web::StartDisplay(Options(path), &error);
  ASSERT_TRUE(display) << error;
  EXPECT_EQ(display->Url(), "unix:" + path);
  EXPECT_NE(announced_.str().find("VARO display: unix:" + path), std::string::npos);
  struct stat st {};
  // lstat checks the path itself, so a link pointing at a socket would not pass as one.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string token = "X-Varo-Token: 0123456789abcdef0123456789abcdef\r\n";
  struct Case {
    std::string request;
    std::string status;
  };
  // Cases: the right token with Host "localhost" succeeds; a missing token or one differing in its
  // last character gives 401; another Host (even the loopback address) or any Origin gives 403;
  // the token in the query string also succeeds.
  const Case cases[] = {
      {"GET /state HTTP/1.0\r\nHost: localhost\r\n" + token + "\r\n", "200 OK"},
      {"GET /state HTTP/1.0\r\nHost: localhost\r\n\r\n", "401 Unauthorized"},
      {"GET /state HTTP/1.0\r\nHost: localhost\r\nX-Varo-Token: 0123456789abcdef0123456789abcdee\r\n\r\n",
       "401 Unauthorized"},
      {"GET /state HTTP/1.0\r\nHost: 127.0.0.1:80\r\n" + token + "\r\n", "403 Forbidden"},
      {"GET /state HTTP/1.0\r\nHost: localhost\r\nOrigin: http://evil.example\r\n" + token + "\r\n", "403 Forbidden"},
      {"GET /state?token=0123456789abcdef0123456789abcdef HTTP/1.0\r\nHost: localhost\r\n\r\n", "200 OK"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(path, c.request), c.status) << c.request;
  // Destroying the display must unlink its socket file.
  display.reset();
  EXPECT_NE(lstat(path.c_str(), &st), 0) << "the socket stayed behind";
}

}  // namespace
