// The demo's windows and their procedures.
#include "demo_ui.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace demo {
namespace {

using namespace win;

// Menu command ids, numbered consecutively from 1001 (kCmdRecords is 1002 through kCmdGallery at
// 1007). MainProc reads them from LOWORD(wParam) of WM_COMMAND. They sit above every control id
// declared in demo_ui.h, so the two sets do not overlap.
enum : UINT { kCmdCustomer = 1001, kCmdRecords, kCmdMessage, kCmdLong, kCmdExit, kCmdAbout, kCmdGallery };

// CreateDemoWindows sets g_main and MainProc's WM_DESTROY zeroes it. g_customer holds the modeless
// Customer dialog and is zeroed in that dialog's WM_DESTROY, so 0 always means that no Customer
// dialog is open.
HWND g_main = 0, g_customer = 0;
// BuildTemplates fills both byte buffers once, and the dialog creation calls read them through
// data(). They must therefore be built before OpenCustomer or OpenRecords runs, which
// CreateDemoWindows ensures by calling BuildTemplates first.
std::vector<std::uint8_t> g_customerTemplate, g_recordsTemplate;

// Part 0 is the fixed left part ("Demo") and part 1 is the right part that takes the rest of the
// bar. When the main window or its status bar is gone, the lookup yields 0 and the text is
// dropped.
void SetStatus(int part, const std::string& text) {
  HWND status = GetDlgItem(g_main, kIdStatus);
  if (status) SendMessageA(status, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.c_str()));
}

void SetMessageLine(HWND dlg, const std::string& text) { SetDlgItemTextA(dlg, kIdMessageLine, text.c_str()); }

// CB_GETCURSEL returns a negative value when nothing is selected, for example after Cancel clears
// the country, so the result is then "". Otherwise the text of the selected entry is read into a
// zeroed 256-byte buffer.
std::string ItemText(HWND combo) {
  LRESULT i = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (i < 0) return "";
  char buffer[256] = {};
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

// ---- Records: the owner-data list view -----------------------------------------------------------
INT_PTR RecordsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The list view reads pszText after this procedure returns, so the text must live in static
  // storage. Each LVN_GETDISPINFOA overwrites it, and snprintf truncates any cell text to 127
  // characters.
  static char cell[128];
  switch (msg) {
    case WM_INITDIALOG: {
      HWND list = GetDlgItem(dlg, kIdList);
      const char* names[] = {"No.", "Name", "City", "Balance"};
      const int widths[] = {60, 170, 120, 90};
      const int formats[] = {LVCFMT_RIGHT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT};
      // Inserts four report columns in order, with the number and balance columns right-aligned.
      for (int c = 0; c < 4; ++c) {
        LVCOLUMNA col;
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        col.pszText = const_cast<char*>(names[c]);
        col.cx = widths[c];
        col.fmt = formats[c];
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
      }
      SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
      // With LVS_OWNERDATA the list view stores no rows, only this count. It asks for each visible
      // cell's text through LVN_GETDISPINFOA, so 10,000 rows cost no memory here.
      SendMessageA(list, LVM_SETITEMCOUNT, kRecordCount, 0);
      // TRUE lets the dialog manager give the focus to the first tab stop.
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      // Notifications from any other control go to default handling.
      if (hdr->idFrom != static_cast<UINT_PTR>(kIdList)) return FALSE;
      if (hdr->code == LVN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
        if (info->item.mask & LVIF_TEXT) {
          // The text comes from RecordCell for the requested row and column. For example, iItem 4
          // with iSubItem 1 yields "Customer 00005".
          std::snprintf(cell, sizeof cell, "%s", RecordCell(info->item.iItem, info->item.iSubItem).c_str());
          info->item.pszText = cell;
        }
        return TRUE;
      }
      if (hdr->code == LVN_ITEMCHANGED) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
        // LVN_ITEMCHANGED also fires when a row loses its selection and for focus changes, so only
        // the change from unselected to selected updates the label. iItem is 0-based, and adding 1
        // shows the same number as column 0.
        if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED)) {
          std::string text = "Selected: row " + std::to_string(nm->iItem + 1) + ", " + RecordCell(nm->iItem, 1);
          SetDlgItemTextA(dlg, kIdSelected, text.c_str());
        }
      }
      return FALSE;
    }
    case WM_COMMAND:
      // Both OK and Close (IDCANCEL, which Esc and the title bar also produce) end the modal
      // dialog. The button id is returned from DialogBoxIndirectParamA.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dlg, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

