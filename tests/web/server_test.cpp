// The display server over real loopback HTTP, with the headless driver running the UI loop:
// what is served to whom, input reaching the windows in order, refusals that leave the program
// working, and the event streams (diffs, several at once, browsers that go away).
#include <atomic>
#include <thread>

#include "server_fixture.h"

using namespace win;
using namespace webtest;

namespace {

// The announced line must be exactly one line holding the loopback URL with the token in its
// query. A page fetched with that query token must set an HttpOnly cookie whose value is the
// token, and that cookie alone must be enough to load the script. Each case uses a client without
// the default token header, so only the query and the headers listed decide. A token missing one
// character gets 401, a foreign Host or Origin gets 403 even with the right token, and unknown or
// traversal paths get 404.
TEST_F(ServerTest, AnnouncesItsUrlAndServesOnlyThePageToItsOwnPage) {
  std::string url = "http://127.0.0.1:" + std::to_string(display->Port()) + "/?token=" + display->Token();
  EXPECT_EQ(announced.str(), "VARO display: " + url + "\n");

  httplib::Client bare("127.0.0.1", display->Port());
  auto page = bare.Get("/?token=" + display->Token());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
  std::string cookie = page->get_header_value("Set-Cookie");
  // The cookie value is the token itself, ended by ';' before its attributes.
  EXPECT_NE(cookie.find("=" + display->Token() + ";"), std::string::npos);
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  // With the cookie alone the page's script loads (this is how the browser fetches modules).
  auto script = bare.Get("/app.js", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_NE(script->get_header_value("Content-Type").find("javascript"), std::string::npos);

  struct Case {
    std::string path;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"/", {}, 401},
      {"/events", {}, 401},
      {"/state?token=" + display->Token().substr(1), {}, 401},
      {"/state?token=" + display->Token(), {}, 200},
      {"/state?token=" + display->Token(), {{"Host", "attacker.example"}}, 403},
      {"/state?token=" + display->Token(), {{"Origin", "http://attacker.example"}}, 403},
      {"/style.css?token=" + display->Token(), {}, 200},
      {"/secret.txt?token=" + display->Token(), {}, 404},
      {"/../../etc/passwd?token=" + display->Token(), {}, 404},
      {"/%2e%2e/etc/passwd?token=" + display->Token(), {}, 404},
      {"/index.htm?token=" + display->Token(), {}, 404},
  };
  for (const Case& k : cases) {
    auto r = bare.Get(k.path, k.headers);
    ASSERT_TRUE(r) << k.path;
    EXPECT_EQ(r->status, k.status) << k.path;
  }
}

// Input is only queued by the POST and reaches the dialog when the headless driver runs the UI
// loop, so RunUntilIdle comes before each check.
TEST_F(ServerTest, InputReachesTheWindowsAndAFloodArrivesWholeAndInOrder) {
  HWND edit = GetDlgItem(dialog, 100), ok = GetDlgItem(dialog, IDOK);
  auto r = PostInput("{\"events\":[" + Event("click", ok) + "]}");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  auto reply = nlohmann::json::parse(r->body);
  // accepted counts the events taken from this batch, and batch must be a positive number.
  EXPECT_EQ(reply["accepted"], 1);
  EXPECT_GT(reply["batch"].get<std::uint64_t>(), 0u);
  driver.RunUntilIdle();
  // SampleProc records each BN_CLICKED id, so exactly one IDOK means the click arrived once.
  EXPECT_EQ(g_commands, std::vector<int>{IDOK});

  // Focusing the edit first is what sends the later char events to it.
  ASSERT_TRUE(PostInput(Event("focus", edit)));
  std::string typed;
  for (int request = 0; request < 40; ++request) {
    std::string batch = "{\"events\":[";
    for (int i = 0; i < 10; ++i) {
      // Letters cycle a to z over all 400 characters. For example, request 2 and i 6 give 26 % 26
      // = 0, so 'a' is sent and 'A' expected, because the edit has ES_UPPERCASE.
      char c = static_cast<char>('a' + (request * 10 + i) % 26);
      typed += static_cast<char>(c - 'a' + 'A');
      batch += std::string(i ? "," : "") + "{\"type\":\"char\",\"text\":\"" + c + "\"}";
    }
    auto sent = PostInput(batch + "]}");
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->status, 200);
  }
  driver.RunUntilIdle();
  EXPECT_EQ(GetWindowTextString(edit), typed);
}

