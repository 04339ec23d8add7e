// The queue: timers on virtual time, posting from another thread, menus and popup menus, the
// message-filter hook, and destruction order.
#include <thread>

#include "win_fixture.h"

using namespace win;

namespace {

// Shared log that each test reads. SetUp clears it.
std::vector<std::string> g_log;

// Logs the messages the tests check and returns 0 for them. Everything else goes to
// DefWindowProcA.
LRESULT LogProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER: g_log.push_back("timer " + std::to_string(wParam)); return 0;
    case WM_COMMAND: g_log.push_back("command " + std::to_string(LOWORD(wParam))); return 0;
    case WM_MENUSELECT:
      // The low word is the item or position and the high word the flags. 144 is MF_POPUP (0x10)
      // plus MF_HILITE (0x80). 65535 marks that the menu has closed.
      g_log.push_back("select " + std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
      return 0;
    case WM_DESTROY: g_log.push_back("destroy " + GetWindowTextString(h)); return 0;
    case WM_APP: g_log.push_back("posted " + std::to_string(wParam)); return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

class LoopTest : public wintest::WinTest {
 protected:
  // Registers the logging class anew before every test.
  void SetUp() override {
    wintest::WinTest::SetUp();
    g_log.clear();
    WNDCLASSA wc;
    wc.lpfnWndProc = LogProc;
    wc.lpszClassName = "LogWindow";
    RegisterClassA(&wc);
  }
  HWND Make(const char* title, HWND owner = 0) {
    return CreateWindowExA(0, "LogWindow", title, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, owner, 0, 0,
                           nullptr);
  }
};

TEST_F(LoopTest, TimersFireWhenVirtualTimeReachesThem) {
  HWND w = Make("main");
  // A 10-second timer: 9990 ms is not enough, 10010 ms fires it once, and 20010 ms fires it again.
  SetTimer(w, 1035, 10000, nullptr);
  driver.AdvanceTime(9990);
  EXPECT_TRUE(g_log.empty());
  driver.AdvanceTime(20);
  EXPECT_EQ(g_log, (std::vector<std::string>{"timer 1035"}));
  driver.AdvanceTime(10000);
  EXPECT_EQ(g_log.size(), 2u);
  KillTimer(w, 1035);
  // After KillTimer, no further WM_TIMER arrives however far time advances.
  driver.AdvanceTime(30000);
  EXPECT_EQ(g_log.size(), 2u);
}

TEST_F(LoopTest, PostsFromAnotherThreadArriveInOrder) {
  HWND w = Make("main");
  std::thread t([w] {
    for (int i = 0; i < 3; ++i) PostMessageA(w, WM_APP, static_cast<WPARAM>(i), 0);
  });
  // Joining first ensures all three posts are queued before the loop runs.
  t.join();
  driver.RunUntilIdle();
  EXPECT_EQ(g_log, (std::vector<std::string>{"posted 0", "posted 1", "posted 2"}));
  // Registered names compare without regard to case, and their ids start at 0xC000.
  EXPECT_EQ(RegisterWindowMessageA("VELLUM_RUN"), RegisterWindowMessageA("vellum_run"));
  EXPECT_GE(RegisterWindowMessageA("VELLUM_RUN"), 0xC000u);
}

TEST_F(LoopTest, MenuBarSelectionAndCommandsAndPopupMenus) {
  HWND w = Make("main");
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "&Open");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "&Print");
  AppendMenuA(bar, MF_POPUP, file, "&File");
  ASSERT_TRUE(SetMenu(w, bar));
  // CheckMenuItem returns the item's previous state, 0 for unchecked. Searching the bar by command
  // finds item 101 inside the File submenu.
  EXPECT_EQ(CheckMenuItem(bar, 101, MF_CHECKED), 0u);
  EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  driver.HoverMenu(w, 0, MF_POPUP);
  // A grayed item sends no WM_COMMAND, so the log holds only command 101.
  driver.ChooseMenu(w, 102);  // grayed: nothing
  driver.ChooseMenu(w, 101);
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"select 0/144", "select 0/65535", "command 101"}));  // MF_POPUP | MF_HILITE
  ASSERT_EQ(driver.Snapshot().windows[0].menuBar.size(), 1u);
  EXPECT_TRUE(driver.Snapshot().windows[0].menuBar[0].items[0].checked);
  EXPECT_EQ(driver.Snapshot().windows[0].menu, bar);  // a display names the bar in its input

  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 7, "Seven");
  driver.WhenModal([&](HeadlessDriver& d) {
    EXPECT_TRUE(d.Snapshot().popupMenu.present);
    EXPECT_EQ(d.Snapshot().popupMenu.menu, popup);
    PostMenuChoose(w, popup, 7);
    d.RunUntilIdle();
  });
  // With TPM_RETURNCMD, the id posted from inside the popup's modal loop becomes the return value.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, w, nullptr), 7);
  DestroyMenu(popup);
}

TEST_F(LoopTest, PumpDisplaysEndsABatchAtMostEveryTwentyMilliseconds) {
  int batches = 0;
  SetBatchObserver([&] { ++batches; });
  PumpDisplays();
  PumpDisplays();  // same virtual instant: no second frame
  EXPECT_EQ(batches, 1);
  // At 25 ms the 20 ms spacing has passed, so the next pump ends a batch again.
  driver.AdvanceTime(25);
  batches = 0;
  PumpDisplays();
  EXPECT_EQ(batches, 1);
  SetBatchObserver(nullptr);
}

// Consumes F1 only when it arrives in a dialog box's modal loop. Returning TRUE keeps the dialog
// from seeing the key.
LRESULT CALLBACK_Hook(int code, WPARAM, LPARAM lParam) {
  auto* m = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && m->message == WM_KEYDOWN && m->wParam == VK_F1) {
    g_log.push_back("F1 in a dialog");
    return TRUE;
  }
  return 0;
}

TEST_F(LoopTest, MessageFilterHookSeesKeysOfModalLoops) {
  HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, CALLBACK_Hook, 0, GetCurrentThreadId());
  auto bytes = wintest::SampleTemplate();
  driver.WhenModal([](HeadlessDriver& d) {
    d.PressKey(VK_F1);
    d.PressKey(VK_ESCAPE);
  });
  // Escape still reaches the dialog and cancels it, while F1 is consumed by the hook.
  EXPECT_EQ(DialogBoxIndirectParamA(0, bytes.data(), 0, wintest::RecordingProc, 0), IDCANCEL);
  EXPECT_EQ(g_log, (std::vector<std::string>{"F1 in a dialog"}));
  UnhookWindowsHookEx(hook);
}

TEST_F(LoopTest, DestroyingAWindowDestroysOwnedWindowsFirstAndInvalidatesHandles) {
  HWND main = Make("main");
  HWND owned = Make("owned", main);
  HWND child = CreateWindowExA(0, "Button", "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main, 5, 0, nullptr);
  ASSERT_TRUE(child);
  DestroyWindow(main);
  // The owned window is destroyed before its owner. The button child runs no LogProc, so it adds
  // no entry.
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroy owned", "destroy main"}));
  EXPECT_FALSE(IsWindow(main));
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(IsWindow(child));
  // A message sent to a destroyed handle returns 0.
  EXPECT_EQ(SendMessageA(child, WM_GETTEXTLENGTH, 0, 0), 0);
  HWND again = Make("again");  // a reused slot gets a new handle
  EXPECT_NE(again, main);
  EXPECT_FALSE(IsWindow(main));
}

}  // namespace
