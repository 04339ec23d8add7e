// The display's pure parts: the request guard, the input decoder against a snapshot's windows and
// the state hub's full and diff messages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "web/input_decoder.h"
#include "web/request_guard.h"
#include "web/state_hub.h"
#include "win/control_defs.h"
#include "win/menu.h"
#include "win/metrics.h"

using namespace web;

namespace {

// Tests the display's parts that need no server. The request guard decides each request from its
// token, Host and Origin, and launch codes and tokens are issued and redeemed. The input decoder
// checks page events against an index built from a UI snapshot. The state hub turns published
// snapshots into full and diff messages for each stream. SampleSnapshot is the shared fixture:
// BuildInputIndex over it gives every decoder test its index, and StateHub publishes it and
// changed copies of it. Each table-driven test pairs an input with the verdict, reason or message
// it must produce and names the row in any failure.
TEST(RequestGuard, TokenHostAndOriginDecideEveryRequest) {
  // The cookie name depends on the port, so a cookie made for port 9000 carries the right value
  // but is not read for 8123.
  GuardConfig c = MakeGuardConfig("127.0.0.1", 8123, "abc123");
  std::string cookie = TokenCookieName(8123) + "=abc123";
  std::string otherPort = TokenCookieName(9000) + "=abc123";
  // Host may use any loopback name but must carry the right port. An Origin, when present, must be
  // plain http. The token must match exactly, whether it comes from the query, the header or the
  // cookie, so a prefix, a changed last character or an empty value is refused.
  struct Case {
    const char* what;
    std::string host;
    std::optional<std::string> origin, query, header;
    std::string cookies;
    Verdict want;
  } cases[] = {
      {"query token", "127.0.0.1:8123", std::nullopt, "abc123", std::nullopt, "", Verdict::kAllowed},
      {"header token", "localhost:8123", std::nullopt, std::nullopt, "abc123", "", Verdict::kAllowed},
      {"cookie", "[::1]:8123", "http://127.0.0.1:8123", std::nullopt, std::nullopt, "a=1; " + cookie,
       Verdict::kAllowed},
      {"no token", "127.0.0.1:8123", std::nullopt, std::nullopt, std::nullopt, "", Verdict::kNoToken},
      {"wrong token", "127.0.0.1:8123", std::nullopt, "abc124", std::nullopt, "", Verdict::kNoToken},
      {"prefix of token", "127.0.0.1:8123", std::nullopt, "abc", std::nullopt, "", Verdict::kNoToken},
      {"empty token", "127.0.0.1:8123", std::nullopt, "", std::nullopt, "", Verdict::kNoToken},
      {"cookie of another port", "127.0.0.1:8123", std::nullopt, std::nullopt, std::nullopt, otherPort,
       Verdict::kNoToken},
      {"rebinding host", "evil.example:8123", std::nullopt, "abc123", std::nullopt, "", Verdict::kBadHost},
      {"other port in host", "127.0.0.1:8124", std::nullopt, "abc123", std::nullopt, "", Verdict::kBadHost},
      {"no host", "", std::nullopt, "abc123", std::nullopt, "", Verdict::kBadHost},
      {"foreign origin", "127.0.0.1:8123", "http://evil.example", "abc123", std::nullopt, "", Verdict::kBadOrigin},
      {"null origin", "127.0.0.1:8123", "null", "abc123", std::nullopt, "", Verdict::kBadOrigin},
      {"https origin", "127.0.0.1:8123", "https://127.0.0.1:8123", "abc123", std::nullopt, "", Verdict::kBadOrigin},
  };
  for (const Case& k : cases) {
    RequestFacts f;
    f.host = k.host;
    // Only the fields a row supplies are set, and the rest keep their defaults.
    if (k.origin) f.origin = *k.origin;
    if (k.query) f.queryToken = *k.query;
    if (k.header) f.headerToken = *k.header;
    f.cookieHeader = k.cookies;
    EXPECT_EQ(CheckRequest(c, f), k.want) << k.what;
  }
  // A server bound to another address accepts only that address (no loopback aliases).
  GuardConfig lan = MakeGuardConfig("192.0.2.7", 80, "t");
  RequestFacts f;
  f.host = "localhost:80";
  f.headerToken = "t";
  EXPECT_EQ(CheckRequest(lan, f), Verdict::kBadHost);
  f.host = "192.0.2.7:80";
  EXPECT_EQ(CheckRequest(lan, f), Verdict::kAllowed);
}

TEST(RequestGuard, ContentTypeAndLoopbackAreMatchedExactly) {
  // Case and spaces around the type are ignored, and parameters after a semicolon are allowed. The
  // media type itself must be exactly application/json, so a longer name, a list or an empty text
  // is refused.
  for (const char* yes :
       {"application/json", "Application/JSON", "application/json; charset=utf-8", " application/json ;x=y"})
    EXPECT_TRUE(IsJsonContentType(yes)) << yes;
  for (const char* no :
       {"application/jsonx", "application/json-seq", "application/jso", "text/plain", "", "application/json,text/html"})
    EXPECT_FALSE(IsJsonContentType(no)) << no;
  // Loopback covers 127.x.x.x, ::1 with or without brackets, localhost and the IPv4-mapped
  // 127.0.0.1. Unspecified addresses, other networks, an empty text and names with extra labels
  // are refused.
  for (const char* yes : {"127.0.0.1", "127.1.2.3", "::1", "[::1]", "localhost", "::ffff:127.0.0.1"})
    EXPECT_TRUE(IsLoopbackAddress(yes)) << yes;
  for (const char* no : {"0.0.0.0", "::", "192.168.1.2", "128.0.0.1", "127.0.0.1.example", "::ffff:10.0.0.1", ""})
    EXPECT_FALSE(IsLoopbackAddress(no)) << no;
}

TEST(RequestGuard, LaunchCodesWorkOnceAndExpire) {
  using namespace std::chrono_literals;
  LaunchCode launch;
  auto now = LaunchCode::Clock::now();
  // The code is 32 characters and lives 20 seconds from now.
  std::string code = launch.Issue(now, 20s);
  EXPECT_EQ(code.size(), 32u);
  // Wrong guesses, truncated or empty, do not spend the code, because the right one still works a
  // second later.
  EXPECT_FALSE(launch.Redeem(code.substr(1), now));
  EXPECT_FALSE(launch.Redeem("", now));
  EXPECT_TRUE(launch.Redeem(code, now + 1s));
  EXPECT_FALSE(launch.Redeem(code, now + 2s));  // spent
  // The second code is also issued at now, so at now + 21s it is one second past its 20-second
  // life.
  std::string late = launch.Issue(now, 20s);
  EXPECT_NE(late, code);
  EXPECT_FALSE(launch.Redeem(late, now + 21s));  // expired
  EXPECT_FALSE(launch.Redeem(late, now + 1s));   // and spent by the late try
}

TEST(RequestGuard, TokensAreFreshAndLongEnough) {
  std::string a = MakeToken(), b = MakeToken();
  // Tokens are 32 lowercase hex characters, and two calls give different ones.
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// A small UI: a dialog with an edit, a read-only edit, a drop-list combo of 3 items, a list view
// of 10,000 rows and a button; a main window with a menu bar and a popup menu open.
win::UiSnapshot SampleSnapshot() {
  using namespace win;
  // Dialog 10 holds controls 11 to 16. Main window 20 has a bar of File, holding Open with id 5,
  // and Go with id 6. A popup menu 88 owned by 20 is open.
  UiSnapshot s;
  WindowSnapshot dlg;
  dlg.hwnd = 10;
  // List views get only an item count. Other kinds get that many "x" item strings.
  auto add = [&](HWND h, ControlKind kind, DWORD style, int count) {
    ControlSnapshot c;
    c.hwnd = h;
    c.kind = kind;
    c.style = style;
    if (kind == ControlKind::kListView)
      c.itemCount = count;
    else
      c.items.assign(static_cast<size_t>(count), "x");
    dlg.controls.push_back(c);
  };
  add(11, ControlKind::kEdit, 0, 0);
  add(12, ControlKind::kEdit, ES_READONLY, 0);
  add(13, ControlKind::kComboBox, CBS_DROPDOWNLIST, 3);
  add(14, ControlKind::kListView, 0, 10000);
  add(15, ControlKind::kButton, 0, 0);
  // The date picker, added with no style, is the control the check events target.
  add(16, ControlKind::kDateTime, 0, 0);
  s.windows.push_back(dlg);
  WindowSnapshot main;
  main.hwnd = 20;
  main.menu = 77;
  MenuItemSnapshot file;
  file.text = "&File";
  MenuItemSnapshot open, go;
  open.text = "&Open", open.id = 5;
  go.text = "&Go", go.id = 6;
  file.items.push_back(open);
  main.menuBar = {file, go};
  s.windows.push_back(main);
  // The open popup makes menu choices on window 20 name menu 88 instead of the bar's 77.
  s.popupMenu.present = true;
  s.popupMenu.owner = 20;
  s.popupMenu.menu = 88;
  return s;
}

TEST(InputDecoder, AcceptsWhatFitsTheControlAndRefusesTheRestWithAReason) {
  InputIndex index = BuildInputIndex(SampleSnapshot());
  // Rows show hwnd must be a non-negative integer naming a known window. Text goes only to the
  // writable edit and may not hold NUL. select must stay below the item count, 3 for the combo. On
  // the 10,000-row list view, scroll top 9990 passes, while 10000 and a value past the 64-bit
  // range fail. Key 231 needs exactly one printable character.
  struct Case {
    const char* event;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {R"({"type":"click","hwnd":15})", nullptr},
      {R"({"type":"click","hwnd":99})", "no such window"},
      {R"({"type":"click","hwnd":"15"})", "\"hwnd\" must be an integer"},
      {R"({"type":"click","hwnd":-1})", "\"hwnd\" is out of range"},
      {R"({"type":"click","hwnd":1.5})", "\"hwnd\" must be an integer"},
      {R"({"type":"click"})", "\"hwnd\" must be an integer"},
      {R"({"type":"explode","hwnd":15})", "unknown event type"},
      {R"({"hwnd":15})", "\"type\" must be a string"},
      {R"({"events":[1]})", "an event must be an object"},
      {R"({"type":"text","hwnd":11,"text":"hello"})", nullptr},
      {R"({"type":"text","hwnd":12,"text":"x"})", "this control takes no text"},
      {R"({"type":"text","hwnd":13,"text":"x"})", "this control takes no text"},
      {R"({"type":"text","hwnd":15,"text":"x"})", "this control takes no text"},
      {R"({"type":"text","hwnd":11,"text":5})", "\"text\" must be a string"},
      {R"({"type":"text","hwnd":11,"text":"a\u0000b"})", "\"text\" holds a NUL character"},
      {R"({"type":"select","hwnd":13,"index":2})", nullptr},
      {R"({"type":"select","hwnd":13,"index":3})", "\"index\" is out of range"},
      {R"({"type":"select","hwnd":14,"index":9999,"double":true})", nullptr},
      {R"({"type":"select","hwnd":14,"index":1,"double":"yes"})", "\"double\" must be true or false"},
      {R"({"type":"select","hwnd":11,"index":0})", "this control has no items"},
      {R"({"type":"scroll","hwnd":14,"top":9990})", nullptr},
      {R"({"type":"scroll","hwnd":14,"top":10000})", "\"top\" is out of range"},
      {R"({"type":"scroll","hwnd":14,"top":18446744073709551615})", "\"top\" is out of range"},
      {R"({"type":"key","vk":9,"shift":true})", nullptr},
      {R"({"type":"key","vk":112})", nullptr},
      {R"({"type":"key","vk":65,"alt":true})", nullptr},
      {R"({"type":"key","vk":91})", "this key is not sent to the program"},
      {R"({"type":"key","vk":300})", "\"vk\" is out of range"},
      {R"({"type":"key","vk":81,"text":"a"})", nullptr},
      {R"({"type":"key","vk":231,"text":"'"})", nullptr},
      {R"({"type":"key","vk":231,"text":"\u00e9"})", nullptr},
      {R"({"type":"key","vk":231})", "a packet key needs its text"},
      {R"({"type":"key","vk":231,"text":"ab"})", "\"text\" of a key must be one printable character"},
      {R"({"type":"key","vk":231,"text":"\u0007"})", "\"text\" of a key must be one printable character"},
      {R"({"type":"key","vk":231,"text":""})", "\"text\" of a key must be one printable character"},
      {R"({"type":"char","text":"a\b"})", nullptr},
      {R"({"type":"char","text":"\u0003"})", "control characters other than backspace, return and tab are not typed"},
      {R"({"type":"caret","hwnd":11,"start":2,"end":5})", nullptr},
      {R"({"type":"caret","hwnd":15,"start":0,"end":0})", "this control has no caret"},
      {R"({"type":"caret","hwnd":11,"start":-1,"end":0})", "\"start\" is out of range"},
      {R"({"type":"caret","hwnd":11,"start":0})", "\"end\" must be an integer"},
      {R"({"type":"check","hwnd":16,"checked":true})", nullptr},
      {R"({"type":"selectall"})", nullptr},
      {R"({"type":"check","hwnd":11,"checked":true})", "this control has no check box"},
      {R"({"type":"check","hwnd":16,"checked":1})", "\"checked\" must be true or false"},
      {R"({"type":"close","hwnd":10})", nullptr},
      {R"({"type":"close","hwnd":15})", "not a top-level window"},
      {R"({"type":"move","hwnd":10,"x":100,"y":50})", nullptr},
      {R"({"type":"move","hwnd":10,"x":100,"y":-5})", "\"y\" is out of range"},
      {R"({"type":"menuhover","hwnd":20,"item":0})", nullptr},
      {R"({"type":"menuhover","hwnd":20,"item":2})", "\"item\" is out of range"},
      {R"({"type":"menuhover","hwnd":10,"item":0})", "the window has no menu bar"},
      {R"({"type":"menuchoose","hwnd":20,"id":5})", nullptr},
      {R"({"type":"menuchoose","hwnd":20,"id":0})", "\"id\" is out of range"},
      {R"({"type":"menuchoose","hwnd":10,"id":5})", "the window has no menu"},
      {R"({"type":"menuclose","hwnd":20})", nullptr},
  };
  for (const Case& k : cases) {
    DecodeResult r = DecodeInput(k.event, index);
    // r.ok judges the body. A refused event still leaves it ok and lands in rejected with its
    // reason.
    ASSERT_TRUE(r.ok) << k.event << ": " << r.error;
    if (!k.error) {
      EXPECT_EQ(r.events.size(), 1u) << k.event << ": " << (r.rejected.empty() ? "" : r.rejected[0].second);
    } else {
      ASSERT_EQ(r.rejected.size(), 1u) << k.event;
      EXPECT_EQ(r.rejected[0].second, k.error) << k.event;
    }
  }
  // Menu choices name the right menu: the open popup of its owner, the bar otherwise.
  EXPECT_EQ(DecodeInput(R"({"type":"menuchoose","hwnd":20,"id":5})", index).events[0].menu, 88u);
  // Item 0 is File, which has sub-items, so its hover carries MF_POPUP. Item 1 is Go, which has
  // none, so its flags are zero.
  EXPECT_EQ(DecodeInput(R"({"type":"menuhover","hwnd":20,"item":0})", index).events[0].flags, win::MF_POPUP);
  EXPECT_EQ(DecodeInput(R"({"type":"menuhover","hwnd":20,"item":1})", index).events[0].flags, 0u);
}

TEST(InputDecoder, RefusesBrokenBodiesWholeAndKeepsTheOrderOfABatch) {
  InputIndex index = BuildInputIndex(SampleSnapshot());
  // Each of these fails the whole body: an empty or cut-off text, a non-object, null, an events
  // member that is not an array, and invalid UTF-8 inside a string.
  for (const char* body : {"", "{", "[1,2]", "\"text\"", "null", R"({"events":{}})", "{\"events\":[\"\xff\"]}"})
    EXPECT_FALSE(DecodeInput(body, index).ok) << body;
  // A text one byte over kMaxTextBytes refuses only that event, not the body.
  std::string big = R"({"type":"text","hwnd":11,"text":")" + std::string(kMaxTextBytes + 1, 'a') + "\"}";
  EXPECT_EQ(DecodeInput(big, index).rejected.at(0).second, "\"text\" is too long");
  std::string many = "{\"events\":[";
  // i runs from 0 through kMaxEvents, so the batch holds one event over the limit and the body
  // fails with an error.
  for (size_t i = 0; i <= kMaxEvents; ++i) many += std::string(i ? "," : "") + "{}";
  EXPECT_EQ(DecodeInput(many + "]}", index).error, "too many events in one batch");

  // The middle event names unknown window 99. The other two still decode in order, and the
  // rejection records index 1.
  DecodeResult r = DecodeInput(R"({"events":[{"type":"text","hwnd":11,"text":"a"},{"type":"click","hwnd":99},
                                             {"type":"text","hwnd":11,"text":"ab"}]})",
                               index);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[0].text, "a");
  EXPECT_EQ(r.events[1].text, "ab");
  ASSERT_EQ(r.rejected.size(), 1u);
  EXPECT_EQ(r.rejected[0].first, 1u);
}

