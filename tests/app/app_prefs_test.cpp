// The preferences and colours dialogs: copies until confirmed, and Save for the user.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_resources.h"
#include "app/app_state.h"
#include "app/frame_dialogs.h"
#include "app/login.h"
#include "app_fixture.h"
#include "config/preferences.h"
#include "support/backend_suite.h"
#include "win/win.h"

namespace varo::apptest {
namespace {

using namespace win;
using win::HWND;

// The fixture's class name comes from VARO_BACKEND_SUITE(AppPrefs), and every TEST_F below uses
// the same macro, so each test binds to this fixture.
#define PREFS_SUITE VARO_BACKEND_SUITE(AppPrefs)
class PREFS_SUITE : public AppTest {
 protected:
  // Starts the application with or without logins, and returns only after Start reports Running.
  // With logins, a handler fills the login dialog with admin/admin and confirms it.
  void StartAs(bool logins) {
    WriteApplication(logins);
    // This answer is queued before Start, so a Yes is already waiting for a message box raised
    // during start-up.
    driver.AnswerMessageBox(IDYES);
    if (logins) {
      // This handler is registered before Start because, with logins, the login dialog appears
      // while Start runs.
      driver.WhenModal([](win::HeadlessDriver& d) {
        HWND dlg = d.TopModalDialog();
        d.SetText(GetDlgItem(dlg, resid::kLoginUser), "admin");
        d.SetText(GetDlgItem(dlg, resid::kLoginPassword), "admin");
        d.Click(GetDlgItem(dlg, IDOK));
      });
    }
    // Start writes its exit code here; -1 is what remains if it writes none.
    int code = -1;
    ASSERT_EQ(Start(&code), StartResult::Running);
  }
};

// Colours confirmed inside a cancelled preferences dialog are thrown away with the rest. The
// second half shows that OK on the outer dialog makes both dialogs' changes current.
TEST_F(PREFS_SUITE, ColoursConfirmedButPreferencesCancelledChangeNothing) {
  StartAs(false);
  // Takes a copy rather than a reference, so the comparisons below test against the values before
  // the dialog ran.
  const Preferences before = UserPreferences();
  // The handlers nest. The outer one runs when the preferences dialog is modal, and it registers
  // the inner one before clicking kPrefColours, so the inner handler is waiting when the colours
  // dialog opens.
  driver.WhenModal([](win::HeadlessDriver& d) {
    HWND prefs = d.TopModalDialog();
    d.Click(GetDlgItem(prefs, resid::kPrefCloseAlways));
    d.WhenModal([](win::HeadlessDriver& d2) {
      HWND colours = d2.TopModalDialog();
      d2.Click(GetDlgItem(colours, resid::kColBackWhite));
      d2.Click(GetDlgItem(colours, resid::kColMandOff));
      d2.Click(GetDlgItem(colours, IDOK));
    });
    // This click opens the colours dialog modally. It returns after the inner handler's OK, and
    // only then is Cancel clicked on the outer dialog.
    d.Click(GetDlgItem(prefs, resid::kPrefColours));
    d.Click(GetDlgItem(prefs, IDCANCEL));
  });
  // Cancel makes ShowPreferencesDialog return 0.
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
  // OK makes ShowPreferencesDialog return 1.
  EXPECT_EQ(ShowPreferencesDialog(App().mainWindow), 1);
  // kPrefCloseAlways gives autoClose 2. The save test below shows kPrefCloseList giving 1.
  EXPECT_EQ(UserPreferences().autoClose, 2);
  // kPrefAutoFind toggles the stored flag, so 0 becomes 1 and 1 becomes 0.
  EXPECT_EQ(UserPreferences().autoFind, 1 - before.autoFind);
  // kColBackWhite gives windowBackground 1.
  EXPECT_EQ(UserPreferences().windowBackground, 1);
}

// Values written by hand that no button stands for: each dialog checks the button of what the
// value does, and OK without a change keeps what the forms do (a mode without a button is kept).
TEST_F(PREFS_SUITE, HandWrittenValuesShowAndKeepWhatTheyDo) {
  StartAs(false);
  Preferences& p = UserPreferences();
  p.autoClose = 9;                // never closes
  p.warnOnFind = 2;               // also warns of unindexed fields: no button
  p.ifKeysAreChanged = -1;        // asks, Insert the default answer
  p.windowBackground = 5;         // light grey
  p.mandatoryFieldsColoring = 7;  // colours the labels
  // These are the radio ids of both dialogs in one list. Each dialog has only its own ids, which
  // is why note checks GetDlgItem before asking for the checked state.
  const std::vector<int> groups = {
      resid::kPrefCloseNever,    resid::kPrefCloseList,  resid::kPrefCloseAlways, resid::kPrefWarnNever,
      resid::kPrefWarnBlank,     resid::kPrefKeysInsert, resid::kPrefKeysUpdate,  resid::kPrefKeysAskInsert,
      resid::kPrefKeysAskUpdate, resid::kColBackSystem,  resid::kColBackWhite,    resid::kColBackGrey,
      resid::kColMandOff,        resid::kColMand1,       resid::kColMand2,        resid::kColMand3};
  // IDs are collected in the order of groups, once per dialog, so the expected list follows that
  // order.
  std::vector<int> checked;
  auto note = [&](HWND dlg) {
    for (int id : groups)
      if (GetDlgItem(dlg, id) && IsDlgButtonChecked(dlg, id) == BST_CHECKED) checked.push_back(id);
  };
  driver.WhenModal([&](win::HeadlessDriver& d) {
    HWND prefs = d.TopModalDialog();
    note(prefs);
    d.WhenModal([&](win::HeadlessDriver& d2) {
      HWND colours = d2.TopModalDialog();
      note(colours);
      d2.Click(GetDlgItem(colours, IDOK));
    });
    d.Click(GetDlgItem(prefs, resid::kPrefColours));
    d.Click(GetDlgItem(prefs, IDOK));
  });
  // Only four buttons are checked. warnOnFind 2 has no button, so neither kPrefWarnNever nor
  // kPrefWarnBlank is checked for it.
  ASSERT_EQ(ShowPreferencesDialog(App().mainWindow), 1);
  EXPECT_EQ(checked, (std::vector<int>{resid::kPrefCloseNever, resid::kPrefKeysAskInsert, resid::kColBackGrey,
                                       resid::kColMand1}));
  // These accessors read the stored number as a mode. For example, autoClose 9 reads as kNever,
  // while warnOnFind keeps its raw 2 through OK.
  EXPECT_EQ(AutoCloseOf(UserPreferences()), AutoCloseMode::kNever);
  EXPECT_EQ(UserPreferences().warnOnFind, 2);
  EXPECT_EQ(KeysChangedOf(UserPreferences()), KeysChangedMode::kAskInsert);
  EXPECT_EQ(WindowBackgroundOf(UserPreferences()), BackgroundMode::kLightGrey);
  EXPECT_EQ(MandatoryColouringModeOf(UserPreferences()), MandatoryColouringMode::kLabels);
}

TEST_F(PREFS_SUITE, SaveWritesSixteenRowsAndUpdatesThemNextTime) {
  StartAs(true);
  // Picks a close option, queues Yes for the confirmation box, and clicks Save. Save ends the
  // dialog with 2, as the checks below show.
  auto save = [this](int closeId) {
    driver.WhenModal([closeId](win::HeadlessDriver& d) {
      HWND prefs = d.TopModalDialog();
      d.Click(GetDlgItem(prefs, closeId));
      d.AnswerMessageBox(IDYES);
      d.Click(GetDlgItem(prefs, resid::kPrefSave));
    });
    return ShowPreferencesDialog(App().mainWindow);
  };
  // The first save inserts 16 rows. The login typed as admin is found under USER_ID 'ADMIN'.
  EXPECT_EQ(save(resid::kPrefCloseList), 2);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM User_Preferences WHERE USER_ID = 'ADMIN'"), "16");
  EXPECT_EQ(Scalar("SELECT Pref_Setting FROM User_Preferences WHERE Pref_Name = 'Auto_Close'"), "1");
  EXPECT_EQ(save(resid::kPrefCloseAlways), 2);
  // The count is taken over the whole table and is still 16, so the second save updates the rows
  // rather than adding another 16.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM User_Preferences"), "16");
  EXPECT_EQ(Scalar("SELECT Pref_Setting FROM User_Preferences WHERE Pref_Name = 'Auto_Close'"), "2");
  // Boxes() records each message box as caption|text; the last one is the Save confirmation.
  EXPECT_EQ(Boxes().back(), "Save Preferences|Are you sure you wish to save these Preferences settings permanently?");
}

// Without logins the preferences belong to the operating-system user: saved under that name and
// read again at the next start.
TEST_F(PREFS_SUITE, SavedWithoutLoginsAndReadAgainAfterARestart) {
  StartAs(false);
  const int before = UserPreferences().autoClose;
  driver.WhenModal([](win::HeadlessDriver& d) {
    HWND prefs = d.TopModalDialog();
    d.Click(GetDlgItem(prefs, resid::kPrefCloseList));
    d.AnswerMessageBox(IDYES);
    d.Click(GetDlgItem(prefs, resid::kPrefSave));
  });
  ASSERT_EQ(ShowPreferencesDialog(App().mainWindow), 2);
  // The saved value must differ from the one before the save; otherwise reading 1 after the
  // restart would prove nothing.
  ASSERT_NE(before, 1);
  // PreferencesUser gives the operating-system name that the rows are saved under.
  const std::string user = PreferencesUser();
  EXPECT_FALSE(user.empty());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM User_Preferences WHERE USER_ID = '" + user + "'"), "16");
  // End and ResetPreferences drop the values held in memory, so after Start the autoClose of 1 can
  // only come from the saved rows.
  End();
  ResetPreferences();
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  EXPECT_EQ(UserPreferences().autoClose, 1);
}

}  // namespace
}  // namespace varo::apptest