// Modal: DialogBoxIndirectParamA runs its own message loop and returns only after EndDialog. The
// main menu calls it with the main window as owner, and the Customer dialog calls it with itself
// as owner.
void OpenRecords(HWND owner) { DialogBoxIndirectParamA(0, g_recordsTemplate.data(), owner, RecordsProc, 0); }

// ---- Customer: the form-like dialog ----------------------------------------------------------------
void Ask(HWND dlg) {
  // Any result other than IDYES or IDNO, including closing the box, is reported as "Cancel". A
  // blank name is worded as "the new customer".
  std::string name = GetWindowTextString(GetDlgItem(dlg, kIdName));
  std::string text =
      "Do you want to save the changes to " + (name.empty() ? std::string("the new customer") : name) + "?";
  int answer = MessageBoxA(dlg, text.c_str(), "VARO demo", MB_YESNOCANCEL | MB_ICONQUESTION);
  const char* said = answer == IDYES ? "Yes" : answer == IDNO ? "No" : "Cancel";
  SetMessageLine(dlg, std::string("You answered ") + said + ".");
}

// The Customer dialog is modeless. It is therefore closed with DestroyWindow (see WM_CLOSE) and
// never with EndDialog, and its OK and Cancel buttons leave it open.
INT_PTR CustomerProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      HWND country = GetDlgItem(dlg, kIdCountry);
      // Country is a drop-down list and city an editable drop-down. Entries keep the order given,
      // because neither template sets CBS_SORT.
      for (const char* c : {"Austria", "Belgium", "Denmark", "France", "Germany", "Italy", "Netherlands", "Norway",
                            "Portugal", "Spain", "Sweden", "Switzerland"})
        SendMessageA(country, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
      HWND city = GetDlgItem(dlg, kIdCity);
      for (const char* c : {"Amsterdam", "Berlin", "Lisbon", "Oslo", "Paris", "Rome", "Vienna"})
        SendMessageA(city, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
      // The indeterminate state is possible only because the template gives this box
      // BS_AUTO3STATE.
      CheckDlgButton(dlg, kIdVerified, BST_INDETERMINATE);
      // The range relies on kIdPrivate (108) and kIdBusiness (109) being consecutive ids.
      CheckRadioButton(dlg, kIdPrivate, kIdBusiness, kIdPrivate);
      SetDlgItemTextA(dlg, kIdNotes, "Created by the demo (read-only)");
      SetMessageLine(dlg, "");
      return TRUE;
    }
    // Only the message line (red) and the heading (dark blue) are recoloured. Every other static,
    // including the read-only notes edit, returns FALSE and gets default colours. The returned
    // button-face brush paints the background, and TRANSPARENT keeps the text from painting its
    // own background over it.
    case WM_CTLCOLORSTATIC: {
      int id = GetDlgCtrlID(static_cast<HWND>(lParam));
      if (id != kIdMessageLine && id != kIdHeading) return FALSE;
      HDC dc = static_cast<HDC>(wParam);
      SetTextColor(dc, id == kIdMessageLine ? RGB(200, 0, 0) : RGB(0, 0, 160));
      SetBkMode(dc, TRANSPARENT);
      return static_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      // OK only validates and reports. With an empty name it shows the message, puts the focus on
      // the name edit and stays open.
      if (id == IDOK && code == BN_CLICKED) {
        std::string name = GetWindowTextString(GetDlgItem(dlg, kIdName));
        if (name.empty()) {
          SetMessageLine(dlg, "The name is required.");
          SetFocus(GetDlgItem(dlg, kIdName));
          return TRUE;
        }
        std::string country = ItemText(GetDlgItem(dlg, kIdCountry));
        // For example, name "Ann", code "AB1" (ES_UPPERCASE forces capitals) and country Spain
        // give "Saved Ann (AB1) in Spain.". With no country selected the result is "Saved Ann
        // (AB1).".
        SetMessageLine(dlg, "Saved " + name + " (" + GetWindowTextString(GetDlgItem(dlg, kIdCode)) + ")" +
                                (country.empty() ? "" : " in " + country) + ".");
        SetStatus(1, "Customer saved");
      } else if (id == IDCANCEL && code == BN_CLICKED) {
        for (int e : {kIdName, kIdCode, kIdPassword}) SetDlgItemTextA(dlg, e, "");
        SendDlgItemMessageA(dlg, kIdCountry, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetMessageLine(dlg, "Changes discarded.");
      } else if (id == kIdAsk && code == BN_CLICKED) {
        Ask(dlg);
      } else if (id == kIdRecords && code == BN_CLICKED) {
        OpenRecords(dlg);
      } else if (id == kIdCountry && code == CBN_SELCHANGE) {
        SetStatus(1, "Country: " + ItemText(GetDlgItem(dlg, kIdCountry)));
      } else if (id == kIdName && code == EN_CHANGE) {
        SetStatus(1, "Name: " + GetWindowTextString(GetDlgItem(dlg, kIdName)));
      }
      // TRUE is returned for every command, handled or not.
      return TRUE;
    }
    // Closing from the title bar destroys the dialog here, since the IDCANCEL branch above only
    // clears the fields.
    case WM_CLOSE: DestroyWindow(dlg); return TRUE;
    // Resetting the handle lets OpenCustomer create a new dialog and makes CustomerDialog stop
    // handing this one to IsDialogMessageA. FALSE leaves the rest to default handling.
    case WM_DESTROY: g_customer = 0; return FALSE;
  }
  return FALSE;
}

