// The main window procedure, the menu bar and buttons, help mode and the splash window.
//
// Sections: classes and creation - menus and buttons - help - commands - the procedure - splash.
#include "app/main_window.h"

#include <string>

#include "app/app_resources.h"
#include "app/app_state.h"
#include "app/command_runner.h"
#include "app/frame_dialogs.h"
#include "app/login.h"
#include "app/main_window_paint.h"
#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "db/spy_log.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_dlg.h"
#include "model/model.h"
#include "records/preferences_table.h"
#include "app/app_paths.h"
#include "sys/file_lookup.h"
#include "sys/process.h"
#include "sys/text_compare.h"
#include "win/metrics.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;
using win::HWND;

constexpr UINT_PTR kSplashTimer = 100;

MenuSet g_menus;
PRINTDLGA g_printSetup;

LRESULT MainWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT SplashWndProc(HWND, UINT, WPARAM, LPARAM);

bool Register(const char* name, WNDPROC proc, HBRUSH background, const char* failure, const char* caption) {
  WNDCLASSA wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = App().instance;
  wc.hIcon = LoadIconA(0, MAKEINTRESOURCEA(IDI_APPLICATION));
  wc.hCursor = LoadCursorA(0, MAKEINTRESOURCEA(IDC_ARROW));
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  if (RegisterClassA(&wc)) return true;
  ShowMessageBox(failure, caption, mb::kOk | mb::kIconStop);
  return false;
}

// ---- Menus and buttons ------------------------------------------------------------------------

void BuildMenuBar(HWND main) {
  HMENU old = GetMenu(main);
  HMENU bar = CreateMenu();
  for (MenuTitle& t : g_menus.titles) t.popup = CreatePopupMenu();
  for (const MenuItem& i : g_menus.items) {
    if (i.title < 0) continue;
    HMENU popup = g_menus.titles[i.title].popup;
    if (i.command.empty())
      AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(i.number), i.text.c_str());
  }
  for (const MenuTitle& t : g_menus.titles) {
    AppendMenuA(bar, MF_POPUP, static_cast<UINT_PTR>(t.popup), t.title.c_str());
  }
  SetMenu(main, bar);
  if (old) DestroyMenu(old);
  if (SqlSpyOn) CheckMenuItem(bar, kCmdSqlSpy, MF_BYCOMMAND | MF_CHECKED);
  DrawMenuBar(main);  // SetMenu told the window its new client size: the status bar follows it
}

void CreateButtons(HWND main) {
  for (size_t i = 0; i < g_menus.toolbar.size(); ++i) {
    ToolbarButton& b = g_menus.toolbar[i];
    b.button =
        CreateMenuButton(main, b.text, b.image, b.x, b.y, b.width, b.height, kFirstToolbarId + static_cast<int>(i));
  }
  for (size_t i = 0; i < g_menus.popups.size(); ++i) {
    PopupButton& b = g_menus.popups[i];
    b.button = CreateMenuButton(main, b.title, b.image, b.x, b.y, b.width, b.height,
                                kFirstPopupButtonId + static_cast<int>(i));
  }
}

// The popup menu of a popup button while it is shown, with its items by position (id - 1), so
// that selecting an item shows its status text and help context.
HMENU g_trackedPopup = 0;
std::vector<const PopupItem*> g_trackedItems;

// The popup menu of a popup button at a point; the chosen item's command runs.
void TrackPopupItems(HWND main, int index, int x, int y) {
  HMENU menu = CreatePopupMenu();
  std::vector<const PopupItem*> items;
  for (const PopupItem& i : g_menus.popupItems) {
    if (i.button != index) continue;
    const UINT id = static_cast<UINT>(items.size() + 1);
    if (!i.text.empty() && i.text[0] == '-') {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else if (i.command.empty()) {
      // A heading: drawn by the owner in bold, not chosen.
      AppendMenuA(menu, MF_OWNERDRAW | MF_DISABLED, id, i.text.c_str());
    } else {
      AppendMenuA(menu, MF_STRING, id, i.text.c_str());
    }
    items.push_back(&i);
  }
  g_trackedPopup = menu;
  g_trackedItems = items;
  const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD, x, y, 0, main, nullptr);
  g_trackedPopup = 0;
  g_trackedItems.clear();
  DestroyMenu(menu);
  if (chosen == 0 || chosen > items.size()) return;
  const PopupItem& item = *items[chosen - 1];
  if (!RunCommand(main, item.command)) {
    MessageBoxA(main, item.command.c_str(), "Cannot run command", MB_OK | MB_ICONEXCLAMATION);
  }
}

