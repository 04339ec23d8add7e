// The display over real loopback HTTP for the server tests: a dialog with an upper-case edit (100)
// and an OK button, the display started on a free port, the headless driver for the UI loop, a
// token-carrying cpp-httplib client, and raw sockets for peers that do not behave.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "web/display_server.h"
#include "win/headless.h"
#include "win/win.h"

namespace webtest {

inline std::vector<int> g_commands;

inline win::INT_PTR SampleProc(win::HWND, win::UINT msg, win::WPARAM wParam, win::LPARAM) {
  using namespace win;
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) g_commands.push_back(LOWORD(wParam));
  return msg == WM_COMMAND;
}

class ServerTest : public ::testing::Test {
 protected:
  // Tests adjust the display's options here before it starts.
  virtual void Configure(web::DisplayOptions&) {}

  void SetUp() override {
    using namespace win;
    signal(SIGPIPE, SIG_IGN);  // the clients write to connections the display has refused
    g_commands.clear();
    DialogTemplateWriter t(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, 200, 100, "Sample");
    t.AddItem(0x81, "", 100, 10, 10, 100, 12, WS_BORDER | WS_TABSTOP | ES_UPPERCASE);
    t.AddItem(0x80, "OK", IDOK, 10, 30, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
    bytes_ = t.Bytes();
    dialog = CreateDialogIndirectParamA(0, bytes_.data(), 0, SampleProc, 0);
    ASSERT_TRUE(dialog);
    web::DisplayOptions o;
    o.openBrowser = false;
    o.announce = &announced;
    o.maxStreams = 4;
    Configure(o);
    std::string error;
    display = web::StartDisplay(o, &error);
    ASSERT_TRUE(display) << error;
    driver.RunUntilIdle();
    client = std::make_unique<httplib::Client>("127.0.0.1", display->Port());
    client->set_default_headers({{"X-Varo-Token", display->Token()}});
  }
  void TearDown() override {
    using namespace win;
    client.reset();
    display.reset();
    while (HWND top = FindWindowA(nullptr, nullptr)) DestroyWindow(top);
    driver.RunUntilIdle();
  }
  httplib::Result PostInput(const std::string& body, const char* type = "application/json") {
    return client->Post("/input", body, type);
  }
  static std::string Event(const char* type, win::HWND h, const std::string& more = "") {
    return std::string("{\"type\":\"") + type + "\",\"hwnd\":" + std::to_string(h) + more + "}";
  }
  std::string HostLine() const { return "Host: 127.0.0.1:" + std::to_string(display->Port()) + "\r\n"; }

  win::HeadlessDriver driver;
  std::vector<std::uint8_t> bytes_;
  win::HWND dialog = 0;
  std::ostringstream announced;
  std::unique_ptr<web::DisplayServer> display;
  std::unique_ptr<httplib::Client> client;
};

// A plain TCP connection to the display, for requests written by hand.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawConnection() {
    if (fd_ >= 0) close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return connected_; }
  // False once the peer has closed or reset the connection.
  bool Send(const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // Everything the server sends within `wait` (less when it closes first, or, with `untilHead`,
  // as soon as a whole response head has arrived).
  std::string Read(std::chrono::milliseconds wait, bool untilHead = false) {
    std::string out;
    auto end = std::chrono::steady_clock::now() + wait;
    while (!closed_) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[4096];
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      out.append(buf, static_cast<size_t>(n));
      if (untilHead && out.find("\r\n\r\n") != std::string::npos) break;
    }
    return out;
  }
  std::string ReadHead(std::chrono::milliseconds wait) { return Read(wait, true); }
  bool Closed() const { return closed_; }
  // True when the server closes the connection within `wait` (whatever it sends first).
  bool ClosedWithin(std::chrono::milliseconds wait) {
    Read(wait);
    return closed_;
  }

 private:
  int fd_ = -1;
  bool connected_ = false, closed_ = false;
};

// The status code of the first response in `text`; 0 when there is none.
inline int StatusOf(const std::string& text) {
  if (text.rfind("HTTP/1.", 0) != 0 || text.size() < 12) return 0;
  return std::atoi(text.c_str() + 9);
}

}  // namespace webtest
