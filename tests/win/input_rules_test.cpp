// Which window takes the user's input (effective visibility and enabled state, modal blocking),
// and focus and activation as forms open, close and are clicked; the combo box's list keys.
#include <ctime>

#include "win_fixture.h"

using namespace win;
using wintest::g_notes;
using wintest::Saw;

namespace {

// A form procedure in the style of the application's dialog objects: it handles WM_ACTIVATE
// itself (returns TRUE), which must not leave the form without a focus.
INT_PTR FormProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ACTIVATE) return TRUE;
  return wintest::RecordingProc(h, msg, wParam, lParam);
}

std::vector<std::uint8_t> PageTemplate(int checkId) {
  DialogTemplateWriter t(WS_CHILD | DS_CONTROL | WS_VISIBLE, 0, 0, 150, 60, "");
  t.AddItem(0x80, "&Active", checkId, 5, 5, 60, 10, WS_TABSTOP | BS_AUTOCHECKBOX);
  return t.Bytes();
}

class InputRulesTest : public wintest::WinTest {
 protected:
  HWND Open(DLGPROC proc = FormProc) {
    templates_.push_back(wintest::SampleTemplate());
    HWND dlg = CreateDialogIndirectParamA(0, templates_.back().data(), 0, proc, 0);
    driver.RunUntilIdle();
    return dlg;
  }
  std::vector<std::vector<std::uint8_t>> templates_;
};

const ControlSnapshot* FindIn(const std::vector<ControlSnapshot>& list, HWND h) {
  for (const ControlSnapshot& c : list) {
    if (c.hwnd == h) return &c;
    if (const ControlSnapshot* f = FindIn(c.children, h)) return f;
  }
  return nullptr;
}

TEST_F(InputRulesTest, AHiddenOrDisabledPageNeitherShowsNorTakesInput) {
  HWND form = Open();
  auto details = PageTemplate(201), address = PageTemplate(202);
  HWND page1 = CreateDialogIndirectParamA(0, details.data(), form, wintest::RecordingProc, 0);
  HWND page2 = CreateDialogIndirectParamA(0, address.data(), form, wintest::RecordingProc, 0);
  HWND active = GetDlgItem(page1, 201), other = GetDlgItem(page2, 202);
  ShowWindow(page1, SW_HIDE);  // the Address tab was chosen
  driver.RunUntilIdle();
  unsigned beeps = driver.Snapshot().beeps;

  driver.Click(active);
  EXPECT_EQ(IsDlgButtonChecked(page1, 201), BST_UNCHECKED);
  EXPECT_EQ(driver.Snapshot().beeps, beeps + 1);
  UiSnapshot shot = driver.Snapshot();
  const ControlSnapshot* c = FindIn(shot.windows[0].controls, active);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->visible);  // its own flag is still set: the page hides it
  EXPECT_TRUE(IsWindowVisible(other));

  driver.Click(other);
  EXPECT_EQ(IsDlgButtonChecked(page2, 202), BST_CHECKED);
  EnableWindow(page2, FALSE);
  driver.Click(other);
  EXPECT_EQ(IsDlgButtonChecked(page2, 202), BST_CHECKED);
  EXPECT_FALSE(FindIn(driver.Snapshot().windows[0].controls, other)->enabled);
  PostSelect(other, 0);  // no input kind reaches it
  PostTextInput(other, "x");
  driver.RunUntilIdle();
  EXPECT_EQ(GetWindowTextString(other), "&Active");
}

TEST_F(InputRulesTest, AWindowUnderARunningModalDialogTakesNoInputEvenWhenReEnabled) {
  HWND main = Open();
  HWND check = GetDlgItem(main, 102);
  auto bytes = wintest::SampleTemplate();
  driver.WhenModal([&](HeadlessDriver& d) {
    EnableWindow(main, TRUE);  // a program re-enabled its owner by mistake
    d.Click(check);
    EXPECT_EQ(IsDlgButtonChecked(main, 102), BST_UNCHECKED);
    EXPECT_TRUE(d.Snapshot().windows.back().blocked);
    SetActiveWindow(main);
    PostActivate(main);  // a click on the blocked window brings the modal one forward
    d.RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), d.TopModalDialog());
    d.Click(GetDlgItem(d.TopModalDialog(), IDCANCEL));
  });
  EXPECT_EQ(DialogBoxIndirectParamA(0, bytes.data(), main, wintest::RecordingProc, 0), IDCANCEL);
}

TEST_F(InputRulesTest, FormsGetTheFocusWhenTheyOpenAndBackWhenTheActiveFormCloses) {
  HWND first = Open();
  EXPECT_EQ(GetFocus(), GetDlgItem(first, 100));  // the first tab stop, though the form handles WM_ACTIVATE
  driver.Focus(GetDlgItem(first, 107));
  HWND second = Open();
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetFocus(), GetDlgItem(second, 100));
  DestroyWindow(second);
  driver.RunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(GetFocus(), GetDlgItem(first, 107));  // where it was
  driver.Type(GetFocus(), "x");                   // typing reaches a control at once
}

