// Window operations a display asks for: move, resize within the tracking sizes, minimise,
// maximise and restore, the screen size; WM_GETMINMAXINFO and WM_SIZE reach the procedure; the
// frame's meaning in the snapshot.
#include "win_fixture.h"

using namespace win;

namespace {

std::vector<std::string> g_log;

LRESULT FrameProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
      mm->ptMinTrackSize = POINT{300, 200};
      g_log.push_back("minmax");
      return 0;
    }
    case WM_SIZE:
      g_log.push_back("size " + std::to_string(wParam) + " " + std::to_string(LOWORD(lParam)) + "x" +
                      std::to_string(HIWORD(lParam)));
      return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

class FrameTest : public wintest::WinTest {
 protected:
  void SetUp() override {
    wintest::WinTest::SetUp();
    g_log.clear();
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
  HWND Make(DWORD style) {
    HWND h = CreateWindowExA(0, "FrameWindow", "Main", style | WS_VISIBLE, 100, 100, 400, 300, 0, 0, 0, nullptr);
    g_log.clear();
    return h;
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
  PostMove(w, 50, 50);  // a maximised window stays put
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

}  // namespace

TEST_F(FrameTest, OwnedWindowsStayAboveTheirOwner) {
  HWND main = Make(WS_OVERLAPPEDWINDOW);
  HWND form = CreateWindowExA(0, "FrameWindow", "Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, main, 0, 0,
                              nullptr);
  HWND other = CreateWindowExA(0, "FrameWindow", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 100, main,
                               0, 0, nullptr);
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
