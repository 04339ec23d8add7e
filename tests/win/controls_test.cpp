// The controls through the headless driver: notifications, limits, owner-data list views, tabs,
// date-time pickers, status and progress bars, and their state in the snapshot.
#include "win_fixture.h"

using namespace win;
using wintest::g_notes;
using wintest::Saw;

namespace {

// Cell text for the owner-data list: row i answers as "<g_rows[i]>/<subitem>".
std::vector<std::string> g_rows = {"alpha", "beta", "gamma", "delta"};
// Counts LVN_ODCACHEHINT notifications; a test resets it before the snapshot it measures.
int g_hints = 0;

// Answers LVN_GETDISPINFOA by writing the cell into the control's buffer, bounded by cchTextMax,
// and returns TRUE without recording it; every other message, cache hints included, goes on to
// RecordingProc.
INT_PTR ListProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->code == LVN_GETDISPINFOA) {
      auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
      std::string text = g_rows[static_cast<size_t>(info->item.iItem)] + "/" + std::to_string(info->item.iSubItem);
      snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), "%s", text.c_str());
      return TRUE;
    }
    if (hdr->code == LVN_ODCACHEHINT) ++g_hints;
  }
  return wintest::RecordingProc(h, msg, wParam, lParam);
}

class ControlsTest : public wintest::WinTest {
 protected:
  // The template is kept in bytes_ for the fixture's lifetime, and RunUntilIdle lets the creation
  // messages be handled before the test acts.
  HWND Open(DLGPROC proc = wintest::RecordingProc) {
    DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 200, "Controls");
    t.AddItem(0x81, "", 100, 5, 5, 100, 12, WS_TABSTOP | ES_PASSWORD);
    t.AddItem(0x85, "", 106, 5, 20, 100, 60, WS_TABSTOP | CBS_DROPDOWN);
    t.AddItem(0, "SysListView32", "", 200, 5, 40, 200, 100, WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA);
    t.AddItem(0, "SysTabControl32", "", 201, 5, 150, 200, 20, WS_TABSTOP);
    t.AddItem(0, "SysDateTimePick32", "", 202, 210, 5, 65, 12, WS_TABSTOP | DTS_SHOWNONE);
    t.AddItem(0, "msctls_progress32", "", 203, 210, 20, 65, 8, 0);
    bytes_ = t.Bytes();
    HWND dlg = CreateDialogIndirectParamA(0, bytes_.data(), 0, proc, 0);
    driver.RunUntilIdle();
    return dlg;
  }
  std::vector<std::uint8_t> bytes_;
};

TEST_F(ControlsTest, EditNotifiesChangesHonoursTheLimitAndMasksPasswords) {
  HWND dlg = Open();
  HWND edit = GetDlgItem(dlg, 100);
  // With a limit of 4, "secret" keeps "secr" and the refused fifth character raises EN_MAXTEXT.
  SendMessageA(edit, EM_LIMITTEXT, 4, 0);
  g_notes.clear();
  driver.Type(edit, "secret");
  EXPECT_EQ(driver.Text(edit), "secr");
  EXPECT_TRUE(Saw(WM_COMMAND, 100, EN_CHANGE));
  EXPECT_TRUE(Saw(WM_COMMAND, 100, EN_MAXTEXT));
  // ES_PASSWORD makes the snapshot show one '*' per character, while driver.Text reads the real
  // text.
  EXPECT_EQ(driver.Control(edit).text, "****");
  driver.PressKey(VK_BACK);
  EXPECT_EQ(driver.Text(edit), "sec");
  g_notes.clear();
  // Tab moves focus from the edit to the next tab stop, the combo 106.
  driver.PressKey(VK_TAB);
  EXPECT_TRUE(Saw(WM_COMMAND, 100, EN_KILLFOCUS));
  EXPECT_TRUE(Saw(WM_COMMAND, 106, CBN_SETFOCUS));
}

