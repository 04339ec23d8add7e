// Menus from the keyboard: Alt and F10 select the bar, arrows move with WM_MENUSELECT at every
// step, Enter and mnemonics choose, Esc backs out; keys never reach the dialog behind an open menu.
#include "win_fixture.h"

using namespace win;

namespace {

std::vector<std::string> g_log;
std::string g_nameAtCommand;  // the text of the dialog's first edit when the last command came
WNDPROC g_dialogProc = nullptr;

// Records the menu messages of the sample dialog (which carries a menu bar here).
LRESULT MenuLogProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MENUSELECT:
      g_log.push_back(HIWORD(wParam) == 0xFFFF
                          ? "select none"
                          : "select " + std::to_string(LOWORD(wParam)) + ((HIWORD(wParam) & MF_POPUP) ? " popup" : ""));
      break;
    case WM_INITMENUPOPUP: g_log.push_back("init popup"); break;
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && lParam == 0) {
        g_log.push_back("command " + std::to_string(LOWORD(wParam)));
        g_nameAtCommand = GetWindowTextString(GetDlgItem(h, 100));
      }
      break;
  }
  return CallWindowProcA(g_dialogProc, h, msg, wParam, lParam);
}

class MenuKeyboardTest : public wintest::WinTest {
 protected:
  void SetUp() override {
    wintest::WinTest::SetUp();
    g_log.clear();
    bytes_ = wintest::SampleTemplate();
    dlg_ = CreateDialogIndirectParamA(0, bytes_.data(), 0, wintest::RecordingProc, 0);
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), edit = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 201, "&Open");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, 202, "E&xit");
    AppendMenuA(edit, MF_STRING, 301, "&Copy");
    AppendMenuA(bar, MF_POPUP, file, "&File");
    AppendMenuA(bar, MF_POPUP, edit, "&Edit");
    SetMenu(dlg_, bar);
    g_dialogProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(dlg_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MenuLogProc)));
    driver.RunUntilIdle();
    g_log.clear();
  }
  std::vector<std::uint8_t> bytes_;
  HWND dlg_ = 0;
};

TEST_F(MenuKeyboardTest, AltArrowsAndEnterWalkTheMenusWithASelectForEveryStep) {
  PostKey(VK_MENU, true);
  PostKey(VK_MENU, false);  // Alt alone selects the bar
  driver.RunUntilIdle();
  EXPECT_TRUE(driver.Snapshot().windows[0].menuActive);
  EXPECT_GE(GetKeyState(VK_MENU), 0);  // the menu took the key-up, the key state follows it
  driver.PressKey(VK_RIGHT);
  driver.PressKey(VK_LEFT);
  driver.PressKey(VK_DOWN);  // opens File, its first item highlighted
  EXPECT_EQ(driver.Snapshot().windows[0].menuOpen, 0);
  EXPECT_TRUE(driver.Snapshot().windows[0].menuBar[0].items[0].highlighted);
  driver.PressKey(VK_DOWN);  // over the separator
  driver.PressKey(VK_RETURN);
  EXPECT_EQ(g_log, (std::vector<std::string>{"select 0 popup", "select 1 popup", "select 0 popup", "init popup",
                                             "select 201", "select 202", "select none", "command 202"}));
  EXPECT_FALSE(driver.Snapshot().windows[0].menuActive);
  EXPECT_FALSE(wintest::Saw(WM_COMMAND, 108, BN_CLICKED));  // not the default button
}

TEST_F(MenuKeyboardTest, EnterWithAMenuOpenChoosesTheItemNotTheDefaultButton) {
  driver.HoverMenu(dlg_, 1, MF_POPUP);  // the display opened Edit
  driver.PressKey(VK_DOWN);
  wintest::g_notes.clear();
  driver.PressKey(VK_RETURN);
  EXPECT_EQ(g_log.back(), "command 301");
  EXPECT_FALSE(wintest::Saw(WM_COMMAND, 108, BN_CLICKED));
  EXPECT_TRUE(IsWindow(dlg_));
}

TEST_F(MenuKeyboardTest, MnemonicsEscAndF10) {
  driver.PressKey('F', false, /*alt=*/true);  // Alt+F opens File (no control of the dialog has F)
  EXPECT_EQ(driver.Snapshot().windows[0].menuOpen, 0);
  driver.PressKey(VK_ESCAPE);  // closes the popup, the bar stays selected
  EXPECT_EQ(driver.Snapshot().windows[0].menuOpen, -1);
  EXPECT_TRUE(driver.Snapshot().windows[0].menuActive);
  driver.PressKey(VK_ESCAPE);  // leaves the menus; the dialog stays
  EXPECT_FALSE(driver.Snapshot().windows[0].menuActive);
  EXPECT_TRUE(IsWindow(dlg_));
  EXPECT_FALSE(wintest::Saw(WM_COMMAND, IDCANCEL, BN_CLICKED));

  driver.PressKey(VK_F10);
  driver.PressKey('E');  // the bar's mnemonic opens Edit
  driver.PressKey('C');  // and the popup's chooses Copy
  EXPECT_EQ(g_log.back(), "command 301");
  unsigned beeps = driver.Snapshot().beeps;
  driver.PressKey(VK_F10);
  driver.PressKey('Q');  // no such mnemonic
  EXPECT_EQ(driver.Snapshot().beeps, beeps + 1);
  driver.PressKey(VK_F10);
  EXPECT_FALSE(driver.Snapshot().windows[0].menuActive);
}

// Keys the page sent as menu keys, arriving after an earlier key chose an item, come after the
// command (which may open the window they are meant for) and type into the focus what the user's
// keyboard typed with them, not what the key's position means: a letter of another layout, a
// character with no key of its own (VK_PACKET), an accented one.
TEST_F(MenuKeyboardTest, KeysArrivingAfterAChoiceTypeTheCharactersTheyCarry) {
  const HWND name = GetDlgItem(dlg_, 100);
  SetFocus(name);
  driver.PressKey(VK_F10);
  const std::pair<UINT, WPARAM> keys[] = {{'E', 'e'}, {'C', 'c'}, {'Q', 'a'}, {VK_PACKET, '\''}, {'E', 0xE9}};
  for (const auto& [vk, typed] : keys) {  // all queued before the program runs, as they come at once
    PostKey(vk, true, false, typed);
    PostKey(vk, false);
  }
  driver.RunUntilIdle();
  EXPECT_EQ(g_log.back(), "command 301");
  EXPECT_EQ(g_nameAtCommand, "");
  EXPECT_EQ(GetWindowTextString(name), "a'\xC3\xA9");
}

}  // namespace
