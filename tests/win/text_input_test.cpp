// Text from a display applied as typed characters: subclass filters see every character, refused
// characters beep, limits count characters and never split one; the edit's default limit.
#include "win_fixture.h"

using namespace win;

namespace {

WNDPROC g_editProc = nullptr;
int g_filtered = 0;

// An integer field in the style of the forms' numeric edits: digits and a leading minus only.
LRESULT IntegerFilter(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR) {
    ++g_filtered;
    bool control = wParam < 0x20;
    bool digit = wParam >= '0' && wParam <= '9';
    DWORD start = 0;
    SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    bool minus = wParam == '-' && start == 0;
    if (!control && !digit && !minus) {
      MessageBeep(0);
      return 0;
    }
  }
  return CallWindowProcA(g_editProc, h, msg, wParam, lParam);
}

class TextInputTest : public wintest::WinTest {
 protected:
  void SetUp() override {
    wintest::WinTest::SetUp();
    bytes_ = wintest::SampleTemplate();
    dlg_ = CreateDialogIndirectParamA(0, bytes_.data(), 0, wintest::RecordingProc, 0);
    driver.RunUntilIdle();
  }
  HWND Child(const char* cls, DWORD style, int id) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 5, 5, 100, 20, dlg_,
                           static_cast<HMENU>(id), 0, nullptr);
  }
  unsigned Beeps() const { return driver.Snapshot().beeps; }
  std::vector<std::uint8_t> bytes_;
  HWND dlg_ = 0;
};

TEST_F(TextInputTest, DisplayTextPassesTheFieldsCharacterFilter) {
  HWND edit = GetDlgItem(dlg_, 100);
  g_editProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(IntegerFilter)));
  unsigned before = Beeps();
  driver.SetText(edit, "12abc!x");
  EXPECT_EQ(GetWindowTextString(edit), "12");
  EXPECT_EQ(Beeps(), before + 5);  // one beep per refused character
  g_filtered = 0;
  driver.SetText(edit, "1234");  // the display sends the whole text; only "34" is new
  EXPECT_EQ(GetWindowTextString(edit), "1234");
  EXPECT_EQ(g_filtered, 2);
  driver.SetText(edit, "14");  // "23" removed in the middle
  EXPECT_EQ(GetWindowTextString(edit), "14");
  driver.SetText(edit, "-14\xC3\xA9");  // a minus at the start passes; a non-ASCII letter does not
  EXPECT_EQ(GetWindowTextString(edit), "-14");
}

TEST_F(TextInputTest, LimitsCountCharactersAndNeverCutOne) {
  HWND edit = GetDlgItem(dlg_, 100);
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 32767);  // the classic default
  SendMessageA(edit, EM_LIMITTEXT, 3, 0);
  wintest::g_notes.clear();
  unsigned before = Beeps();
  driver.SetText(edit, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F");  // four two-byte letters
  EXPECT_EQ(GetWindowTextString(edit), "\xC3\xA4\xC3\xB6\xC3\xBC");
  EXPECT_TRUE(wintest::Saw(WM_COMMAND, 100, EN_MAXTEXT));
  EXPECT_EQ(Beeps(), before + 1);  // typing stops at the first character that does not fit
  driver.PressKey(VK_END);
  driver.PressKey(VK_BACK);
  driver.RunUntilIdle();
  EXPECT_EQ(GetWindowTextString(edit), "\xC3\xA4\xC3\xB6");  // backspace takes a whole character
  driver.Type(edit, "\xE2\x82\xAC");                         // typed: one character, not three bytes
  EXPECT_EQ(GetWindowTextString(edit), "\xC3\xA4\xC3\xB6\xE2\x82\xAC");

  HWND big = Child("Edit", ES_AUTOHSCROLL, 300);
  driver.SetText(big, std::string(40000, '7'));
  EXPECT_EQ(GetWindowTextLengthA(big), 32767);
  SendMessageA(big, EM_LIMITTEXT, 0, 0);  // 0 lifts the limit
  EXPECT_GT(SendMessageA(big, EM_GETLIMITTEXT, 0, 0), 1000000);
}

TEST_F(TextInputTest, PasswordMultiLineAndComboEditFields) {
  HWND pass = Child("Edit", ES_PASSWORD, 301);
  SetWindowTextA(pass, "abc");
  EXPECT_EQ(driver.Control(pass).text, "***");
  EXPECT_TRUE(driver.Control(pass).password);
  driver.SetText(pass, "***d");  // the display only knows the masked text
  EXPECT_EQ(GetWindowTextString(pass), "abcd");

  HWND memo = Child("Edit", ES_MULTILINE | ES_WANTRETURN, 302);
  driver.SetText(memo, "one\ntwo");
  EXPECT_EQ(GetWindowTextString(memo), "one\r\ntwo");
  driver.SetText(memo, "one\r\ntwo\nthree");
  EXPECT_EQ(GetWindowTextString(memo), "one\r\ntwo\r\nthree");
  EXPECT_TRUE(driver.Control(memo).multiline);

  HWND combo = Child("ComboBox", CBS_DROPDOWN, 303);
  SendMessageA(combo, CB_LIMITTEXT, 4, 0);
  wintest::g_notes.clear();
  driver.SetText(combo, "Gr\xC3\xBCn!");
  EXPECT_EQ(GetWindowTextString(combo), "Gr\xC3\xBCn");
  int changes = 0;
  for (const auto& n : wintest::g_notes) changes += n.id == 303 && n.code == CBN_EDITCHANGE;
  EXPECT_EQ(changes, 4);
}

}  // namespace
