// Dialogs from templates: creation, the keyboard rules of the dialog manager, modal loops and
// their nesting, message boxes.
#include "win_fixture.h"

using namespace win;
using wintest::g_notes;
using wintest::Saw;

namespace {

// Fixture that opens the sample template as a modeless dialog; every test here starts from that
// dialog and the driver's loop.
class DialogTest : public wintest::WinTest {
 protected:
  // Returns only after the loop is idle, so WM_INITDIALOG and the first focus have already been
  // handled. Each call replaces bytes_ with a fresh template.
  HWND OpenModeless() {
    bytes_ = wintest::SampleTemplate();
    HWND dlg = CreateDialogIndirectParamA(0, bytes_.data(), 0, wintest::RecordingProc, 0);
    driver.RunUntilIdle();
    return dlg;
  }
  std::vector<std::uint8_t> bytes_;
};

TEST_F(DialogTest, ModelessDialogBuildsItsControlsAndFocusesTheFirstTabStop) {
  HWND dlg = OpenModeless();
  ASSERT_TRUE(IsWindow(dlg));
  EXPECT_TRUE(Saw(WM_INITDIALOG, 0, 0));
  EXPECT_EQ(GetActiveWindow(), dlg);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 100));
  // Dialog units become pixels through the font's base units (6 x 13 for 8 points).
  RECT r{50, 5, 150, 17};
  // With base units 6 x 13, x scales by 6/4 and y by 13/8 with rounding: 50→75, 150→225,
  // 5→8.125→8, 17→27.625→28.
  MapDialogRect(dlg, &r);
  EXPECT_EQ(r, (RECT{75, 8, 225, 28}));
  RECT w;
  GetWindowRect(GetDlgItem(dlg, 100), &w);
  POINT o{0, 0};
  ClientToScreen(dlg, &o);
  // The control's left edge relative to the client origin must equal the 75 pixels mapped above.
  EXPECT_EQ(w.left - o.x, 75);
  // DM_GETDEFID puts the default button's id in the low word and DC_HASDEFID in the high word.
  EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), static_cast<LRESULT>(MAKELONG(108, DC_HASDEFID)));
}

TEST_F(DialogTest, TabAndShiftTabWalkTheTabStopsInOrderSkippingDisabledOnes) {
  HWND dlg = OpenModeless();
  EnableWindow(GetDlgItem(dlg, 101), FALSE);
  // The expected order skips the disabled 101. It ends on 100, so Tab wraps from the last stop
  // back to the first.
  const int forward[] = {102, 103, 106, 107, 108, IDOK, IDCANCEL, 100};
  for (int id : forward) {
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
  }
  // Shift+Tab from the first stop wraps back to the last one.
  driver.PressKey(VK_TAB, /*shift=*/true);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
}

TEST_F(DialogTest, ArrowsMoveInsideARadioGroupAndCheckTheButtons) {
  HWND dlg = OpenModeless();
  driver.Click(GetDlgItem(dlg, 103));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 103), BST_CHECKED);
  // An arrow key moves the focus within the radio group and checks the button it lands on,
  // unchecking the previous one.
  driver.PressKey(VK_RIGHT);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 104);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 103), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 104), BST_CHECKED);
  driver.PressKey(VK_DOWN);
  // Two Down presses from 104 come back to 103, so moving past the group's end wraps around.
  driver.PressKey(VK_DOWN);  // wraps inside the group
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 103);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonOrTheFocusedPushButtonAndEscCancels) {
  HWND dlg = OpenModeless();
  driver.PressKey(VK_RETURN);  // focus on an edit: the default button (108)
  EXPECT_TRUE(Saw(WM_COMMAND, 108, BN_CLICKED));
  // With a push button focused, Enter clicks that button instead of the default one.
  SetFocus(GetDlgItem(dlg, IDOK));
  g_notes.clear();
  driver.PressKey(VK_RETURN);
  EXPECT_TRUE(Saw(WM_COMMAND, IDOK, BN_CLICKED));
  EXPECT_FALSE(Saw(WM_COMMAND, 108, BN_CLICKED));
  // The second dialog becomes active, so Escape is handled there.
  HWND dlg2 = OpenModeless();
  g_notes.clear();
  driver.PressKey(VK_ESCAPE);
  EXPECT_TRUE(Saw(WM_COMMAND, IDCANCEL, BN_CLICKED));
  (void)dlg2;
}

TEST_F(DialogTest, AltMnemonicsClickButtonsAndLabelsFocusTheNextControl) {
  HWND dlg = OpenModeless();
  SetFocus(GetDlgItem(dlg, 107));
  // A mnemonic on a label moves the focus to the control after the label, here 100.
  driver.PressKey('N', false, /*alt=*/true);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 100);
  driver.PressKey('A', false, true);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 102), BST_CHECKED);
  driver.PressKey('S', false, true);
  EXPECT_TRUE(Saw(WM_COMMAND, 108, BN_CLICKED));
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerAndReturnsTheEndDialogResult) {
  HWND owner = OpenModeless();
  auto bytes = wintest::SampleTemplate();
  bool ownerDisabled = false;
  // The callback runs from inside DialogBoxIndirectParamA once its modal loop is running, so the
  // owner state seen here is the state during the modal loop.
  driver.WhenModal([&](HeadlessDriver& d) {
    ownerDisabled = !IsWindowEnabled(owner);
    HWND modal = GetActiveWindow();
    d.SetText(d.FindControl(modal, 101), "mixed Case");
    // The edit converts typed text to upper case, so the text reads back in capitals.
    EXPECT_EQ(d.Text(d.FindControl(modal, 101)), "MIXED CASE");
    d.Click(d.FindControl(owner, 108));  // under the modal dialog: ignored with a beep
    d.Click(d.FindControl(modal, IDOK));
  });
  // Clearing the notes lets the check below see only what the modal phase recorded, including any
  // click that reached the owner.
  g_notes.clear();
  // The result is the value given to EndDialog, IDOK from the OK click. After the call returns,
  // the owner is enabled and active again.
  INT_PTR r = DialogBoxIndirectParamA(0, bytes.data(), owner, wintest::RecordingProc, 0);
  EXPECT_EQ(r, IDOK);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_FALSE(Saw(WM_COMMAND, 108, BN_CLICKED));
}

