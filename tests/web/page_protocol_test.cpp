// What the page reads and sends beyond the basic protocol: the state's semantic fields, paint
// operations and images, and the input events of window operations, the screen, list view
// columns, calendars, Alt and pointer hovers over open popups.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "web/input_decoder.h"
#include "web/state_json.h"
#include "win/control_defs.h"
#include "win/observe.h"
#include "win/paint.h"
#include "win/win.h"

namespace {

using namespace web;
using nlohmann::json;

// Checks what the page receives and sends beyond the basic protocol. PageSnapshot builds one
// hand-made main window with a nested menu bar, a report list view, a date picker with a calendar,
// an etched static, an extended-selection list box and a button. WindowJson must turn that
// window's style bits into named fields, and BuildInputIndex over the same snapshot gives the
// table DecodeInput checks events against. Another test creates real windows through the win layer
// and reads their kinds back from TakeSnapshot. A third shows paint operations carrying their
// images as data URLs.
win::UiSnapshot PageSnapshot() {
  using namespace win;
  UiSnapshot s;
  // Window 20 and menu 77 are the handles the input events name. The bar's popups use 78 and 79,
  // so any other menu handle is unknown to the index.
  WindowSnapshot main;
  main.hwnd = 20;
  main.menu = 77;
  main.caption = main.sysMenu = main.resizable = true;
  // File holds Open and the Recent popup, and Recent holds one item, so in popup 79 item 0 is
  // valid and item 1 is out of range.
  MenuItemSnapshot file, open, recent, first;
  file.text = "&File", file.popup = 78;
  open.text = "&Open", open.id = 5;
  recent.text = "&Recent", recent.popup = 79;
  first.text = "1 a.txt", first.id = 9;
  recent.items = {first};
  file.items = {open, recent};
  main.menuBar = {file};
  // add returns a reference into main.controls. Each caller uses it at once, before the next
  // push_back can move the elements.
  auto add = [&](HWND h, ControlKind kind, DWORD style) -> ControlSnapshot& {
    ControlSnapshot c;
    c.hwnd = h, c.kind = kind, c.style = style;
    main.controls.push_back(c);
    return main.controls.back();
  };
  // Two columns make column 1 the last valid index for the colwidth events.
  ControlSnapshot& list = add(21, ControlKind::kListView, LVS_REPORT | LVS_NOCOLUMNHEADER);
  list.extendedStyle = LVS_EX_GRIDLINES;
  list.columns = {{"No.", 60, LVCFMT_RIGHT}, {"Name", 170, LVCFMT_LEFT}};
  list.itemCount = 3;
  // The state reads month 2 and 28 days out of this calendar snapshot.
  add(22, ControlKind::kDateTime, DTS_SHOWNONE).calendar = CalendarSnapshot{true, 2026, 2, 14, 0, 28, 2026, 12, 13};
  add(23, ControlKind::kStatic, SS_ETCHEDHORZ | SS_NOPREFIX).role = "frame";
  add(24, ControlKind::kListBox, LBS_EXTENDEDSEL);
  add(25, ControlKind::kButton, BS_PUSHBUTTON);
  s.windows.push_back(main);
  return s;
}

// Style bits must reach the page only as named meanings, such as header, grid lines, column
// alignment, show-none, frame and selection mode, and never as a raw style field.
TEST(PageState, CarriesTheMeaningOfStylesNeverTheBits) {
  win::UiSnapshot s = PageSnapshot();
  json w = WindowJson(s.windows[0]);
  EXPECT_FALSE(w.contains("style"));
  EXPECT_EQ(w["caption"], true);
  EXPECT_EQ(w["resizable"], true);
  // showState is never set in PageSnapshot, so "normal" comes from the default.
  EXPECT_EQ(w["showState"], "normal");
  EXPECT_EQ(w["menu"][0]["popup"], 78);
  EXPECT_EQ(w["menu"][0]["items"][1]["popup"], 79);
  const json& c = w["controls"];
  for (const json& k : c) EXPECT_FALSE(k.contains("style")) << k.dump();
  EXPECT_EQ(c[0]["header"], false);
  EXPECT_EQ(c[0]["gridLines"], true);
  EXPECT_EQ(c[0]["columns"][0]["align"], "right");
  EXPECT_EQ(c[0]["columns"][1]["width"], 170);
  EXPECT_EQ(c[1]["showNone"], true);
  EXPECT_EQ(c[1]["calendar"]["month"], 2);
  EXPECT_EQ(c[1]["calendar"]["days"], 28);
  EXPECT_EQ(c[2]["frame"], "etchedHorz");
  EXPECT_EQ(c[2]["noPrefix"], true);
  EXPECT_EQ(c[3]["selectionMode"], "extended");
}

// Every built-in class reaches the page under the name its modules are chosen by: a superclass
// under the name of the control it forwards to, a class of the program's own under none.
TEST(PageState, ControlsReachThePageUnderTheirKindsNames) {
  using namespace win;
  // A class of the program's own, using the default window procedure, must report an empty kind.
  WNDCLASSA own{};
  own.lpfnWndProc = DefWindowProcA;
  own.lpszClassName = "PageKindOwn";
  ASSERT_NE(RegisterClassA(&own), 0);
  // Copying the built-in button's class info under a new name makes a superclass, which must still
  // report as button.
  WNDCLASSA button{};
  ASSERT_TRUE(GetClassInfoA(0, WC_BUTTON, &button));
  button.lpszClassName = "PageKindButton";
  ASSERT_NE(RegisterClassA(&button), 0);
  HWND top = CreateWindowExA(0, "PageKindOwn", "Kinds", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
  ASSERT_NE(top, 0u);
  const std::pair<const char*, const char*> cases[] = {{WC_BUTTON, "button"},
                                                       {WC_EDIT, "edit"},
                                                       {WC_STATIC, "static"},
                                                       {WC_LISTBOX, "listbox"},
                                                       {WC_COMBOBOX, "combobox"},
                                                       {WC_SCROLLBAR, "scrollbar"},
                                                       {WC_LISTVIEW, "listview"},
                                                       {WC_TABCONTROL, "tab"},
                                                       {DATETIMEPICK_CLASS, "datetime"},
                                                       {STATUSCLASSNAME, "statusbar"},
                                                       {PROGRESS_CLASS, "progress"},
                                                       {"PageKindButton", "button"},
                                                       {"PageKindOwn", ""}};
  // Child ids start at 100 and rise in case order, and the control list is expected in that same
  // order by the index loop below.
  int id = 100;
  for (const auto& [cls, name] : cases) {
    CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top, static_cast<HMENU>(id++), 0, nullptr);
  }
  json window;
  // TakeSnapshot lists the top-level windows, and only the one made here is turned into JSON.
  for (const WindowSnapshot& w : TakeSnapshot().windows)
    if (w.hwnd == top) window = WindowJson(w);
  ASSERT_EQ(window["controls"].size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(window["controls"][i]["kind"], cases[i].second) << cases[i].first;
  DestroyWindow(top);
}

TEST(PageState, PaintOperationsAndTheirImagesTravelWithTheWindow) {
  win::AttachUiThread();
  win::HICON icon = win::LoadIconA(0, win::MAKEINTRESOURCEA(win::IDI_QUESTION));
  // The image id is the key under which the state's images map carries the icon.
  int id = win::detail::ImageIdOf(icon);
  ASSERT_GT(id, 0);
  win::WindowSnapshot w;
  w.hwnd = 30;
  win::PaintOp text;
  // These format flags become align, valign and singleLine, and noPrefix stays absent because
  // DT_NOPREFIX is not set.
  text.kind = "text", text.text = "&Save", text.rect = {0, 0, 80, 20};
  text.format = win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE;
  win::PaintOp image;
  // The rect is held as left, top, right and bottom but sent as x, y, width and height, so {4, 4,
  // 36, 36} becomes [4, 4, 32, 32].
  image.kind = "image", image.image = id, image.rect = {4, 4, 36, 36};
  w.paint = {text, image};
  json j = WindowJson(w);
  EXPECT_EQ(j["paint"][0]["align"], "center");
  EXPECT_EQ(j["paint"][0]["valign"], "center");
  EXPECT_EQ(j["paint"][0]["singleLine"], true);
  EXPECT_FALSE(j["paint"][0].contains("noPrefix"));
  EXPECT_EQ(j["paint"][1]["rect"], json::array({4, 4, 32, 32}));
  std::string url = j["images"][std::to_string(id)];
  EXPECT_EQ(url.rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u) << url.substr(0, 40);  // the PNG signature
  EXPECT_EQ(url.size() % 4, 2u);  // "data:...," is 22 characters, then whole groups of four

  w.paint.clear();
  EXPECT_FALSE(WindowJson(w).contains("images"));  // no image shown, none sent
}

// Each event is decoded alone against the PageSnapshot index. It must give exactly one event or
// exactly one rejection with the listed reason, while the body as a whole stays ok.
TEST(PageInput, WindowScreenColumnCalendarAndMenuEvents) {
  InputIndex index = BuildInputIndex(PageSnapshot());
  // The rows show the ranges the decoder keeps: negative coordinates, a zero resize width, a
  // screen 100 wide or 100000 high, and a third column are refused. Columns exist only on the list
  // view, and calendars only on control 22. A menuhover with no menu falls back to the bar.
  struct Case {
    const char* event;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {R"({"type":"activate","hwnd":20,"x":5,"y":6})", nullptr},
      {R"({"type":"activate","hwnd":21})", "not a top-level window"},
      {R"({"type":"click","hwnd":25,"x":5})", "\"y\" must be an integer"},
      {R"({"type":"click","hwnd":25,"x":-3,"y":4})", "\"x\" is out of range"},
      {R"({"type":"maximize","hwnd":20})", nullptr},
      {R"({"type":"restore","hwnd":25})", "not a top-level window"},
      {R"({"type":"resize","hwnd":20,"width":300,"height":200})", nullptr},
      {R"({"type":"resize","hwnd":20,"width":0,"height":200})", "\"width\" is out of range"},
      {R"({"type":"screen","width":1280,"height":1024})", nullptr},
      {R"({"type":"screen","width":100,"height":1024})", "\"width\" is out of range"},
      {R"({"type":"screen","width":1280,"height":100000})", "\"height\" is out of range"},
      {R"({"type":"colwidth","hwnd":21,"column":1,"width":90})", nullptr},
      {R"({"type":"colwidth","hwnd":21,"column":2,"width":90})", "\"column\" is out of range"},
      {R"({"type":"colwidth","hwnd":24,"column":0,"width":90})", "this control has no columns"},
      {R"({"type":"calendar","hwnd":22,"open":true})", nullptr},
      {R"({"type":"calendar","hwnd":22,"open":1})", "\"open\" must be true or false"},
      {R"({"type":"calendar","hwnd":25,"open":true})", "this control has no calendar"},
      {R"({"type":"calmonth","hwnd":22,"year":2026,"month":13})", "\"month\" is out of range"},
      {R"({"type":"calpick","hwnd":22,"year":2026,"month":2,"day":14})", nullptr},
      {R"({"type":"calpick","hwnd":22,"year":1200,"month":2,"day":14})", "\"year\" is out of range"},
      {R"({"type":"calpick","hwnd":22,"year":2026,"month":2})", "\"day\" must be an integer"},
      {R"({"type":"alt"})", nullptr},
      {R"({"type":"menuhover","hwnd":20,"menu":78,"item":1})", nullptr},
      {R"({"type":"menuhover","hwnd":20,"menu":79,"item":0})", nullptr},
      {R"({"type":"menuhover","hwnd":20,"menu":79,"item":1})", "\"item\" is out of range"},
      {R"({"type":"menuhover","hwnd":20,"menu":80,"item":0})", "no such menu"},
      {R"({"type":"menuhover","hwnd":20,"item":0})", nullptr},
  };
  for (const Case& k : cases) {
    DecodeResult r = DecodeInput(k.event, index);
    ASSERT_TRUE(r.ok) << k.event;
    // On an unexpected refusal, the first rejection reason is printed next to the event.
    if (!k.error) {
      EXPECT_EQ(r.events.size(), 1u) << k.event << ": " << (r.rejected.empty() ? "" : r.rejected[0].second);
    } else {
      ASSERT_EQ(r.rejected.size(), 1u) << k.event;
      EXPECT_EQ(r.rejected[0].second, k.error) << k.event;
    }
  }
  // A batch keeps its order. The test reads the column and width, the picked date, a click with no
  // position and the hovered popup back by index.
  DecodeResult r = DecodeInput(R"({"events":[{"type":"colwidth","hwnd":21,"column":1,"width":90},
      {"type":"calpick","hwnd":22,"year":2026,"month":2,"day":14},{"type":"click","hwnd":25},
      {"type":"menuhover","hwnd":20,"menu":79,"item":0}]})",
                               index);
  ASSERT_EQ(r.events.size(), 4u);
  EXPECT_EQ(r.events[0].index, 1);
  EXPECT_EQ(r.events[0].width, 90);
  // Packs the date into one number: 2026 * 10000 + 2 * 100 + 14 = 20260214.
  EXPECT_EQ(r.events[1].year * 10000 + r.events[1].month * 100 + r.events[1].day, 20260214);
  EXPECT_EQ(r.events[2].x, -1);  // no position: GetCursorPos keeps the last one
  EXPECT_EQ(r.events[3].menu, 79u);
}

}  // namespace
