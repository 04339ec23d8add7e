// The display under attack over loopback: peers that send their request slowly, endlessly or not
// at all, too many of them, bodies without end, deep JSON, injected cookie text, the launch link,
// exposed addresses and shutdown with all of that going on. Each case checks that the attack is
// refused or bounded and that a legitimate request is still answered within a second meanwhile.
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "server_fixture.h"
#include "support/temp_dir.h"
#include "web/input_decoder.h"
#include "web/request_guard.h"

using namespace win;
using namespace webtest;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

class AttackTest : public ServerTest {
 protected:
  void Configure(web::DisplayOptions& o) override {
    o.headDeadline = milliseconds(1000);
    o.maxPendingConnections = 48;
  }
  // A request with the token, timed: the display must answer it within a second.
  void ExpectServedPromptly(const char* during) {
    httplib::Client c("127.0.0.1", display->Port());
    c.set_connection_timeout(2, 0);
    c.set_read_timeout(2, 0);
    auto start = Clock::now();
    auto r = c.Get("/state", {{"X-Varo-Token", display->Token()}});
    auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    ASSERT_TRUE(r) << during;
    EXPECT_EQ(r->status, 200) << during;
    EXPECT_LT(took.count(), 1000) << during;
  }
  std::string StreamRequest() const {
    return "GET /events HTTP/1.1\r\n" + HostLine() + "X-Varo-Token: " + display->Token() + "\r\n\r\n";
  }
};

TEST_F(AttackTest, SlowHeadsAreCutAtTheDeadlineAndNeverStallOthers) {
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<RawConnection>(display->Port()));
    ASSERT_TRUE(slow.back()->Connected());
  }
  std::string head = "GET /state HTTP/1.1\r\n" + HostLine() + "X-Long: ";
  std::atomic<bool> stop{false};
  std::thread drip([&] {
    for (size_t b = 0; !stop && b < 400; ++b) {  // one byte per connection every 200 ms
      for (auto& s : slow) s->Send(std::string(1, head[std::min(b, head.size() - 1)]));
      std::this_thread::sleep_for(milliseconds(200));
    }
  });
  std::this_thread::sleep_for(milliseconds(300));
  ExpectServedPromptly("while 40 heads drip in");
  // Each slow connection is shut down once its head is late; none was ever answered.
  for (auto& s : slow) {
    std::string got = s->Read(milliseconds(3000));  // a 1 s deadline
    EXPECT_TRUE(s->Closed());
    EXPECT_EQ(StatusOf(got), 0) << got.substr(0, 40);
  }
  stop = true;
  drip.join();
  ExpectServedPromptly("after the slow heads");
}

TEST_F(AttackTest, ConnectionsPastTheCapOfWaitingHeadsAreRefusedAtOnce) {
  display.reset();
  web::DisplayOptions o;
  o.openBrowser = false;
  o.announce = &announced;
  o.maxPendingConnections = 8;
  o.headDeadline = milliseconds(60000);  // only the cap can close them here
  std::string error;
  display = web::StartDisplay(o, &error);
  ASSERT_TRUE(display) << error;
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 8; ++i) idle.push_back(std::make_unique<RawConnection>(display->Port()));
  for (auto& s : idle) EXPECT_FALSE(s->ClosedWithin(milliseconds(50)));
  RawConnection extra(display->Port());
  EXPECT_TRUE(extra.ClosedWithin(milliseconds(2000)));
  idle.clear();  // their slots come back
  std::this_thread::sleep_for(milliseconds(200));
  ExpectServedPromptly("after the idle connections left");
}

