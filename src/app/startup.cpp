// Start-up of the windowed program (its front of the application: windows, dialogs, menus), the
// message loop and the orderly end.
#include "app/startup.h"

#include <unistd.h>

#include <filesystem>

#include "app/app_paths.h"
#include "app/app_resources.h"
#include "app/app_state.h"
#include "app/application.h"
#include "app/command_runner.h"
#include "app/configuration.h"
#include "app/connect.h"
#include "app/login.h"
#include "app/main_window.h"
#include "app/report_library.h"
#include "config/connection_settings.h"
#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/dialogs/app_services.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/form_classes.h"
#include "forms/dialogs/window_manager.h"
#include "forms/templates/form_catalogue.h"
#include "model/model.h"
#include "sys/file_lookup.h"
#include "sys/profile.h"
#include "sys/text_compare.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;
using win::HWND;

// The user named at start (a session of the team server, which checked the password): logged in
// without the dialog when the name and password match and the status allows it; the user's login
// script runs as after the dialog.
bool LoginAs(const std::string& name, const std::string& password) {
  if (name.empty()) return false;
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s.substr(0, 29);
  };
  AppState& a = App();
  if (!CheckLogin(a.user, upper(name), upper(password)) || !sys::EqualsNoCase(a.user.status, "Allowed")) return false;
  SetLoggedIn(true);
  if (!a.user.loginScript.empty() && !RunMenuCommand(a.mainWindow, a.user.loginScript))
    MessageBoxA(a.mainWindow, a.user.loginScript.c_str(), "Cannot run command", MB_OK | MB_ICONEXCLAMATION);
  NoteActivity();
  return true;
}

// F1 inside a modal dialog or menu asks the main window for the current help topic.
LRESULT HelpHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (code >= 0 && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 &&
      (code == MSGF_DIALOGBOX || code == MSGF_MENU)) {
    PostMessageA(App().mainWindow, kMsgShowHelp, 0, 0);
  }
  return CallNextHookEx(App().helpHook, code, wParam, lParam);
}

int Fail(const char* text) {
  ShowMessageBox(text, "VARO", mb::kOk | mb::kIconStop);
  return 1;
}

// The colours the model names: each entity's colour (when it has attributes), an attribute's
// "@C" flag colour, else its first colour text that is not empty.
// A text that is no colour, or one past the table's size, leaves its control in the default colour.
void FillColourTable(const DataModel& model) {
  for (const Entity& e : model.entities) {
    if (!e.attributes.empty() && !e.colour.empty()) (void)ColourTableAdd(e.colour);
    for (const Attribute& a : e.attributes) {
      if (a.flags.rfind("@C", 0) == 0)
        (void)ColourTableAdd(a.flags.substr(2));
      else if (!a.ctrlTextColour.empty())
        (void)ColourTableAdd(a.ctrlTextColour);
      else if (!a.labelTextColour.empty())
        (void)ColourTableAdd(a.labelTextColour);
    }
  }
}

}  // namespace

void InstallUiHooks() {
  UiHooks& h = Hooks();
  h.messageBox = [](std::string_view text, std::string_view caption, unsigned flags) {
    HWND owner = GetActiveWindow();
    if (!IsWindow(owner)) owner = App().mainWindow;
    return MessageBoxA(owner, std::string(text).c_str(), std::string(caption).c_str(), flags);
  };
  h.statusText = [](int part, std::string_view text) {
    HWND bar = App().statusBar;
    if (!IsWindow(bar)) return;
    std::string t(text.substr(0, 200));
    SendMessageA(bar, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(t.c_str()));
    UpdateWindow(bar);
  };
  // The caller learns of a quit from the main loop, which gets the quit message again.
  h.pumpMessages = [] { (void)PumpPendingMessages(); };
  h.waitCursor = [](bool on) {
    HCURSOR& previous = App().cursorBeforeWait;
    if (on)
      previous = SetCursor(App().waitCursor);
    else
      SetCursor(previous ? previous : LoadCursorA(0, MAKEINTRESOURCEA(IDC_ARROW)));
  };
}