void RunPopupButton(HWND main, int index) {
  RECT r;
  GetWindowRect(g_menus.popups[index].button, &r);
  TrackPopupItems(main, index, r.left, r.bottom);
}

// ---- Help ---------------------------------------------------------------------------------------

void EnterHelpMode() {
  App().helpMode = true;
  SetStatusText("%s", "Click over menu item or main window for help, or press ESC to cancel");
  SetCursor(App().helpCursor);
}

// The cursor has stayed the help cursor since a click ended help mode.
bool g_helpCursorStays = false;

void LeaveHelpMode() {
  App().helpMode = false;
  g_helpCursorStays = false;
  SetCursor(LoadCursorA(0, MAKEINTRESOURCEA(IDC_ARROW)));
  SetStatusText("%s", "");
}

// A click in help mode shows a topic and ends help mode; the help cursor stays until the user's
// next key, click or command.
void HelpClick(int context) {
  App().helpMode = false;
  g_helpCursorStays = true;
  SetStatusText("%s", "");
  ShowHelpTopic(context);
}

void RestoreCursorAfterHelp() {
  if (!g_helpCursorStays || App().helpMode) return;
  g_helpCursorStays = false;
  SetCursor(LoadCursorA(0, MAKEINTRESOURCEA(IDC_ARROW)));
}

// The help context of a command number in help mode: EDIT and VIEW numbers map back to the entity.
int HelpContextOf(int number) {
  if (number >= 200 && number < 600) {
    if (const MenuItem* item = FindMenuItem(g_menus, number)) {
      int context = 0;
      CommandStatusText(GlobalModel(), item->text, item->command, number, false, &context);
      return context;
    }
    return 0;
  }
  return number;
}

// The help context of a frame part: its hit-test code (WM_NCLBUTTONDOWN's wParam), so that the
// caption, the icon, the menu bar, each caption button and each side and corner of the sizing
// border has a topic of its own; 0 for none.
int FrameHelpContext(WPARAM part) {
  auto code = static_cast<LRESULT>(part);
  return code > HTCLIENT && code <= HTCLOSE ? static_cast<int>(code) : 0;
}

// ---- Commands -----------------------------------------------------------------------------------

void OnCommand(HWND main, int id, int code) {
  AppState& a = App();
  RestoreCursorAfterHelp();
  if (a.helpMode) {
    LeaveHelpMode();
    ShowHelpTopic(HelpContextOf(id));
    return;
  }
  if (id >= kFirstToolbarId && id < kFirstToolbarId + static_cast<int>(g_menus.toolbar.size())) {
    const std::string command = g_menus.toolbar[id - kFirstToolbarId].command;
    if (!RunCommand(main, command)) {
      MessageBoxA(main, command.c_str(), "Cannot run command", MB_OK | MB_ICONEXCLAMATION);
    }
    return;
  }
  if (id >= kFirstPopupButtonId && id < kFirstPopupButtonId + static_cast<int>(g_menus.popups.size())) {
    RunPopupButton(main, id - kFirstPopupButtonId);
    return;
  }
  if (id == kCmdLogout) {
    Logout(main, code == 1);
    return;
  }
  RunMenuNumber(main, id);
}

}  // namespace