TEST_F(AttackTest, EndlessHeadsAndBodiesAreCutOffEarly) {
  // A million short header lines, and one 40 MB line: the server stops reading long before.
  {
    RawConnection c(display->Port());
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "X-F" + std::to_string(i % 10) + ": v\r\n";
    bool sending = c.Send("GET /state HTTP/1.1\r\n" + HostLine());
    size_t sent = 0;
    for (int i = 0; i < 1000 && sending; ++i, sent += lines.size()) sending = c.Send(lines);
    EXPECT_FALSE(sending) << "the server read " << sent << " bytes of header lines";
  }
  {
    RawConnection c(display->Port());
    std::string chunk(1 << 20, 'a');
    bool sending = c.Send("GET /state HTTP/1.1\r\n" + HostLine() + "X-Long: ");
    for (int i = 0; i < 40 && sending; ++i) sending = c.Send(chunk);
    EXPECT_FALSE(sending) << "the server read a 40 MB header line";
  }
  // More header lines than allowed, within the size bound: refused with 431.
  {
    RawConnection c(display->Port());
    std::string head = "GET /state HTTP/1.1\r\n" + HostLine() + "X-Varo-Token: " + display->Token() + "\r\n";
    for (int i = 0; i < web::kMaxHeaderCount + 5; ++i) head += "X-" + std::to_string(i) + ": v\r\n";
    ASSERT_TRUE(c.Send(head + "\r\n"));
    EXPECT_EQ(StatusOf(c.ReadHead(milliseconds(2000))), 431);
  }
  // A chunked body without end, with the token: cut at the body limit, not buffered.
  {
    RawConnection c(display->Port());
    bool sending = c.Send("POST /input HTTP/1.1\r\n" + HostLine() + "X-Varo-Token: " + display->Token() +
                          "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
    size_t sent = 0;
    for (int i = 0; i < 3200 && sending; ++i, sent += 0x10000) sending = c.Send(chunk);  // 200 MiB
    EXPECT_FALSE(sending);
    EXPECT_LT(sent, size_t{64} << 20) << "the server kept reading a chunked body";
  }
  // A body declared far past the limit is refused before any of it is read.
  {
    RawConnection c(display->Port());
    ASSERT_TRUE(c.Send("POST /input HTTP/1.1\r\n" + HostLine() + "X-Varo-Token: " + display->Token() +
                       "\r\nContent-Type: application/json\r\nContent-Length: 209715200\r\n\r\n"));
    EXPECT_EQ(StatusOf(c.Read(milliseconds(2000))), 413);
    EXPECT_TRUE(c.Closed());
  }
  // A POST without Content-Length (no body) is answered, not left waiting.
  {
    RawConnection c(display->Port());
    ASSERT_TRUE(c.Send("POST /input HTTP/1.1\r\n" + HostLine() + "X-Varo-Token: " + display->Token() +
                       "\r\nContent-Type: application/json\r\n\r\n"));
    EXPECT_EQ(StatusOf(c.ReadHead(milliseconds(2000))), 400);
  }
  ExpectServedPromptly("after the endless requests");
}

TEST_F(AttackTest, ManyStreamsGetTheirRefusalAndDeadStreamsFreeTheirSlots) {
  std::vector<std::unique_ptr<RawConnection>> tabs;
  for (int i = 0; i < 200; ++i) {
    tabs.push_back(std::make_unique<RawConnection>(display->Port()));
    tabs.back()->Send(StreamRequest());
  }
  // maxStreams get their stream; every other one is refused (503, or closed past the
  // connection caps) and its connection does not linger.
  int open = 0;
  for (auto& t : tabs) {
    std::string got = t->ReadHead(milliseconds(2000));
    int status = StatusOf(got);
    open += status == 200;
    if (status != 200) {
      t->Read(milliseconds(1000));
      EXPECT_TRUE(t->Closed()) << got.substr(0, 40);
      EXPECT_TRUE(status == 503 || status == 0) << got.substr(0, 40);
    }
  }
  EXPECT_EQ(open, 4);
  ExpectServedPromptly("with every stream slot taken");

  // The browsers go away without a word; nothing changes in the UI. Their slots come back
  // without waiting for a write to fail.
  tabs.clear();
  int status = 0;
  for (int i = 0; i < 20 && status != 200; ++i) {  // up to 2 s
    RawConnection again(display->Port());
    again.Send(StreamRequest());
    status = StatusOf(again.ReadHead(milliseconds(1000)));
    if (status != 200) std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_EQ(status, 200);
}

TEST_F(AttackTest, ShutdownClosesEveryConnectionAtOnce) {
  std::vector<std::unique_ptr<RawConnection>> peers;
  for (int i = 0; i < 10; ++i) {
    peers.push_back(std::make_unique<RawConnection>(display->Port()));
    peers.back()->Send("GET /state HTTP/1.1\r\n");  // a head that never ends
  }
  for (int i = 0; i < 4; ++i) {
    peers.push_back(std::make_unique<RawConnection>(display->Port()));
    peers.back()->Send(StreamRequest());
    EXPECT_EQ(StatusOf(peers.back()->ReadHead(milliseconds(2000))), 200);
  }
  client.reset();
  display.reset();
  for (auto& p : peers) EXPECT_TRUE(p->ClosedWithin(milliseconds(1000)));
}

TEST_F(AttackTest, DeepJsonAndCharacterFloodsAreRefusedAndTheProgramGoesOn) {
  std::string deepObject;
  for (int i = 0; i < 100000; ++i) deepObject += "{\"a\":";
  deepObject += "1" + std::string(100000, '}');
  std::string deepX = "{\"type\":\"move\",\"hwnd\":" + std::to_string(dialog) + ",\"x\":" + std::string(300000, '[') +
                      std::string(300000, ']') + ",\"y\":1}";
  for (const std::string& body : {deepObject, deepX}) {
    auto r = PostInput(body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_NE(r->body.find("nested too deeply"), std::string::npos) << r->body;
  }
  // 2,000 char events of 256 bytes: the characters past the batch cap are refused.
  HWND edit = GetDlgItem(dialog, 100);
  ASSERT_TRUE(PostInput(Event("focus", edit)));
  std::string flood = "{\"events\":[";
  for (int i = 0; i < 2000; ++i)
    flood += std::string(i ? "," : "") + "{\"type\":\"char\",\"text\":\"" + std::string(256, 'x') + "\"}";
  auto r = PostInput(flood + "]}");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  auto reply = nlohmann::json::parse(r->body);
  EXPECT_EQ(reply["accepted"].get<size_t>(), web::kMaxCharsPerBatch / 256);
  EXPECT_EQ(reply["rejected"][0]["error"], "too many characters in one batch");
  driver.RunUntilIdle();
  EXPECT_EQ(GetWindowTextString(edit).size(), web::kMaxCharsPerBatch);
  ExpectServedPromptly("after the floods");
}

TEST_F(AttackTest, OnlyTheMatchingQueryTokenSetsTheCookieAndOnlyWithTheServersToken) {
  httplib::Client bare("127.0.0.1", display->Port());
  std::string name = web::TokenCookieName(display->Port());
  std::string want = name + "=" + display->Token() + "; Path=/; HttpOnly; SameSite=Strict";
  struct Case {
    std::string path;
    httplib::Headers headers;
    std::string cookie;  // expected Set-Cookie ("" for none)
  } cases[] = {
      {"/?token=junk%3B%20Domain%3Devil.example", {{"X-Varo-Token", display->Token()}}, ""},
      {"/?token=" + display->Token() + "%3B%20Domain%3Devil.example", {{"X-Varo-Token", display->Token()}}, ""},
      {"/", {{"Cookie", name + "=" + display->Token()}}, ""},
      {"/?token=" + display->Token(), {}, want},
  };
  for (const Case& k : cases) {
    auto r = bare.Get(k.path, k.headers);
    ASSERT_TRUE(r) << k.path;
    EXPECT_EQ(r->status, 200) << k.path;
    EXPECT_EQ(r->get_header_value("Set-Cookie"), k.cookie) << k.path;
  }
}

TEST_F(AttackTest, TheBrowsersLaunchLinkWorksOnceAndHoldsNoToken) {
  std::string url = display->LaunchUrl();
  EXPECT_EQ(url.find(display->Token()), std::string::npos);
  std::string path = url.substr(url.find("/?code="));
  httplib::Client bare("127.0.0.1", display->Port());
  auto first = bare.Get(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 303);
  EXPECT_EQ(first->get_header_value("Location"), "/");
  std::string cookie = first->get_header_value("Set-Cookie");
  EXPECT_EQ(cookie.substr(0, cookie.find(';')), web::TokenCookieName(display->Port()) + "=" + display->Token());
  auto page = bare.Get("/", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  auto again = bare.Get(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 401);
  EXPECT_EQ(again->get_header_value("Set-Cookie"), "");
  // A code is no token anywhere else, and a foreign Host still is refused before the code counts.
  std::string fresh = display->LaunchUrl();
  std::string code = fresh.substr(fresh.find("code=") + 5);
  EXPECT_EQ(bare.Get("/state?code=" + code)->status, 401);
  EXPECT_EQ(bare.Get("/?code=" + code, {{"Host", "evil.example"}})->status, 403);
  EXPECT_EQ(bare.Get("/?code=" + code)->status, 303);
}

// The browser the display starts gets the launch link on its command line, never the token.
TEST(DisplayLaunch, TheBrowsersCommandLineHoldsOnlyTheLaunchCode) {
  varo::test::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string bin = dir.path(), seen = bin + "/argv";
  {
    std::ofstream script(bin + "/xdg-open");
    script << "#!/bin/sh\nprintf '%s' \"$*\" > " << seen << ".tmp && mv " << seen << ".tmp " << seen << "\n";
  }
  chmod((bin + "/xdg-open").c_str(), 0755);
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  const char* oldDisplay = getenv("DISPLAY");
  std::string savedDisplay = oldDisplay ? oldDisplay : "";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  setenv("DISPLAY", ":99", 1);

  HeadlessDriver driver;
  std::ostringstream announced;
  web::DisplayOptions o;
  o.announce = &announced;
  std::string error;
  auto display = web::StartDisplay(o, &error);
  setenv("PATH", oldPath.c_str(), 1);
  if (oldDisplay)
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
  ASSERT_TRUE(display) << error;

  std::string argv;
  for (int i = 0; i < 50 && argv.empty(); ++i) {  // xdg-open runs on its own
    std::ifstream in(seen);
    std::getline(in, argv);
    if (argv.empty()) std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_EQ(argv.find(display->Token()), std::string::npos) << argv;
  ASSERT_NE(argv.find("/?code="), std::string::npos) << argv;
  httplib::Client bare("127.0.0.1", display->Port());
  auto r = bare.Get(argv.substr(argv.find("/?code=")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 303);
  EXPECT_NE(announced.str().find("?token=" + display->Token()), std::string::npos);  // the printed URL
}

TEST_F(AttackTest, InputContentTypeIsMatchedExactly) {
  HWND ok = GetDlgItem(dialog, IDOK);
  struct Case {
    const char* type;
    int status;
  } cases[] = {{"application/jsonx", 415},
               {"application/json-seq", 415},
               {"text/plain", 415},
               {"Application/JSON; charset=utf-8", 200},
               {"application/json", 200}};
  for (const Case& k : cases) {
    auto r = PostInput(Event("click", ok), k.type);
    ASSERT_TRUE(r) << k.type;
    EXPECT_EQ(r->status, k.status) << k.type;
  }
}

TEST_F(AttackTest, ARefusedSecondStartLeavesTheRunningDisplayAlone) {
  web::DisplayOptions o;
  o.openBrowser = false;
  o.announce = &announced;
  o.address = "0.0.0.0";
  std::string error;
  EXPECT_FALSE(web::StartDisplay(o, &error));
  SetWindowTextA(dialog, "Still shown");
  driver.RunUntilIdle();
  auto r = client->Get("/state");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("Still shown"), std::string::npos);
}

TEST(DisplayAddress, NetworkAddressesNeedAllowRemoteAndWarn) {
  HeadlessDriver driver;
  std::ostringstream announced, warned;
  web::DisplayOptions o;
  o.openBrowser = false;
  o.announce = &announced;
  o.warnings = &warned;
  for (const char* address : {"0.0.0.0", "::"}) {
    o.address = address;
    std::string error;
    EXPECT_FALSE(web::StartDisplay(o, &error)) << address;
    EXPECT_NE(error.find("--allow-remote"), std::string::npos) << error;
  }
  o.address = "0.0.0.0";
  o.allowRemote = true;
  std::string error;
  auto display = web::StartDisplay(o, &error);
  ASSERT_TRUE(display) << error;
  EXPECT_NE(warned.str().find("plain HTTP"), std::string::npos) << warned.str();
  display.reset();
  warned.str("");
  o.address = "127.0.0.1";
  o.allowRemote = false;
  display = web::StartDisplay(o, &error);
  ASSERT_TRUE(display) << error;
  EXPECT_EQ(warned.str(), "");
}

}  // namespace