namespace {

// The windowed program's part of start-up and end: windows, drawing resources, dialogs.
class WindowFront final : public ApplicationFront {
 public:
  explicit WindowFront(int show) : show_(show) {}

  bool Batch() const override { return false; }
  void InstallHooks(UiHooks&) override { InstallUiHooks(); }

  // Window classes, registered messages, splash, drawing resources, the main window.
  Step BeforeModel(Application& app) override {
    AppState& a = app.State();
    if (!RegisterAppWindowClasses() || !RegisterFormClasses()) return 1;
    a.msgCommdlgHelp = RegisterWindowMessageA("commdlg_help");
    a.msgVellumRun = RegisterWindowMessageA("VELLUM_RUN");
    a.msgVellumIsBusy = RegisterWindowMessageA("VELLUM_ISBUSY");
    a.msgVellumAck = RegisterWindowMessageA("VELLUM_ACK");
    if (!a.msgCommdlgHelp || !a.msgVellumRun || !a.msgVellumIsBusy || !a.msgVellumAck) {
      return Fail("Could not register application-specific messages");
    }
    CreateSplashWindow();
    a.dialogFont = CreateFontA(-8, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, "Helv");
    a.windowTextColour = GetSysColor(COLOR_WINDOWTEXT);
    a.backgroundColour = GetSysColor(COLOR_WINDOW);
    a.paleYellowBrush = CreateSolidBrush(0x80FFFF);
    a.waitCursor = LoadCursorA(0, MAKEINTRESOURCEA(IDC_WAIT));
    a.helpCursor = LoadCursorA(0, MAKEINTRESOURCEA(IDC_HELP));
    if (!CreateMainWindow(show_)) return Fail("Could not open main window");
    SetStatusText("%s", "Initialising...");
    SetCapture(a.mainWindow);
    ShowWaitCursor(true);
    return std::nullopt;
  }

  void LeaveBusy() override {
    ShowWaitCursor(false);
    ReleaseCapture();
  }

  // The model file's folder becomes the current directory.
  Step EnterDirectory(Application& app, const std::string& folder) override {
    if (!folder.empty()) {
      const std::string dir = sys::FindExistingPath(folder).value_or(folder);
      if (::chdir(dir.c_str()) != 0) {
        LeaveBusy();
        return Fail("Unable to load DMD file");
      }
    }
    std::error_code ec;
    app.State().appDirectory = std::filesystem::current_path(ec).string();
    return std::nullopt;
  }

  Step AfterDirectory(Application& app) override {
    AppState& a = app.State();
    if (auto help = sys::FindExistingPath(JoinAppPath(a.appDirectory, app.Model().name + ".help"))) {
      a.helpFolder = *help;
    }
    SetHelpFile(a.helpFolder.empty() ? std::string() : JoinAppPath(a.helpFolder, "index.html"));
    PublishHelpFolder();
    return std::nullopt;
  }

  // Background, colours, form templates, dialog resources.
  Step AfterConfiguration(Application& app) override {
    app.State().backgroundBrush =
        CreateSolidBrush(WindowBackgroundColour(UserPreferences(), GetSysColor(COLOR_WINDOW)));
    FillColourTable(app.Model());
    BuildFormCatalogue(app.Model());
    RegisterAppResources();
    return std::nullopt;
  }

  HWND Owner() const override { return App().mainWindow; }
  // A refused connection or a declined creation ends the program in order.
  int ConnectionFailedCode() const override { return 0; }

  Step AfterConnect(Application& app) override {
    AppState& a = app.State();
    UpgradeReportLibrary(sys::GetProfileString("LANTERN", "InstallPath", ""), a.appDirectory);
    const ConnectionSettings& cs = GlobalConnectionSettings();
    SetStatusTextPart(0, "Connected to: %s-%s", cs.serverName.c_str(), cs.databaseName.c_str());
    const std::string& title = app.Model().title;
    SetWindowTextA(a.mainWindow, title.empty() ? "VARO" : title.c_str());
    InvalidateRect(a.mainWindow, nullptr, TRUE);
    if (GlobalSettings().show != 0) ShowWindow(a.mainWindow, GlobalSettings().show);
    SetStatusText("%s", "");
    return std::nullopt;
  }

