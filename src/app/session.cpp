// The session: the idle time-out and LOGOUT.
#include "app/login.h"
#include "app/main_window.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "win/win.h"

namespace varo {

long ActivityMinutes(const std::tm& t) { return t.tm_mday * 1440L + t.tm_hour * 60L + t.tm_min; }

// The minutes restart with each month: across a month's end the comparison waits until the new
// day count overtakes the old one, as the session always has.
bool SessionTimedOut(const std::tm& last, const std::tm& now, int timeOutMinutes) {
  return ActivityMinutes(last) + timeOutMinutes < ActivityMinutes(now);
}

void IdleCheck(win::HWND mainWindow) {
  AppState& a = App();
  const std::tm now = SessionNow();
  if (SessionTimedOut(a.lastActivity, now, GlobalSettings().loginTimeOut)) {
    a.lastActivity = now;
    win::PostMessageA(mainWindow, win::WM_COMMAND, win::MAKEWPARAM(kCmdLogout, 1), 0);
  }
}

void Logout(win::HWND mainWindow, bool timedOut) {
  AppState& a = App();
  if (!GlobalSettings().odbcLogin) return;
  win::KillTimer(mainWindow, kIdleTimerId);
  a.idleTimerRunning = false;
  DestroyMainButtons(mainWindow);
  win::InvalidateRect(mainWindow, nullptr, win::TRUE);
  SetLoggedIn(false);
  const int r = LoginDialog(mainWindow, timedOut ? "Your session has been timed out.  Please login again." : "");
  if (r == 0) {
    win::DestroyWindow(mainWindow);
    return;
  }
  ShowWaitCursor(true);
  LoadMenus(mainWindow);
  win::InvalidateRect(mainWindow, nullptr, win::TRUE);
  ShowWaitCursor(false);
  NoteActivity();
  win::SetTimer(mainWindow, kIdleTimerId, kIdleTimerPeriod, nullptr);
  a.idleTimerRunning = true;
}

}  // namespace varo