TEST_F(DialogTest, NestedModalLoopsAndMessageBoxesUnwindInOrder) {
  auto bytes = wintest::SampleTemplate();
  int inner = 0;
  int answer = 0;
  driver.WhenModal([&](HeadlessDriver& d) {
    HWND outer = GetActiveWindow();
    // A hook set from inside the outer loop runs when the inner dialog's loop starts.
    d.WhenModal([&](HeadlessDriver& d2) {
      d2.AnswerMessageBox(IDNO);
      // The answer is queued first because MessageBoxA runs its own modal loop and returns only
      // with that answer.
      answer = MessageBoxA(GetActiveWindow(), "Save changes?\nReally?", "Question",
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
      // Escape cancels the inner dialog, which is why inner becomes IDCANCEL.
      d2.PressKey(VK_ESCAPE);
    });
    inner = static_cast<int>(DialogBoxIndirectParamA(0, bytes.data(), outer, wintest::RecordingProc, 0));
    EXPECT_TRUE(IsWindow(outer));
    // Once the inner dialog has returned, only the outer loop is still running.
    EXPECT_EQ(ModalDepth(), 1);
    d.Click(d.FindControl(outer, IDOK));
  });
  INT_PTR outerResult = DialogBoxIndirectParamA(0, bytes.data(), 0, wintest::RecordingProc, 0);
  EXPECT_EQ(outerResult, IDOK);
  EXPECT_EQ(inner, IDCANCEL);
  EXPECT_EQ(answer, IDNO);
  // Only the box answered through AnswerMessageBox is recorded, with its text and caption.
  ASSERT_EQ(driver.Answered().size(), 1u);
  EXPECT_EQ(driver.Answered()[0].text, "Save changes?\nReally?");
  EXPECT_EQ(driver.Answered()[0].caption, "Question");
  EXPECT_EQ(ModalDepth(), 0);
}

TEST_F(DialogTest, MessageBoxButtonSetsDefaultsAndEscape) {
  struct Case {
    UINT type;
    int key;  // VK_RETURN or VK_ESCAPE
    int expected;
  } cases[] = {
      {MB_OK, VK_RETURN, IDOK},           {MB_OK, VK_ESCAPE, IDOK},
      {MB_OKCANCEL, VK_ESCAPE, IDCANCEL}, {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
      {MB_YESNOCANCEL, VK_RETURN, IDYES}, {MB_YESNOCANCEL | MB_DEFBUTTON3, VK_RETURN, IDCANCEL},
  };
  for (const Case& c : cases) {
    // Each case sets a new hook for the loop of its own message box.
    driver.WhenModal([&](HeadlessDriver& d) { d.PressKey(static_cast<UINT>(c.key)); });
    // Streaming c.type names the failing case. For example, MB_YESNO | MB_DEFBUTTON2 with Enter
    // gives IDNO.
    EXPECT_EQ(MessageBoxA(0, "text", nullptr, c.type), c.expected) << c.type;
  }
  // Escape on a Yes/No box does nothing: the box stays until a button is pressed.
  driver.WhenModal([&](HeadlessDriver& d) {
    d.PressKey(VK_ESCAPE);
    // A nonzero top box shows that Escape left the Yes/No box open.
    EXPECT_NE(d.TopMessageBox(), 0u);
    d.Click(GetDlgItem(d.TopMessageBox(), IDYES));
  });
  EXPECT_EQ(MessageBoxA(0, "text", "Caption", MB_YESNO), IDYES);
}

TEST_F(DialogTest, NamedResourcesAndSuperclassedDialogClasses) {
  WNDCLASSA wc;
  // The dialog class's information is copied and renamed to register a superclass.
  ASSERT_TRUE(GetClassInfoA(0, "#32770", &wc));
  wc.lpszClassName = "EditDlg";
  wc.cbWndExtra = DLGWINDOWEXTRA;
  ASSERT_NE(RegisterClassA(&wc), 0);
  // A second registration under the same name returns 0.
  EXPECT_EQ(RegisterClassA(&wc), 0);  // taken
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 50, "Named", "EditDlg");
  t.AddItem(0x80, "OK", IDOK, 5, 5, 40, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  ASSERT_TRUE(RegisterDialogResource("LoginDlg", t.Data(), t.Size()));
  driver.WhenModal([](HeadlessDriver& d) { d.PressKey(VK_RETURN); });
  // The resource name is matched without regard to case: "logindlg" finds "LoginDlg".
  EXPECT_EQ(DialogBoxParamA(0, "logindlg", 0, wintest::RecordingProc, 0), IDOK);
  // A name with no registered resource makes the call return -1.
  EXPECT_EQ(DialogBoxParamA(0, "Missing", 0, wintest::RecordingProc, 0), -1);
  // Unregistering frees the class name for later registrations.
  UnregisterClassA("EditDlg", 0);
}

}  // namespace