  // The user named at start, else the login dialog; an abandoned login ends the program in order.
  Step LogIn(Application& app) override {
    if (!LoginAs(app.Options().user, app.Options().password) && LoginDialog(app.State().mainWindow, "") == 0) {
      return 0;
    }
    return std::nullopt;
  }

  // Menus, preferences, report library, idle timer, help hook.
  Step AfterLogin(Application& app) override {
    AppState& a = app.State();
    ShowWaitCursor(true);
    LoadMenus(a.mainWindow);
    ApplyBackgroundPreference();
    // Without a library the status line says so, and reports are not offered.
    (void)LoadReportLibrary(a.mainWindow, a.appDirectory, a.configPath,
                            sys::GetProfileString("LANTERN", "InstallPath", ""));
    if (GlobalSettings().odbcLogin) {
      NoteActivity();
      SetTimer(a.mainWindow, kIdleTimerId, kIdleTimerPeriod, nullptr);
      a.idleTimerRunning = true;
    }
    a.helpHook = SetWindowsHookExA(WH_MSGFILTER, &HelpHook, a.instance, GetCurrentThreadId());
    ShowWaitCursor(false);
    NoteActivity();
    return std::nullopt;
  }

  // The exit script, the help hook, the report library, every window.
  void End(Application& app, bool) override {
    AppState& a = app.State();
    // The exit script of the last user who logged in, also after a LOGOUT or time-out whose new
    // login was cancelled.
    if (GlobalSettings().odbcLogin && !a.exitScript.empty()) {
      SetStatusText("%s", "Running your Login Exist Script...");
      if (!RunCommand(a.mainWindow, a.exitScript)) {
        ShowMessageBox(a.exitScript, "Cannot run command", mb::kOk | mb::kIconExclamation);
      }
    }
    if (a.helpHook) UnhookWindowsHookEx(a.helpHook);
    a.helpHook = 0;
    FreeReportLibrary();
    while (HWND h = WindowManager().FirstWindow()) {
      if (IsWindow(h))
        DestroyWindow(h);
      else
        WindowManager().ReleaseWindow(h);
    }
    if (IsWindow(a.splash)) DestroyWindow(a.splash);
    if (IsWindow(a.mainWindow)) {
      HMENU bar = GetMenu(a.mainWindow);
      DestroyWindow(a.mainWindow);
      if (bar) DestroyMenu(bar);
    }
    SetMainWindow(0);
    // Destroying the main window posts the quit message again; it must not end the modal loops
    // of a later start in the same process (tests).
    MSG pending;
    while (PeekMessageA(&pending, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    SetHelpFile(std::string());
  }

 private:
  int show_;
};

// The windowed program's application between StartApplication and EndApplication.
std::unique_ptr<Application> g_application;

ApplicationOptions OptionsOf(const StartOptions& options) {
  ApplicationOptions o;
  o.dmdFile = options.dmdFile;
  o.connect = options.connect;
  o.user = options.user;
  o.password = options.password;
  return o;
}

}  // namespace

StartResult StartApplication(const StartOptions& options, int* exitCode) {
  g_application.reset();  // a start over a running one ends that one first
  g_application = BuildApplication(OptionsOf(options), std::make_unique<WindowFront>(options.show));
  *exitCode = g_application->Running() ? 0 : g_application->ExitCode();
  return g_application->Running() ? StartResult::Running : StartResult::Ended;
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0)) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN || msg.message == WM_COMMAND) { NoteActivity(); }
    if (WindowManager().RouteDialogMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

void EndApplication() { g_application.reset(); }

int RunApplication(const StartOptions& options) {
  int code = 0;
  if (StartApplication(options, &code) == StartResult::Running) code = RunMessageLoop();
  EndApplication();
  return code;
}

}  // namespace varo