bool RegisterAppWindowClasses() {
  App().backgroundBrush = App().backgroundBrush ? App().backgroundBrush : CreateSolidBrush(0xC0C0C0);
  static HBRUSH mainBrush = CreateSolidBrush(kMainBackground);
  WNDCLASSA existing;
  if (!GetClassInfoA(App().instance, "VARO", &existing) &&
      !Register("VARO", &MainWndProc, mainBrush, "Could not register window class", "VARO")) {
    return false;
  }
  if (!GetClassInfoA(App().instance, "LoadingWindow", &existing) &&
      !Register("LoadingWindow", &SplashWndProc, GetSysColorBrush(COLOR_WINDOW),
                "Could not register LoadingWindow window class", "HALCYON")) {
    return false;
  }
  return true;
}

HWND CreateMainWindow(int show) {
  AppState& a = App();
  HWND main = CreateWindowExA(0, "VARO", "Starting VARO, please wait...", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, a.instance, nullptr);
  if (!main) return 0;
  a.mainWindow = main;
  SetMainWindow(main);
  g_printSetup = PRINTDLGA{};
  g_printSetup.lStructSize = 66;
  g_printSetup.hwndOwner = main;
  a.statusBar = CreateStatusBar(main, kStatusBarId);
  ShowWindow(a.statusBar, SW_SHOW);
  RECT client;
  GetClientRect(main, &client);
  SendMessageA(main, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(client.Width()), static_cast<WORD>(client.Height())));
  ShowWindow(main, show);
  UpdateWindow(main);
  return main;
}

void LoadMenus(HWND main) {
  AppState& a = App();
  std::string file = JoinAppPath(a.appDirectory, "menu.ini");
  if (GlobalSettings().odbcLogin && !a.user.menuFile.empty()) {
    file = ResolveAppFile(a.appDirectory, a.user.menuFile);
  }
  SetStatusText("%s", "Loading Menus...");
  DestroyMainButtons(main);
  g_menus = ReadMenuFile(file, GlobalModel());
  ReadPreferences(a.configPath, PreferencesUser());
  BuildMenuBar(main);
  CreateButtons(main);
  SetStatusText("%s", "Menus loaded.");
}

void DestroyMainButtons(HWND) {
  for (ToolbarButton& b : g_menus.toolbar) {
    if (b.button) DestroyWindow(b.button);
    b.button = 0;
  }
  for (PopupButton& b : g_menus.popups) {
    if (b.button) DestroyWindow(b.button);
    b.button = 0;
  }
}

bool RunPopupByTitle(HWND owner, const std::string& title) {
  for (size_t i = 0; i < g_menus.popups.size(); ++i) {
    if (!sys::EqualsNoCase(g_menus.popups[i].title, title)) continue;
    RECT r;
    HWND focus = GetFocus();
    GetWindowRect(focus ? focus : owner, &r);
    TrackPopupItems(owner, static_cast<int>(i), r.left, r.bottom);
    return true;
  }
  return false;
}

const MenuSet& CurrentMenus() { return g_menus; }
MenuSet& MutableMenus() { return g_menus; }

void ApplyBackgroundPreference() {
  AppState& a = App();
  if (a.backgroundBrush) DeleteObject(a.backgroundBrush);
  a.backgroundBrush = CreateSolidBrush(WindowBackgroundColour(UserPreferences(), GetSysColor(COLOR_WINDOW)));
  for (HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h)) {
    if (IsWindow(h)) InvalidateRect(h, nullptr, TRUE);
  }
  if (IsWindow(a.mainWindow)) InvalidateRect(a.mainWindow, nullptr, TRUE);
}

HelpViewer& InstalledHelpViewer() {
  static HelpViewer viewer;
  return viewer;
}

void SetHelpViewer(HelpViewer viewer) { InstalledHelpViewer() = std::move(viewer); }

void PublishHelpFolder() {
  const AppState& a = App();
  if (!a.helpFolder.empty() && InstalledHelpViewer().setFolder) InstalledHelpViewer().setFolder(a.helpFolder);
}