TEST_F(InputRulesTest, AClickOnABackgroundOrCaptionActivatesAndRaises) {
  HWND first = Open();
  HWND second = Open();
  ASSERT_EQ(driver.Snapshot().windows[0].hwnd, second);
  PostClick(first, 30, 40);
  driver.RunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(driver.Snapshot().windows[0].hwnd, first);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 40);
  PostActivate(second);
  driver.RunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetFocus(), GetDlgItem(second, 100));
}

TEST_F(InputRulesTest, ComboPickFocusesItAndItsListTakesEscEnterF4AndAltDown) {
  HWND dlg = Open(wintest::RecordingProc);
  HWND combo = GetDlgItem(dlg, 106);
  for (const char* s : {"Red", "Green", "Blue"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  g_notes.clear();
  driver.Select(combo, 1);
  auto at = [](int code) {
    for (size_t i = 0; i < g_notes.size(); ++i)
      if (g_notes[i].id == 106 && g_notes[i].code == code) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(at(CBN_SETFOCUS), 0);
  EXPECT_LT(at(CBN_SETFOCUS), at(CBN_SELCHANGE));  // the focus first, then the pick
  EXPECT_EQ(GetFocus(), combo);

  driver.PressKey(VK_F4);
  EXPECT_TRUE(driver.Control(combo).dropped);
  g_notes.clear();
  driver.PressKey(VK_ESCAPE);  // closes the list only
  EXPECT_FALSE(driver.Control(combo).dropped);
  EXPECT_TRUE(IsWindow(dlg));
  EXPECT_FALSE(Saw(WM_COMMAND, IDCANCEL, BN_CLICKED));
  EXPECT_TRUE(Saw(WM_COMMAND, 106, CBN_CLOSEUP));

  driver.PressKey(VK_DOWN, false, /*alt=*/true);
  EXPECT_TRUE(driver.Control(combo).dropped);
  driver.PressKey(VK_DOWN);
  g_notes.clear();
  driver.PressKey(VK_RETURN);  // chooses in the list, not the default button
  EXPECT_FALSE(driver.Control(combo).dropped);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(Saw(WM_COMMAND, 108, BN_CLICKED));
  EXPECT_TRUE(Saw(WM_COMMAND, 106, CBN_SELENDOK));
}

}  // namespace

// The display posts what the user typed in order, faster than the program answers: each key and
// character applies against the focus the earlier ones left, a caret the user placed is where the
// next characters go, and Space presses the check box Tab moved to.
TEST_F(InputRulesTest, QueuedKeysAndCharactersFollowTheFocusTheyLeave) {
  HWND form = Open();
  HWND name = GetDlgItem(form, 100), code = GetDlgItem(form, 101), active = GetDlgItem(form, 102);
  driver.Focus(name);
  PostCharacters("2003");
  PostKey(VK_TAB, true);
  PostKey(VK_TAB, false);
  PostCharacters("smit");
  PostKey(VK_TAB, true);
  PostKey(VK_TAB, false);
  PostKey(VK_SPACE, true);
  PostKey(VK_SPACE, false);
  driver.RunUntilIdle();
  EXPECT_EQ(GetWindowTextString(name), "2003");
  EXPECT_EQ(GetWindowTextString(code), "SMIT");
  EXPECT_EQ(IsDlgButtonChecked(form, 102), BST_CHECKED);
  EXPECT_EQ(GetFocus(), active);

  PostFocus(name);  // a click into the middle of the first box, then typing at once
  PostCaret(name, 2, 2);
  PostCharacters("-");
  driver.RunUntilIdle();
  EXPECT_EQ(GetWindowTextString(name), "20-03");

  PostFocus(code);  // a click into the second box, Ctrl+A and typing at once
  PostSelectAll();
  PostCharacters("20");
  driver.RunUntilIdle();
  EXPECT_EQ(GetWindowTextString(code), "20");
}

TEST_F(InputRulesTest, ADatePickersNoneBoxTicksAndClears) {
  HWND form = Open();
  HWND picker = CreateWindowExA(0, DATETIMEPICK_CLASS, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_SHOWNONE, 5, 5, 100,
                                20, form, static_cast<HMENU>(300), 0, nullptr);
  SendMessageA(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0);
  driver.RunUntilIdle();
  ASSERT_EQ(SendMessageA(picker, DTM_GETSYSTEMTIME, 0, 0), GDT_NONE);
  PostDateCheck(picker, true);
  driver.RunUntilIdle();
  SYSTEMTIME t;
  EXPECT_EQ(SendMessageA(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_VALID);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(t.wYear * 10000 + t.wMonth * 100 + t.wDay,
            (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday)
      << "no date was shown: ticking gives today's";
  EXPECT_FALSE(GetWindowTextString(picker).empty());
  EXPECT_TRUE(Saw(WM_NOTIFY, 300, static_cast<int>(DTN_DATETIMECHANGE)));
  PostDateCheck(picker, false);
  driver.RunUntilIdle();
  EXPECT_EQ(SendMessageA(picker, DTM_GETSYSTEMTIME, 0, 0), GDT_NONE);
  EXPECT_EQ(GetWindowTextString(picker), "");
}