// At most one Customer dialog exists at a time: a second request only activates the open one.
void OpenCustomer() {
  if (g_customer) {
    SetActiveWindow(g_customer);
    return;
  }
  // The dialog is owned by the main window. On failure g_customer stays 0 and the next request
  // tries again.
  g_customer = CreateDialogIndirectParamA(0, g_customerTemplate.data(), g_main, CustomerProc, 0);
  if (g_customer) ShowWindow(g_customer, SW_SHOW);
}

// Controls are positioned in dialog units. The atoms 0x80, 0x81, 0x82 and 0x85 are the predefined
// button, edit, static and combo box classes, and atom 0 means that the class name that follows is
// used. Creation order is tab order. Each "&" label comes just before its control, so its mnemonic
// moves the focus to that control, and WS_GROUP starts the groups that arrow keys move within.
void BuildTemplates() {
  constexpr DWORD kLabel = SS_LEFT, kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  DialogTemplateWriter c(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 290, 10, 250,
                         226, "Customer");
  c.AddItem(0x82, "Customer data", kIdHeading, 7, 5, 150, 9, kLabel);
  c.AddItem(0x82, "&Name:", -1, 7, 20, 45, 8, kLabel);
  c.AddItem(0x81, "", kIdName, 55, 18, 120, 12, kEdit | WS_GROUP);
  c.AddItem(0x82, "&Code:", -1, 7, 36, 45, 8, kLabel);
  c.AddItem(0x81, "", kIdCode, 55, 34, 60, 12, kEdit | ES_UPPERCASE);
  c.AddItem(0x82, "&Password:", -1, 7, 52, 45, 8, kLabel);
  c.AddItem(0x81, "", kIdPassword, 55, 50, 80, 12, kEdit | ES_PASSWORD);
  c.AddItem(0x82, "C&ountry:", -1, 7, 68, 45, 8, kLabel);
  // For a combo box the height (120) includes the dropped-down list, not just the 12-unit field.
  c.AddItem(0x85, "", kIdCountry, 55, 66, 90, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
  c.AddItem(0x82, "C&ity:", -1, 7, 84, 45, 8, kLabel);
  c.AddItem(0x85, "", kIdCity, 55, 82, 90, 100, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP);
  c.AddItem(0x82, "&Since:", -1, 7, 100, 45, 8, kLabel);
  // DTS_SHOWNONE adds a check box for "no date".
  c.AddItem(0, DATETIMEPICK_CLASS, "", kIdDate, 55, 98, 90, 12, WS_TABSTOP | DTS_SHOWNONE);
  c.AddItem(0x80, "Options", -1, 7, 116, 236, 40, BS_GROUPBOX);
  c.AddItem(0x80, "&Active", kIdActive, 14, 127, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP);
  c.AddItem(0x80, "&Verified", kIdVerified, 14, 140, 60, 10, BS_AUTO3STATE | WS_TABSTOP);
  // WS_GROUP on Private starts the radio group, and Business joins it. The group ends at the notes
  // edit, which carries the next WS_GROUP.
  c.AddItem(0x80, "P&rivate", kIdPrivate, 100, 127, 60, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
  c.AddItem(0x80, "Bu&siness", kIdBusiness, 100, 140, 60, 10, BS_AUTORADIOBUTTON);
  c.AddItem(0x82, "Notes:", -1, 7, 164, 45, 8, kLabel);
  c.AddItem(0x81, "", kIdNotes, 55, 162, 188, 12, kEdit | ES_READONLY | WS_GROUP);
  // SS_NOPREFIX shows an "&" in a customer name literally instead of as a mnemonic.
  c.AddItem(0x82, "", kIdMessageLine, 7, 180, 236, 9, kLabel | SS_NOPREFIX);
  // As the default push button, OK is pressed by Enter when IsDialogMessageA handles the key.
  c.AddItem(0x80, "OK", IDOK, 7, 205, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
  c.AddItem(0x80, "Cancel", IDCANCEL, 63, 205, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  c.AddItem(0x80, "&Message...", kIdAsk, 131, 205, 54, 14, BS_PUSHBUTTON | WS_TABSTOP);
  c.AddItem(0x80, "&Records...", kIdRecords, 189, 205, 54, 14, BS_PUSHBUTTON | WS_TABSTOP);
  // The finished bytes are copied out, because the writer is destroyed when this function returns.
  g_customerTemplate = c.Bytes();

  DialogTemplateWriter r(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 40, 310, 210,
                         "Records");
  // LVS_OWNERDATA is what makes RecordsProc's LVN_GETDISPINFOA handler supply all text.
  // LVS_SINGLESEL keeps at most one row selected, which the selection label assumes.
  r.AddItem(0, WC_LISTVIEW, "", kIdList, 7, 7, 296, 160,
            LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP | WS_GROUP);
  r.AddItem(0x82, "Selected: none", kIdSelected, 7, 173, 296, 9, SS_LEFT | SS_NOPREFIX);
  r.AddItem(0x80, "OK", IDOK, 199, 189, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
  r.AddItem(0x80, "Close", IDCANCEL, 253, 189, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  g_recordsTemplate = r.Bytes();
}

// ---- The main window ---------------------------------------------------------------------------------
void LongOperation() {
  // The work runs on the UI thread and pumps messages itself between steps to keep the windows
  // responsive. It takes 51 steps (0, 2, …, 100) of 30 ms each, about 1.5 s plus the pumping.
  HWND progress = GetDlgItem(g_main, kIdProgress);
  HCURSOR old = SetCursor(LoadCursorA(0, MAKEINTRESOURCEA(IDC_WAIT)));
  SendMessageA(progress, PBM_SETRANGE32, 0, 100);
  // IsWindow stops the loop early when a message handled during the pumping destroyed the main
  // window, for example File > Exit.
  for (int i = 0; i <= 100 && IsWindow(g_main); i += 2) {
    SendMessageA(progress, PBM_SETPOS, static_cast<WPARAM>(i), 0);
    SetStatus(1, "Working... " + std::to_string(i) + "%");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    MSG m;
    // The nested loop removes WM_QUIT from the queue. It must post WM_QUIT again with the same
    // exit code, so that the outer GetMessageA loop in main still sees it and ends.
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));
        return;
      }
      // Messages are routed as in main's loop, so the active modeless dialog keeps its keyboard
      // navigation during the work.
      HWND dialog = CustomerDialog();
      if (!(dialog && IsDialogMessageA(dialog, &m))) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    }
    // PumpDisplays is called once per step, after the queue has been drained.
    PumpDisplays();
  }
  // If the main window was destroyed, GetDlgItem finds no status bar and the final status text is
  // dropped.
  SetCursor(old);
  SetStatus(1, "Done.");
}

LRESULT MainProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // Records opens modal and owned by the main window, while Customer opens modeless.
        case kCmdCustomer: OpenCustomer(); return 0;
        case kCmdRecords: OpenRecords(h); return 0;
        case kCmdGallery: OpenGallery(h); return 0;
        case kCmdMessage:
          MessageBoxA(h, "This is a message box of the windowing layer.", "VARO demo", MB_OK | MB_ICONINFORMATION);
          return 0;
        // LongOperation runs inside this WM_COMMAND. Menu commands that arrive meanwhile are
        // dispatched by its loop and re-enter MainProc.
        case kCmdLong: LongOperation(); return 0;
        // Destroying the window leads to WM_DESTROY, which posts the quit message.
        case kCmdExit: DestroyWindow(h); return 0;
        case kCmdAbout: MessageBoxA(h, "VARO demo: the windowing layer drawn in a browser.", "About", MB_OK); return 0;
      }
      break;
    case WM_SIZE:
      // The status bar stays at the bottom; the progress bar takes the width.
      if (HWND status = GetDlgItem(h, kIdStatus)) SendMessageA(status, WM_SIZE, wParam, lParam);
      // The width is the client width less 12-pixel margins on both sides, with a minimum of 40.
      // For example, a width of 420 gives 396, and a width of 50 gives max(40, 26) = 40.
      if (HWND progress = GetDlgItem(h, kIdProgress))
        MoveWindow(progress, 12, 40, std::max(40, LOWORD(lParam) - 24), 16, TRUE);
      return 0;
    case WM_DESTROY:
      // Zeroing g_main makes SetStatus find no status bar and stops LongOperation's IsWindow
      // check.
      g_main = 0;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

// Cells are computed from the 0-based row, so nothing is stored for the 10,000 rows. Row 4 gives
// "5", "Customer 00005", cities[4] "Paris" and the balance "148.52", from (4*37)%10000 = 148 and
// (4*13)%100 = 52. Any column above 2 gives the balance.
std::string RecordCell(int row, int column) {
  static const char* cities[] = {"Amsterdam", "Berlin", "Lisbon", "Oslo", "Paris", "Rome", "Vienna"};
  char buffer[64];
  switch (column) {
    case 0: std::snprintf(buffer, sizeof buffer, "%d", row + 1); break;
    case 1: std::snprintf(buffer, sizeof buffer, "Customer %05d", row + 1); break;
    case 2: return cities[row % 7];
    // Row 9999 gives 369963 % 10000 = 9963 and 129987 % 100 = 87, so "9963.87".
    default: std::snprintf(buffer, sizeof buffer, "%d.%02d", (row * 37) % 10000, (row * 13) % 100); break;
  }
  return buffer;
}

// The gallery takes precedence only while it is the active window. Otherwise the Customer dialog
// is returned, which is 0 when it is closed.
HWND CustomerDialog() {
  HWND gallery = GalleryDialog();
  if (gallery && GetActiveWindow() == gallery) return gallery;
  return g_customer;
}

HWND CreateDemoWindows() {
  // The templates are built first, because OpenCustomer at the end of this function needs the
  // Customer bytes.
  BuildTemplates();
  WNDCLASSA wc;
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = "VaroDemoMain";
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClassA(&wc);
  g_main = CreateWindowExA(0, "VaroDemoMain", "VARO demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 420, 300, 0, 0, 0,
                           nullptr);
  // On failure, no menus or child controls are created.
  if (!g_main) return 0;
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), help = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, kCmdCustomer, "&Customer...");
  AppendMenuA(file, MF_STRING, kCmdRecords, "&Records...");
  AppendMenuA(file, MF_STRING, kCmdGallery, "&Gallery...");
  AppendMenuA(file, MF_STRING, kCmdMessage, "&Message box...");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING, kCmdLong, "&Long operation");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING, kCmdExit, "E&xit");
  AppendMenuA(help, MF_STRING, kCmdAbout, "&About VARO demo");
  // With MF_POPUP the submenu handle takes the place of the command id.
  AppendMenuA(bar, MF_POPUP, file, "&File");
  AppendMenuA(bar, MF_POPUP, help, "&Help");
  SetMenu(g_main, bar);
  CreateWindowExA(0, "Static", "Use the File menu to open the demo's dialogs.", WS_CHILD | WS_VISIBLE, 12, 12, 380, 20,
                  g_main, static_cast<HMENU>(-1), 0, nullptr);
  CreateWindowExA(0, PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE, 12, 40, 380, 16, g_main,
                  static_cast<HMENU>(kIdProgress), 0, nullptr);
  // The status bar is created with zero size, because it places itself at the bottom through the
  // WM_SIZE forwarding in MainProc.
  HWND status = CreateWindowExA(0, STATUSCLASSNAME, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, g_main,
                                static_cast<HMENU>(kIdStatus), 0, nullptr);
  // Part 0 ends at x = 120, and -1 lets the last part reach the right edge.
  int edges[] = {120, -1};
  SendMessageA(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
  // SetStatus finds the bar through g_main, so these calls must follow both the window's creation
  // and the bar's creation.
  SetStatus(0, "Demo");
  SetStatus(1, "Ready");
  // The Customer dialog opens at start-up, and main's loop then routes its messages through
  // CustomerDialog.
  OpenCustomer();
  return g_main;
}

}  // namespace demo