void ShowHelpTopic(int context) {
  const AppState& a = App();
  const HelpViewer& viewer = InstalledHelpViewer();
  if (a.helpFolder.empty() || !viewer.open) return;
  std::string page = std::to_string(context) + ".html";
  if (context <= 0 || !sys::FindExistingPath(JoinAppPath(a.helpFolder, page))) page = "index.html";
  if (sys::FindExistingPath(JoinAppPath(a.helpFolder, page))) viewer.open(page);
}

void RunMenuNumber(HWND main, int number) {
  switch (number) {
    case kCmdExit:
      if (!ConfirmCloseEditForms()) return;  // a form with unsaved edits stays, and the program
      DestroyWindow(main);
      return;
    case kCmdAbout: ShowAboutDialog(main); return;
    case kCmdErrors: ShowErrorSummary(main); return;
    // TEST (103) has no action of its own: it runs as the command text "TEST", which no command
    // knows, so it says "Cannot run command".
    case kCmdSqlSpy:
      SqlSpyOn = !SqlSpyOn;
      CheckMenuItem(GetMenu(main), kCmdSqlSpy, MF_BYCOMMAND | (SqlSpyOn ? MF_CHECKED : MF_UNCHECKED));
      return;
    case kCmdPreferences:
      if (ShowPreferencesDialog(main) != 0) ApplyBackgroundPreference();
      return;
    case kCmdPrintSetup:
      g_printSetup.Flags = PD_PRINTSETUP | PD_SHOWHELP;
      SetHelpContext(helptopic::kPrintSetup);
      PrintDlgA(&g_printSetup);
      return;
    case kCmdContents: ShowHelpTopic(0); return;
    case kCmdLogout: Logout(main, false); return;
    default: break;
  }
  const MenuItem* item = FindMenuItem(g_menus, number);
  if (!item) return;
  if (!RunCommand(main, item->command)) {
    MessageBoxA(main, item->command.c_str(), "Cannot run command", MB_OK | MB_ICONEXCLAMATION);
  }
}

