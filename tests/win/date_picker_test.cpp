// The date-time picker: text typed in its display format, arrow keys on the field under the
// caret, and the calendar drop-down.
#include <cstring>

#include "win/controls/date_format.h"
#include "win_fixture.h"

using namespace win;
using wintest::Saw;

namespace {

class DatePickerTest : public wintest::WinTest {
 protected:
  void SetUp() override {
    wintest::WinTest::SetUp();
    bytes_ = wintest::SampleTemplate();
    dlg_ = CreateDialogIndirectParamA(0, bytes_.data(), 0, wintest::RecordingProc, 0);
    picker_ = CreateWindowExA(0, DATETIMEPICK_CLASS, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_SHOWNONE, 5, 5, 100,
                              20, dlg_, static_cast<HMENU>(300), 0, nullptr);
    SendMessageA(picker_, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>("dd/MM/yyyy"));
    SYSTEMTIME t;
    t.wYear = 2024, t.wMonth = 2, t.wDay = 27;
    SendMessageA(picker_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    driver.Focus(picker_);
    wintest::g_notes.clear();
  }
  SYSTEMTIME Value() {
    SYSTEMTIME t;
    SendMessageA(picker_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
    return t;
  }
  std::vector<std::uint8_t> bytes_;
  HWND dlg_ = 0, picker_ = 0;
};

TEST_F(DatePickerTest, TakesTextInTheFormatItShows) {
  EXPECT_EQ(GetWindowTextString(picker_), "27/02/2024");
  struct Case {
    const char* typed;
    const char* shown;  // after the input; the previous value when refused
  } cases[] = {
      {"05/03/2024", "05/03/2024"}, {"6/3/24", "06/03/2024"},     {"2024-04-01", "01/04/2024"},
      {"31/04/2024", "01/04/2024"}, {"12/13/2024", "01/04/2024"}, {"1x/04/2024", "01/04/2024"},
      {"29/02/2023", "01/04/2024"}, {"29/02/2028", "29/02/2028"},
  };
  for (const Case& c : cases) {
    driver.SetText(picker_, c.typed);
    EXPECT_EQ(GetWindowTextString(picker_), c.shown) << c.typed;
  }
  EXPECT_TRUE(Saw(WM_NOTIFY, 300, static_cast<int>(DTN_DATETIMECHANGE)));
  driver.SetText(picker_, "");  // DTS_SHOWNONE: no date
  EXPECT_EQ(SendMessageA(picker_, DTM_GETSYSTEMTIME, 0, 0), GDT_NONE);
}

TEST_F(DatePickerTest, ArrowsStepTheFieldUnderTheCaret) {
  driver.PressKey(VK_UP);  // the caret starts on the day
  EXPECT_EQ(GetWindowTextString(picker_), "28/02/2024");
  driver.PressKey(VK_UP);
  driver.PressKey(VK_UP);  // the day wraps inside its month
  EXPECT_EQ(GetWindowTextString(picker_), "01/02/2024");
  driver.PressKey(VK_RIGHT);
  driver.PressKey(VK_DOWN);
  EXPECT_EQ(GetWindowTextString(picker_), "01/01/2024");
  PostSelect(picker_, 8);  // the caret in the year
  driver.RunUntilIdle();
  EXPECT_EQ(driver.Control(picker_).caretPart, 2);
  driver.PressKey(VK_UP);
  EXPECT_EQ(GetWindowTextString(picker_), "01/01/2025");
  driver.PressKey(VK_HOME);
  unsigned beeps = driver.Snapshot().beeps;
  driver.Type(picker_, "15/7/2031x");  // digits fill the fields, separators move on
  EXPECT_EQ(GetWindowTextString(picker_), "15/07/2031");
  EXPECT_EQ(driver.Snapshot().beeps, beeps + 1);  // the "x"
  driver.PressKey(VK_HOME);
  driver.Type(picker_, "31");
  EXPECT_EQ(GetWindowTextString(picker_), "31/07/2031");
  driver.Type(picker_, "6");  // the caret moved on to the month: June has no 31st
  EXPECT_EQ(GetWindowTextString(picker_), "31/07/2031");
}

// Ctrl+A typed while the keys travel selects the whole text in the program: what is typed straight
// after it replaces the text, wherever a click had put the caret, and is taken as one date when
// the entry ends (a day the old month lacks included), as a date typed on the page is.
TEST_F(DatePickerTest, SelectAllThenTypingReplacesTheWholeDate) {
  struct Case {
    const char* typed;
    int end;  // how the entry ends: a key, the focus leaving, the value read
    const char* shown;
    int beeps;
  } cases[] = {
      {"31/01/2027", VK_TAB, "31/01/2027", 0},  {"30/4/25", 0, "30/04/2025", 0},
      {"29/02/2023", VK_LEFT, "27/02/2024", 1}, {"", VK_TAB, "27/02/2024", 0},
      {"1x\b5/06/2030", -1, "15/06/2030", 0},
  };
  HWND other = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 30, 100, 20, dlg_,
                               static_cast<HMENU>(301), 0, nullptr);
  for (const Case& c : cases) {
    SYSTEMTIME t;
    t.wYear = 2024, t.wMonth = 2, t.wDay = 27;
    SendMessageA(picker_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    driver.Focus(picker_);
    PostSelect(picker_, 4);  // a click in the month
    PostSelectAll();
    driver.RunUntilIdle();
    const unsigned beeps = driver.Snapshot().beeps;
    driver.Type(picker_, c.typed);
    if (*c.typed && !std::strchr(c.typed, '\b')) {
      EXPECT_EQ(GetWindowTextString(picker_), c.typed) << "shown as typed";
    }
    if (c.end == VK_TAB) {
      driver.Focus(other);
    } else if (c.end == VK_LEFT) {
      driver.PressKey(VK_LEFT);
    } else if (c.end < 0) {
      SendMessageA(picker_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
    }
    driver.RunUntilIdle();
    if (c.end == 0) driver.Focus(other);
    EXPECT_EQ(GetWindowTextString(picker_), c.shown) << c.typed;
    EXPECT_EQ(driver.Snapshot().beeps, beeps + c.beeps) << c.typed;
    SendMessageA(picker_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
    EXPECT_EQ(detail::FormatDateTime(t, "dd/MM/yyyy", nullptr), c.shown) << c.typed;
  }
}

TEST_F(DatePickerTest, TheCalendarOpensPicksAndClosesWithoutClosingTheForm) {
  driver.PressKey(VK_F4);
  ControlSnapshot c = driver.Control(picker_);
  ASSERT_TRUE(c.calendar.open);
  EXPECT_EQ(c.calendar.year, 2024);
  EXPECT_EQ(c.calendar.month, 2);
  EXPECT_EQ(c.calendar.days, 29);
  EXPECT_EQ(c.calendar.firstWeekday, 4);  // 1 February 2024 was a Thursday
  EXPECT_EQ(c.calendar.selectedDay, 27);
  EXPECT_TRUE(Saw(WM_NOTIFY, 300, static_cast<int>(DTN_DROPDOWN)));
  driver.PressKey(VK_ESCAPE);  // closes the calendar, not the dialog
  EXPECT_FALSE(driver.Control(picker_).calendar.open);
  EXPECT_TRUE(IsWindow(dlg_));
  EXPECT_FALSE(Saw(WM_COMMAND, IDCANCEL, BN_CLICKED));

  driver.PressKey(VK_DOWN, false, /*alt=*/true);
  EXPECT_TRUE(driver.Control(picker_).calendar.open);
  driver.PressKey(VK_RIGHT);
  driver.PressKey(VK_DOWN);  // a week after 28 February: 6 March (a leap year)
  driver.PressKey(VK_RETURN);
  EXPECT_FALSE(driver.Control(picker_).calendar.open);
  EXPECT_EQ(GetWindowTextString(picker_), "06/03/2024");
  EXPECT_FALSE(Saw(WM_COMMAND, 108, BN_CLICKED));  // Enter was the calendar's

  PostCalendar(picker_, true);  // the drop-down button
  PostCalendarMonth(picker_, 2023, 12);
  driver.RunUntilIdle();
  EXPECT_EQ(driver.Control(picker_).calendar.month, 12);
  EXPECT_EQ(driver.Control(picker_).calendar.selectedDay, 0);
  wintest::g_notes.clear();
  PostCalendarPick(picker_, 2023, 12, 24);
  driver.RunUntilIdle();
  EXPECT_EQ(Value().wDay, 24);
  EXPECT_EQ(Value().wYear, 2023);
  EXPECT_TRUE(Saw(WM_NOTIFY, 300, static_cast<int>(DTN_DATETIMECHANGE)));
  EXPECT_TRUE(Saw(WM_NOTIFY, 300, static_cast<int>(DTN_CLOSEUP)));
}

}  // namespace
