// Window operations a display asks for: move, resize within the tracking sizes, minimise,
// maximise and restore, the screen size; WM_GETMINMAXINFO and WM_SIZE reach the procedure; the
// frame's meaning in the snapshot; clicks on the frame and the client area by their hit-test part;
// a menu bar that comes or goes resizes the client area.
#include "win_fixture.h"

using namespace win;

namespace {

std::vector<std::string> g_log;
bool g_takeFrameClicks = false;  // the procedure answers WM_NCLBUTTONDOWN itself
constexpr int kStatusId = 5;     // a child that keeps to the bottom of the client area

std::string Xy(LPARAM lParam) {
  return std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam));
}

LRESULT FrameProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SYSCOMMAND: g_log.push_back("syscommand " + std::to_string(wParam)); break;
    case WM_NCLBUTTONDOWN:
      g_log.push_back("nc " + std::to_string(wParam));
      if (g_takeFrameClicks) return 0;
      break;
    case WM_LBUTTONDOWN: g_log.push_back("down " + Xy(lParam) + (wParam & MK_LBUTTON ? " left" : "")); return 0;
    case WM_LBUTTONUP: g_log.push_back("up " + Xy(lParam)); return 0;
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
      mm->ptMinTrackSize = POINT{300, 200};
      g_log.push_back("minmax");
      return 0;
    }
    case WM_SIZE:
      g_log.push_back("size " + std::to_string(wParam) + " " + std::to_string(LOWORD(lParam)) + "x" +
                      std::to_string(HIWORD(lParam)));
      if (HWND status = GetDlgItem(h, kStatusId)) MoveWindow(status, 0, HIWORD(lParam) - 20, LOWORD(lParam), 20, TRUE);
      return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

class FrameTest : public wintest::WinTest {
 protected:
  void SetUp() override {
    wintest::WinTest::SetUp();
    g_log.clear();
    g_takeFrameClicks = false;
    WNDCLASSA wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "FrameWindow";
    RegisterClassA(&wc);
    SetScreenSize(1280, 1024);
  }
  void TearDown() override {
    SetScreenSize(1280, 1024);
    wintest::WinTest::TearDown();
  }
  HWND Make(DWORD style, DWORD exStyle = 0) {
    HWND h = CreateWindowExA(exStyle, "FrameWindow", "Main", style | WS_VISIBLE, 100, 100, 400, 300, 0, 0, 0, nullptr);
    g_log.clear();
    return h;
  }
  // A click of the display at a screen point of the window, the loop run until idle.
  void ClickAt(HWND h, int x, int y) {
    PostClick(h, x, y);
    driver.RunUntilIdle();
  }
  WindowSnapshot Shot(HWND h) {
    for (const WindowSnapshot& w : driver.Snapshot().windows)
      if (w.hwnd == h) return w;
    return {};
  }
};

TEST_F(FrameTest, ResizeKeepsToTheTrackingSizesAndTellsTheProcedure) {
  HWND w = Make(WS_OVERLAPPEDWINDOW);
  PostResize(w, 100, 100);
  driver.RunUntilIdle();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.Width(), 300);
  EXPECT_EQ(r.Height(), 200);
  ASSERT_GE(g_log.size(), 2u);
  EXPECT_EQ(g_log[0], "minmax");
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(g_log.back(), "size 0 " + std::to_string(c.right) + "x" + std::to_string(c.bottom));
  WindowSnapshot s = Shot(w);
  EXPECT_TRUE(s.caption && s.sysMenu && s.minimizeBox && s.maximizeBox && s.resizable);
  EXPECT_EQ(s.minTrack.x, 300);

  HWND fixed = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU);  // no sizing border, no boxes
  PostResize(fixed, 600, 600);
  PostMaximize(fixed);
  PostMinimize(fixed);
  driver.RunUntilIdle();
  GetWindowRect(fixed, &r);
  EXPECT_EQ(r.Width(), 400);
  EXPECT_EQ(Shot(fixed).showState, "normal");
  EXPECT_FALSE(Shot(fixed).resizable);
}