namespace {

void OnMenuSelect(HWND main, UINT item, UINT flags, HMENU menu) {
  NoteActivity();
  if (flags == 0xFFFF && menu == 0) {
    if (App().helpMode)
      SetStatusText("%s", "Click over menu item or main window for help, or press ESC to cancel");
    else
      SetStatusText("%s", "");
    return;
  }
  if (flags & MF_POPUP) {
    // A title: the item is its position on the bar.
    HMENU bar = GetMenu(main);
    HMENU popup = GetSubMenu(bar, static_cast<int>(item));
    for (size_t i = 0; i < g_menus.titles.size(); ++i) {
      if (g_menus.titles[i].popup == popup || (popup == 0 && i == item)) {
        std::string t;
        for (char c : g_menus.titles[i].title) {
          if (c != '&') t += c;
        }
        SetStatusText("%s menu", t.c_str());
        SetHelpContext(50 + static_cast<int>(i));
        App().helpContext = 50 + static_cast<int>(i);
        return;
      }
    }
    return;
  }
  if (menu != 0 && menu == g_trackedPopup) {
    // A popup button's item: its texts as for the menus, in the popup form.
    if (item == 0 || item > g_trackedItems.size() || g_trackedItems[item - 1]->command.empty()) {
      SetStatusText("%s", "");
      return;
    }
    const PopupItem& p = *g_trackedItems[item - 1];
    int context = 0;
    SetStatusText("%s", CommandStatusText(GlobalModel(), p.text, p.command, p.number, true, &context).c_str());
    App().helpContext = context;
    SetHelpContext(context);
    return;
  }
  if (const MenuItem* m = FindMenuItem(g_menus, static_cast<int>(item))) {
    int context = 0;
    SetStatusText("%s", CommandStatusText(GlobalModel(), m->text, m->command, m->number, false, &context).c_str());
    App().helpContext = context;
    SetHelpContext(context);
  }
}

LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  AppState& a = App();
  if (msg != 0 && (msg == a.msgCommdlgHelp || msg == kMsgShowHelp)) {
    // The topic of what the person is in now: the window last activated or the menu item last
    // pointed at, whichever came later (each sets the one current help context).
    ShowHelpTopic(HelpContext());
    return 0;
  }
  switch (msg) {
    case WM_SIZE:
      // The status bar keeps to the bottom of the client area, the whole width.
      if (IsWindow(a.statusBar)) {
        constexpr int kStatusHeight = win::metrics::kStatusBarHeight;
        MoveWindow(a.statusBar, 0, HIWORD(lParam) - kStatusHeight, LOWORD(lParam), kStatusHeight, TRUE);
        SendMessageA(a.statusBar, WM_SIZE, wParam, lParam);
      }
      return 0;
    case WM_PAINT: PaintMainWindow(hwnd); return 0;
    case WM_MEASUREITEM:
      if (MeasureMenuHeading(hwnd, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case WM_DRAWITEM:
      if (DrawMenuHeading(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case WM_MENUSELECT: OnMenuSelect(hwnd, LOWORD(wParam), HIWORD(wParam), static_cast<HMENU>(lParam)); return 0;
    case WM_COMMAND: OnCommand(hwnd, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_TIMER:
      if (wParam == kIdleTimerId) IdleCheck(hwnd);
      return 0;
    case WM_KEYDOWN:
      NoteActivity();
      RestoreCursorAfterHelp();
      if (wParam == VK_F1) {
        if (GetKeyState(VK_SHIFT) < 0)
          EnterHelpMode();
        else
          ShowHelpTopic(0);
        return 0;
      }
      if (wParam == VK_ESCAPE && a.helpMode) {
        LeaveHelpMode();
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      NoteActivity();
      RestoreCursorAfterHelp();
      if (a.helpMode) {
        HelpClick(1);
        return 0;
      }
      break;
    case WM_NCLBUTTONDOWN:  // on the frame: in help mode the part's topic instead of its action
      NoteActivity();
      RestoreCursorAfterHelp();
      if (a.helpMode && FrameHelpContext(wParam) != 0) {
        HelpClick(FrameHelpContext(wParam));
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (a.helpMode) {
        SetCursor(a.helpCursor);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      if (!ConfirmCloseEditForms()) return 0;  // a form with unsaved edits stays, and the program
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kIdleTimerId);
      a.idleTimerRunning = false;
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// ---- Splash -------------------------------------------------------------------------------------

LRESULT SplashWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: SetTimer(hwnd, kSplashTimer, 2000, nullptr); return 0;
    case WM_PAINT: PaintSplashWindow(hwnd); return 0;
    case WM_TIMER:
      if (wParam == kSplashTimer) {
        KillTimer(hwnd, kSplashTimer);
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_DESTROY:
      App().splash = 0;
      if (IsWindow(App().mainWindow)) InvalidateRect(App().mainWindow, nullptr, TRUE);
      return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

HWND CreateSplashWindow() {
  AppState& a = App();
  // The splash shows the application's picture ("AppBitmap") centred on the screen; the model's
  // title when there is no picture.
  HBITMAP picture = LoadAppImage("AppBitmap");
  int w = 320, h = 200;
  if (AppImageSize(picture, &w, &h)) {
    a.splashBitmap = AppImageFile("AppBitmap");
  } else {
    picture = 0;
    w = 320, h = 200;
    a.splashBitmap.clear();
  }
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  a.splash = CreateWindowExA(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, "LoadingWindow", "", WS_POPUP, x, y, w, h, 0, 0,
                             a.instance, nullptr);
  if (!a.splash) return 0;
  if (!picture) {
    CreateWindowExA(0, WC_STATIC, GlobalModel().title.empty() ? "VARO" : GlobalModel().title.c_str(),
                    WS_CHILD | WS_VISIBLE | SS_CENTER, 0, h / 2 - 10, w, 20, a.splash, 0, a.instance, nullptr);
  }
  ShowWindow(a.splash, SW_SHOW);
  UpdateWindow(a.splash);
  return a.splash;
}

}  // namespace varo