// Refused cases are malformed JSON (400), the wrong content type (415), an unknown hwnd (400), a
// text event aimed at the button (400) and a body ten bytes past kMaxBodyBytes (413). Every
// refusal body must still parse as JSON.
TEST_F(ServerTest, RefusedInputNeverReachesAWindowAndTheProgramGoesOn) {
  HWND ok = GetDlgItem(dialog, IDOK);
  struct Case {
    std::string body;
    const char* type;
    int status;
  } cases[] = {
      {"{not json", "application/json", 400},
      {Event("click", ok), "text/plain", 415},
      {"{\"events\":[" + Event("click", 12345) + "]}", "application/json", 400},
      {"{\"events\":[" + Event("text", ok, ",\"text\":\"x\"") + "]}", "application/json", 400},
      {std::string(web::kMaxBodyBytes + 10, ' '), "application/json", 413},
  };
  for (const Case& k : cases) {
    auto r = PostInput(k.body, k.type);
    ASSERT_TRUE(r) << k.body.substr(0, 40);
    EXPECT_EQ(r->status, k.status) << k.body.substr(0, 40);
    EXPECT_TRUE(nlohmann::json::accept(r->body)) << r->body;
  }
  driver.RunUntilIdle();
  // No refused request may produce a command, even after the loop runs.
  EXPECT_TRUE(g_commands.empty());
  // A valid click afterwards proves the server still accepts input.
  auto fine = PostInput(Event("click", ok));
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->status, 200);
  driver.RunUntilIdle();
  EXPECT_EQ(g_commands, std::vector<int>{IDOK});
}

// Reads an event stream on its own thread; keeps the data lines.
struct StreamReader {
  // The thread captures port, token and stopAfter by copy, and this so it can fill the shared
  // fields.
  explicit StreamReader(int port, const std::string& token, size_t stopAfter) {
    thread = std::thread([=, this] {
      httplib::Client c("127.0.0.1", port);
      c.set_read_timeout(5, 0);
      std::string buffer;
      auto r = c.Get("/events", {{"X-Varo-Token", token}}, [&](const char* data, size_t n) {
        buffer.append(data, n);
        // Each complete event ends with a blank line and is erased from the buffer. Only events
        // starting with "data: " are parsed, with the 6-character prefix cut off, and any others
        // are dropped.
        for (size_t end; (end = buffer.find("\n\n")) != std::string::npos; buffer.erase(0, end + 2)) {
          if (buffer.rfind("data: ", 0) == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            messages.push_back(nlohmann::json::parse(buffer.substr(6, end - 6)));
          }
        }
        // Returning false ends the download once stopAfter messages are held.
        return Count() < stopAfter;
      });
      // The status is -1 when the Result holds no response.
      status = r ? r->status : -1;
      done = true;
    });
  }
  // Joining here blocks until the stream ends by reaching stopAfter, by the 5 s read timeout or by
  // the server closing it.
  ~StreamReader() { thread.join(); }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return messages.size();
  }
  bool WaitFor(size_t n) {
    // This polls every 10 ms for at most about 5 s, giving up early once the reader thread has
    // finished.
    for (int i = 0; i < 500 && Count() < n && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Count() >= n;
  }
  std::mutex mutex;
  std::vector<nlohmann::json> messages;
  std::atomic<bool> done{false};
  int status = 0;
  std::thread thread;
};

// Each reader stops after two messages: the full state sent on connect, and then the diff caused
// by the title change.
TEST_F(ServerTest, StreamsStartWithTheWholeStateThenSendDiffsToEveryTab) {
  StreamReader a(display->Port(), display->Token(), 2), b(display->Port(), display->Token(), 2);
  ASSERT_TRUE(a.WaitFor(1));
  ASSERT_TRUE(b.WaitFor(1));
  EXPECT_TRUE(a.messages[0]["full"].get<bool>());
  EXPECT_EQ(a.messages[0]["windows"][std::to_string(dialog)]["title"], "Sample");
  SetWindowTextA(dialog, "Renamed");
  driver.RunUntilIdle();
  ASSERT_TRUE(a.WaitFor(2));
  ASSERT_TRUE(b.WaitFor(2));
  for (StreamReader* s : {&a, &b}) {
    EXPECT_FALSE(s->messages[1]["full"].get<bool>());
    EXPECT_EQ(s->messages[1]["windows"][std::to_string(dialog)]["title"], "Renamed");
  }
}

// The fixture allows 4 streams, so each round fills every slot. If closed tabs kept their slots,
// the next round's readers would never get a first message.
TEST_F(ServerTest, BrowsersThatGoAwayGiveBackTheirStreams) {
  for (int round = 0; round < 3; ++round) {
    {
      std::vector<std::unique_ptr<StreamReader>> tabs;
      for (int i = 0; i < 4; ++i) tabs.push_back(std::make_unique<StreamReader>(display->Port(), display->Token(), 1));
      for (auto& t : tabs) ASSERT_TRUE(t->WaitFor(1)) << "round " << round;
    }  // every tab has closed its connection
    // The server finds out at its next write: a change (or the keep-alive) frees the streams.
    SetWindowTextA(dialog, ("Round " + std::to_string(round)).c_str());
    driver.RunUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // A stream opened after the third round checks that a slot is still free.
  StreamReader last(display->Port(), display->Token(), 1);
  EXPECT_TRUE(last.WaitFor(1));
}

}  // namespace
