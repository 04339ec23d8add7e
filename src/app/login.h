// Login and user rights against the application's tables UserIds and URIGHTS. The user name and
// password (and in the rights query the user id and table name) are bound as parameters, so a
// quote typed at login is a character of the name, never SQL.
#pragma once

#include <string>

#include "app/app_state.h"
#include "win/types.h"

namespace varo {

// Fills `user` from the UserIds row of that name and password; false when no row matched or the
// statement failed (then a "Could not validate Login Details" box has been shown).
[[nodiscard]] bool CheckLogin(UserRecord& user, const std::string& name, const std::string& password);

// Marks the user of App().user logged in (or, false, nobody): the rights, GETLOGINID and
// GETLOGINNAME follow, and that user's exit script becomes the one run when the program ends.
void SetLoggedIn(bool loggedIn);

// The user whose preferences are read and saved: the logged-in user when the model asks for logins
// (nobody before the login), else the operating-system user, so that preferences saved without
// logins are found again at the next start.
std::string PreferencesUser();

// The "LoginDlg" dialog owned by `owner`, with an optional message: 1 when the user may work, 0
// when the login is abandoned (cancelled, or the third wrong password).
int LoginDialog(win::HWND owner, const std::string& message);

// The rights of a user for a table: bit 1 store, bit 2 delete; 0 without a user id. Without a
// rights row the "Security Warning" box is shown when `warn` is set.
int UserRights(win::HWND owner, const std::string& table, const std::string& userId, bool warn);

// The time-out arithmetic: minutes of a time as day of month * 1440 + hour * 60 + minute.
long ActivityMinutes(const std::tm& t);
// True when the session idle since `last` has timed out at `now`.
bool SessionTimedOut(const std::tm& last, const std::tm& now, int timeOutMinutes);

// The idle check of timer 1035: posts LOGOUT (with notification code 1) to the main window when
// the session has timed out, and notes the time as the last activity.
void IdleCheck(win::HWND mainWindow);

// LOGOUT: tears down the buttons, asks for a new login (with the time-out message when
// `timedOut`), then rebuilds the menus and preferences, or ends the program.
void Logout(win::HWND mainWindow, bool timedOut);

inline constexpr int kIdleTimerId = 1035;
inline constexpr unsigned kIdleTimerPeriod = 10000;

}  // namespace varo