TEST_F(ControlsTest, ComboSendsTheSelectionAndEditNotificationsInOrder) {
  HWND dlg = Open();
  HWND combo = GetDlgItem(dlg, 106);
  for (const char* s : {"one", "two", "three"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  g_notes.clear();
  driver.SelectText(combo, "two");
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(driver.Text(combo), "two");
  std::vector<int> codes;
  for (auto& n : g_notes)
    if (n.id == 106) codes.push_back(n.code);
  // Only notifications from the combo are kept, so this order is that of one selection made the
  // way a user would.
  EXPECT_EQ(codes, (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  g_notes.clear();
  SendMessageA(combo, CB_LIMITTEXT, 3, 0);
  driver.SetText(combo, "typed");
  EXPECT_EQ(driver.Text(combo), "typ");
  // Typed text that matches no item leaves the combo without a selection.
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_TRUE(Saw(WM_COMMAND, 106, CBN_EDITUPDATE));
  EXPECT_TRUE(Saw(WM_COMMAND, 106, CBN_EDITCHANGE));
}

TEST_F(ControlsTest, OwnerDataListViewAsksForCellsAndTracksSelection) {
  HWND dlg = Open(ListProc);
  HWND lv = GetDlgItem(dlg, 200);
  LVCOLUMNA col;
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 80;
  col.pszText = const_cast<char*>("Name");
  SendMessageA(lv, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
  col.pszText = const_cast<char*>("Town");
  SendMessageA(lv, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&col));
  SendMessageA(lv, LVM_SETITEMCOUNT, 4, 0);
  // The call returns the previous extended style, 0 before any was set.
  EXPECT_EQ(SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0x61, 0x61), 0);
  g_hints = 0;
  ControlSnapshot snap = driver.Control(lv);
  // Taking the snapshot sends one cache hint, then asks ListProc for each cell: row 2 gives
  // "gamma/0" and "gamma/1".
  EXPECT_EQ(g_hints, 1);
  ASSERT_EQ(snap.rows.size(), 4u);
  EXPECT_EQ(snap.rows[2].cells, (std::vector<std::string>{"gamma/0", "gamma/1"}));
  EXPECT_EQ(snap.extendedStyle, 0x61u);
  g_notes.clear();
  driver.Select(lv, 1);
  driver.Select(lv, 3, /*doubleClick=*/true);
  EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
  // LVS_SINGLESEL leaves only row 3 selected after the second click.
  EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTIONMARK, 0, 0), 3);
  EXPECT_TRUE(Saw(WM_NOTIFY, 200, static_cast<int>(NM_SETFOCUS)));
  EXPECT_TRUE(Saw(WM_NOTIFY, 200, static_cast<int>(LVN_ITEMCHANGED)));
  EXPECT_TRUE(Saw(WM_NOTIFY, 200, static_cast<int>(NM_DBLCLK)));
  SendMessageA(lv, LVM_SETITEMCOUNT, 2, 0);  // the selection beyond the end goes
  EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(ControlsTest, TabsDateTimeAndProgress) {
  HWND dlg = Open();
  HWND tab = GetDlgItem(dlg, 201);
  TCITEMA item;
  item.mask = TCIF_TEXT;
  for (const char* s : {"Main", "More"}) {
    item.pszText = const_cast<char*>(s);
    // Index 9 is past the end, so each tab is appended: "Main" at 0 and "More" at 1.
    SendMessageA(tab, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
  }
  g_notes.clear();
  driver.Select(tab, 1);
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Saw(WM_NOTIFY, 201, static_cast<int>(TCN_SELCHANGE)));
  RECT r{0, 0, 200, 100};
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  // With FALSE the rectangle shrinks from the window area to the display area, so it loses height.
  EXPECT_LT(r.Height(), 100);

  HWND dt = GetDlgItem(dlg, 202);
  SendMessageA(dt, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>("dd'.'MM'.'yyyy"));
  SYSTEMTIME st;
  st.wYear = 2024, st.wMonth = 2, st.wDay = 29;
  EXPECT_TRUE(SendMessageA(dt, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
  EXPECT_EQ(driver.Text(dt), "29.02.2024");
  st.wYear = 2023;  // not a leap year
  EXPECT_FALSE(SendMessageA(dt, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
  g_notes.clear();
  driver.SetText(dt, "");  // the user unticks the box
  EXPECT_EQ(SendMessageA(dt, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), GDT_NONE);
  EXPECT_TRUE(Saw(WM_NOTIFY, 202, static_cast<int>(DTN_DATETIMECHANGE)));

  HWND pb = GetDlgItem(dlg, 203);
  SendMessageA(pb, PBM_SETRANGE, 0, MAKELPARAM(0, 50));
  // PBM_SETPOS returns the previous position, 0, and 80 is clamped to the range's top, 50.
  EXPECT_EQ(SendMessageA(pb, PBM_SETPOS, 80, 0), 0);
  EXPECT_EQ(SendMessageA(pb, PBM_GETPOS, 0, 0), 50);
}

}  // namespace
