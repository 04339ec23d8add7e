// The preferences and colours dialogs: copies until confirmed, and Save for the user.
#include <gtest/gtest.h>

#include "app/app_resources.h"
#include "app/app_state.h"
#include "app/frame_dialogs.h"
#include "app/login.h"
#include "app_fixture.h"
#include "config/preferences.h"
#include "win/win.h"

namespace varo::apptest {
namespace {

using namespace win;
using win::HWND;

class PrefsTest : public AppTest {
 protected:
  void StartAs(bool logins) {
    WriteApplication(logins);
    driver.AnswerMessageBox(IDYES);
    if (logins) {
      driver.WhenModal([](win::HeadlessDriver& d) {
        HWND dlg = d.TopModalDialog();
        d.SetText(GetDlgItem(dlg, resid::kLoginUser), "admin");
        d.SetText(GetDlgItem(dlg, resid::kLoginPassword), "admin");
        d.Click(GetDlgItem(dlg, IDOK));
      });
    }
    int code = -1;
    ASSERT_EQ(Start(&code), StartResult::Running);
  }
};

TEST_F(PrefsTest, ColoursConfirmedButPreferencesCancelledChangeNothing) {
  StartAs(false);
  const Preferences before = UserPreferences();
  driver.WhenModal([](win::HeadlessDriver& d) {
    HWND prefs = d.TopModalDialog();
    d.Click(GetDlgItem(prefs, resid::kPrefCloseAlways));
    d.WhenModal([](win::HeadlessDriver& d2) {
      HWND colours = d2.TopModalDialog();
      d2.Click(GetDlgItem(colours, resid::kColBackWhite));
      d2.Click(GetDlgItem(colours, resid::kColMandOff));
      d2.Click(GetDlgItem(colours, IDOK));
    });
    d.Click(GetDlgItem(prefs, resid::kPrefColours));
    d.Click(GetDlgItem(prefs, IDCANCEL));
  });
  EXPECT_EQ(ShowPreferencesDialog(App().mainWindow), 0);
  EXPECT_EQ(UserPreferences().autoClose, before.autoClose);
  EXPECT_EQ(UserPreferences().windowBackground, before.windowBackground);
  EXPECT_EQ(UserPreferences().mandatoryFieldsColoring, before.mandatoryFieldsColoring);

  // The same with OK: every change becomes current.
  driver.WhenModal([](win::HeadlessDriver& d) {
    HWND prefs = d.TopModalDialog();
    d.Click(GetDlgItem(prefs, resid::kPrefCloseAlways));
    d.Click(GetDlgItem(prefs, resid::kPrefAutoFind));
    d.WhenModal([](win::HeadlessDriver& d2) {
      HWND colours = d2.TopModalDialog();
      d2.Click(GetDlgItem(colours, resid::kColBackWhite));
      d2.Click(GetDlgItem(colours, IDOK));
    });
    d.Click(GetDlgItem(prefs, resid::kPrefColours));
    d.Click(GetDlgItem(prefs, IDOK));
  });
  EXPECT_EQ(ShowPreferencesDialog(App().mainWindow), 1);
  EXPECT_EQ(UserPreferences().autoClose, 2);
  EXPECT_EQ(UserPreferences().autoFind, 1 - before.autoFind);
  EXPECT_EQ(UserPreferences().windowBackground, 1);
}

TEST_F(PrefsTest, SaveWritesSixteenRowsAndUpdatesThemNextTime) {
  StartAs(true);
  auto save = [this](int closeId) {
    driver.WhenModal([closeId](win::HeadlessDriver& d) {
      HWND prefs = d.TopModalDialog();
      d.Click(GetDlgItem(prefs, closeId));
      d.AnswerMessageBox(IDYES);
      d.Click(GetDlgItem(prefs, resid::kPrefSave));
    });
    return ShowPreferencesDialog(App().mainWindow);
  };
  EXPECT_EQ(save(resid::kPrefCloseList), 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM User_Preferences WHERE USER_ID = 'ADMIN'"), "16");
  EXPECT_EQ(Scalar("SELECT Pref_Setting FROM User_Preferences WHERE Pref_Name = 'Auto_Close'"), "1");
  EXPECT_EQ(save(resid::kPrefCloseAlways), 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM User_Preferences"), "16");
  EXPECT_EQ(Scalar("SELECT Pref_Setting FROM User_Preferences WHERE Pref_Name = 'Auto_Close'"), "2");
  EXPECT_EQ(Boxes().back(), "Save Preferences|Are you sure you wish to save these Preferences settings permanently?");
}

// Without logins the preferences belong to the operating-system user: saved under that name and
// read again at the next start.
TEST_F(PrefsTest, SavedWithoutLoginsAndReadAgainAfterARestart) {
  StartAs(false);
  const int before = UserPreferences().autoClose;
  driver.WhenModal([](win::HeadlessDriver& d) {
    HWND prefs = d.TopModalDialog();
    d.Click(GetDlgItem(prefs, resid::kPrefCloseList));
    d.AnswerMessageBox(IDYES);
    d.Click(GetDlgItem(prefs, resid::kPrefSave));
  });
  ASSERT_EQ(ShowPreferencesDialog(App().mainWindow), 2);
  ASSERT_NE(before, 1);
  const std::string user = PreferencesUser();
  EXPECT_FALSE(user.empty());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM User_Preferences WHERE USER_ID = '" + user + "'"), "16");
  End();
  ResetPreferences();
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  EXPECT_EQ(UserPreferences().autoClose, 1);
}

}  // namespace
}  // namespace varo::apptest