TEST_F(FrameTest, MaximiseFillsTheScreenFollowsItAndRestoreComesBack) {
  HWND w = Make(WS_OVERLAPPEDWINDOW);
  PostMaximize(w);
  driver.RunUntilIdle();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{0, 0, 1280, 1024}));
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_EQ(Shot(w).showState, "maximized");
  EXPECT_EQ(g_log.back().substr(0, 6), "size 2");
  PostMove(w, 50, 50);        // a maximised window stays put
  PostScreenSize(1600, 900);  // the browser's viewport changed
  driver.RunUntilIdle();
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{0, 0, 1600, 900}));
  EXPECT_EQ(driver.Snapshot().screenWidth, 1600);
  EXPECT_EQ(driver.Snapshot().workArea, (RECT{0, 0, 1600, 900}));

  PostMinimize(w);
  driver.RunUntilIdle();
  EXPECT_TRUE(IsIconic(w));
  EXPECT_EQ(Shot(w).showState, "minimized");
  PostRestore(w);  // back to where it was: maximised
  driver.RunUntilIdle();
  EXPECT_EQ(Shot(w).showState, "maximized");
  PostRestore(w);
  driver.RunUntilIdle();
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{100, 100, 500, 400}));
  EXPECT_EQ(g_log.back().substr(0, 6), "size 0");
}

TEST_F(FrameTest, AMainWindowShownMaximisedFillsTheScreen) {
  HWND w = CreateWindowExA(0, "FrameWindow", "Main", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, 0, 0, 0, nullptr);
  ShowWindow(w, SW_SHOWMAXIMIZED);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{0, 0, 1280, 1024}));
  EXPECT_EQ(GetActiveWindow(), w);
  ShowWindow(w, SW_SHOWNORMAL);
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{10, 10, 310, 210}));
}

// The parts lie where the web display draws them: a 3-pixel frame, a 19-pixel caption with the
// icon at the left and the close, maximise and minimise boxes at the right (16 pixels each after
// gaps of 2, 4 and 2), the 19-pixel menu bar. The window covers (100,100)-(500,400).
TEST_F(FrameTest, HitTestNamesThePartsWhereTheDisplayDrawsThem) {
  HWND w = Make(WS_OVERLAPPEDWINDOW);
  SendMessageA(w, WM_SETICON, ICON_SMALL, static_cast<LPARAM>(LoadIconA(0, MAKEINTRESOURCEA(IDI_APPLICATION))));
  SetMenu(w, CreateMenu());
  struct Case {
    int x, y;
    LRESULT part;
  };
  const Case cases[] = {
      {99, 150, HTNOWHERE},    {500, 150, HTNOWHERE},    {300, 400, HTNOWHERE},     {100, 100, HTTOPLEFT},
      {499, 100, HTTOPRIGHT},  {100, 399, HTBOTTOMLEFT}, {499, 399, HTBOTTOMRIGHT}, {300, 102, HTTOP},
      {300, 397, HTBOTTOM},    {102, 250, HTLEFT},       {497, 250, HTRIGHT},       {103, 110, HTSYSMENU},
      {125, 110, HTSYSMENU},   {126, 110, HTCAPTION},    {300, 103, HTCAPTION},     {495, 110, HTCAPTION},
      {494, 110, HTCLOSE},     {479, 105, HTCLOSE},      {487, 119, HTCLOSE},       {487, 104, HTCAPTION},
      {487, 120, HTCAPTION},   {478, 110, HTCAPTION},    {475, 110, HTCAPTION},     {474, 110, HTMAXBUTTON},
      {459, 110, HTMAXBUTTON}, {458, 110, HTCAPTION},    {456, 110, HTMINBUTTON},   {441, 110, HTMINBUTTON},
      {440, 110, HTCAPTION},   {300, 121, HTCAPTION},    {300, 122, HTMENU},        {496, 140, HTMENU},
      {300, 141, HTCLIENT},    {103, 141, HTCLIENT},     {496, 396, HTCLIENT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.part) << c.x << "," << c.y;

  // Maximised, the frame sizes nothing.
  ShowWindow(w, SW_SHOWMAXIMIZED);
  EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(1, 500)), HTBORDER);

  // A fixed dialog frame with a client edge (5 pixels), no icon, a minimise box but no maximise
  // box: the minimise box takes the next place after its own 2-pixel gap. (100,100)-(500,400).
  HWND d = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_CLIENTEDGE);
  const Case dialog[] = {
      {100, 250, HTBORDER},    {104, 110, HTBORDER},  {300, 104, HTBORDER},  {105, 110, HTCAPTION},
      {492, 110, HTCLOSE},     {477, 110, HTCLOSE},   {476, 110, HTCAPTION}, {474, 110, HTMINBUTTON},
      {459, 110, HTMINBUTTON}, {458, 110, HTCAPTION}, {300, 123, HTCAPTION}, {300, 124, HTCLIENT},
  };
  for (const Case& c : dialog)
    EXPECT_EQ(SendMessageA(d, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.part) << c.x << "," << c.y;
}