TEST(InputDecoder, RefusesDeepNestingWithoutBuildingItAndCapsTypingPerBatch) {
  InputIndex index = BuildInputIndex(SampleSnapshot());
  // Wraps inner in depth copies of open and closes with depth copies of close.
  auto nested = [](int depth, const std::string& open, const std::string& inner, char close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    return s + inner + std::string(static_cast<size_t>(depth), close);
  };
  // The first two rows nest far past any limit. In the last two, the outer object, the events
  // array and the event object add three levels. So kMaxJsonDepth - 3 arrays reach exactly
  // kMaxJsonDepth and pass, while one more array is refused.
  struct Case {
    std::string body;
    bool refused;
  } cases[] = {
      {nested(100000, "{\"a\":", "1", '}'), true},
      {R"({"type":"move","hwnd":10,"x":)" + nested(300000, "[", "", ']') + R"(,"y":1})", true},
      {R"({"events":[{"type":"click","hwnd":15,"extra":)" + nested(kMaxJsonDepth - 3, "[", "1", ']') + "}]}", false},
      {R"({"events":[{"type":"click","hwnd":15,"extra":)" + nested(kMaxJsonDepth - 2, "[", "1", ']') + "}]}", true},
  };
  for (const Case& k : cases) {
    DecodeResult r = DecodeInput(k.body, index);
    EXPECT_EQ(!r.ok, k.refused) << k.body.substr(0, 60) << ": " << r.error;
    if (k.refused) { EXPECT_EQ(r.error, "the body is nested too deeply"); }
  }

  std::string flood = "{\"events\":[";
  // kMaxEvents - 1 char events of 256 characters plus one click stay within the event limit but go
  // past the typing cap.
  for (size_t i = 0; i + 1 < kMaxEvents; ++i)
    flood += std::string(i ? "," : "") + R"({"type":"char","text":")" + std::string(256, 'x') + "\"}";
  flood += R"(,{"type":"click","hwnd":15}]})";
  DecodeResult r = DecodeInput(flood, index);
  ASSERT_TRUE(r.ok);
  size_t typed = 0;
  for (const InputEvent& e : r.events) typed += e.text.size();
  // Typing is accepted until the total equals kMaxCharsPerBatch. The first refused char event then
  // sits at index kMaxCharsPerBatch / 256.
  EXPECT_EQ(typed, kMaxCharsPerBatch);
  EXPECT_EQ(r.events.back().type, InputEvent::Type::kClick);  // other events of the batch still count
  ASSERT_FALSE(r.rejected.empty());
  EXPECT_EQ(r.rejected[0].first, kMaxCharsPerBatch / 256);
  EXPECT_EQ(r.rejected[0].second, "too many characters in one batch");
}

TEST(StateHub, StreamsGetDiffsInOrderAndLateComersTheWholeState) {
  using nlohmann::json;
  StateHub hub;
  win::UiSnapshot s = SampleSnapshot();
  hub.Publish(s);
  std::uint64_t a = 0;
  // a is this stream's cursor. From 0, the first Next returns the whole state, and a zero wait
  // makes Next return at once.
  json first = json::parse(hub.Next(&a, std::chrono::milliseconds(0)));
  EXPECT_TRUE(first["full"].get<bool>());
  // order lists the windows in snapshot order, dialog 10 then main 20.
  EXPECT_EQ(first["order"], json::array({10, 20}));
  EXPECT_EQ(first["windows"].size(), 2u);
  // The page draws frames and lists with the layer's sizes, sent with each whole state only.
  EXPECT_EQ(first["metrics"]["caption"], win::metrics::kCaptionHeight);
  EXPECT_EQ(first["metrics"]["listRow"], win::metrics::kListRowHeight);

  hub.Publish(s);  // nothing changed: no message
  EXPECT_EQ(hub.Next(&a, std::chrono::milliseconds(0)), "");

  s.windows[0].title = "changed";
  hub.Publish(s);
  json diff = json::parse(hub.Next(&a, std::chrono::milliseconds(0)));
  EXPECT_FALSE(diff["full"].get<bool>());
  EXPECT_FALSE(diff.contains("metrics"));
  ASSERT_EQ(diff["windows"].size(), 1u);
  // Diff windows are keyed by hwnd as a string and hold only the window that changed.
  EXPECT_EQ(diff["windows"]["10"]["title"], "changed");

  // A stream that missed more diffs than are kept gets the whole state.
  std::uint64_t slow = 1;
  for (int i = 0; i < 100; ++i) {
    s.windows[0].title = "t" + std::to_string(i);
    hub.Publish(s);
  }
  json caughtUp = json::parse(hub.Next(&slow, std::chrono::milliseconds(0)));
  EXPECT_TRUE(caughtUp["full"].get<bool>());
  EXPECT_EQ(caughtUp["windows"]["10"]["title"], "t99");

  // Input posted now is acknowledged by a message at its batch even when nothing changes.
  std::uint64_t ack = hub.AckBatchForInputPostedNow();
  EXPECT_TRUE(hub.WantsAnotherBatch());
  std::uint64_t c = 0;
  hub.Full(&c);
  while (hub.Batch() < ack) hub.Publish(s);
  json tick = json::parse(hub.Next(&c, std::chrono::milliseconds(0)));
  // The message at that batch carries its number even though no window changed.
  EXPECT_EQ(tick["batch"].get<std::uint64_t>(), ack);
  EXPECT_FALSE(hub.WantsAnotherBatch());

  // Program texts that are not UTF-8 are replaced, never thrown over.
  s.windows[0].title = "bad \xff byte";
  hub.Publish(s);
  // The invalid byte is replaced, and the readable rest of the title still reaches the full state.
  EXPECT_NE(hub.Full().find("bad"), std::string::npos);
}

}  // namespace