TEST_F(FrameTest, ClicksOnTheCaptionBoxesActThroughTheirPart) {
  HWND w = Make(WS_OVERLAPPEDWINDOW);
  ClickAt(w, 466, 110);  // the maximise box
  EXPECT_TRUE(IsZoomed(w));
  RECT r;
  GetWindowRect(w, &r);
  ClickAt(w, r.right - 3 - 30, 10);  // the same box restores
  EXPECT_FALSE(IsZoomed(w));
  ClickAt(w, 448, 110);  // the minimise box
  EXPECT_TRUE(IsIconic(w));
  PostRestore(w);
  driver.RunUntilIdle();

  g_log.clear();
  ClickAt(w, 300, 110);  // the caption: nothing happens
  ClickAt(w, 300, 150);  // the client area: down and up in client coordinates
  EXPECT_EQ(g_log, (std::vector<std::string>{"nc 2", "down 197,28 left", "up 197,28"}));

  // A procedure that takes the close box's press keeps its window; passed on, the press closes it.
  g_log.clear();
  g_takeFrameClicks = true;
  ClickAt(w, 487, 110);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(g_log, (std::vector<std::string>{"nc 20"}));
  g_takeFrameClicks = false;
  ClickAt(w, 487, 110);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(g_log, (std::vector<std::string>{"nc 20", "nc 20", "syscommand " + std::to_string(SC_CLOSE)}));

  // Without a system menu there is no close box: the press is on the caption.
  HWND plain = Make(WS_POPUP | WS_CAPTION);
  ClickAt(plain, 487, 110);
  EXPECT_TRUE(IsWindow(plain));
  EXPECT_EQ(g_log.back(), "nc 2");

  // Alt+F4 closes by the same command, also when the procedure takes frame clicks.
  HWND keyed = Make(WS_OVERLAPPEDWINDOW);
  g_takeFrameClicks = true;
  driver.PressKey(VK_F4, /*shift=*/false, /*alt=*/true);
  EXPECT_FALSE(IsWindow(keyed));
  EXPECT_EQ(g_log.back(), "syscommand " + std::to_string(SC_CLOSE));
}

TEST_F(FrameTest, AMenuBarThatComesOrGoesResizesTheClientArea) {
  HWND w = Make(WS_OVERLAPPEDWINDOW);
  HWND status = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 255, 394, 20, w,
                                static_cast<HMENU>(kStatusId), 0, nullptr);
  RECT before;
  GetClientRect(w, &before);
  ASSERT_EQ(before.bottom, 275);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 1, "&File");
  ASSERT_TRUE(SetMenu(w, bar));
  EXPECT_EQ(g_log, (std::vector<std::string>{"size 0 394x256"}));
  RECT s;
  GetWindowRect(status, &s);
  RECT c;
  GetClientRect(w, &c);
  POINT bottom{0, c.bottom};
  ClientToScreen(w, &bottom);
  EXPECT_EQ(s.bottom, bottom.y) << "the status child follows the client area's bottom";

  g_log.clear();
  HMENU other = CreateMenu();
  AppendMenuA(other, MF_STRING, 2, "&Edit");
  SetMenu(w, other);  // one bar for another: the client area keeps its size
  EXPECT_TRUE(g_log.empty());
  SetMenu(w, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"size 0 394x275"}));
  DestroyMenu(bar);
  DestroyMenu(other);
}

}  // namespace

TEST_F(FrameTest, OwnedWindowsStayAboveTheirOwner) {
  HWND main = Make(WS_OVERLAPPEDWINDOW);
  HWND form = CreateWindowExA(0, "FrameWindow", "Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, main, 0, 0,
                              nullptr);
  HWND other = CreateWindowExA(0, "FrameWindow", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 100, main, 0,
                               0, nullptr);
  ShowWindow(main, SW_SHOWMAXIMIZED);
  // Closing one form activates the owner; the other form it owns stays in front of it.
  DestroyWindow(other);
  SetActiveWindow(main);
  driver.RunUntilIdle();
  const auto windows = driver.Snapshot().windows;
  ASSERT_GE(windows.size(), 2u);
  EXPECT_EQ(windows[0].hwnd, form) << "the form is drawn over its maximised owner";
  EXPECT_EQ(windows[1].hwnd, main);
  EXPECT_EQ(GetActiveWindow(), main);
}
