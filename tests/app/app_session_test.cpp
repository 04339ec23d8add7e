// Login, rights, the idle time-out and the command runner, in-process on the headless display.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "app/app_resources.h"
#include "app/app_state.h"
#include "app/command_runner.h"
#include "app/login.h"
#include "app/main_window.h"
#include "app/menu_file.h"
#include "app_fixture.h"
#include "forms/dialogs/window_manager.h"
#include "model/model.h"
#include "support/backend_suite.h"
#include "win/win.h"

namespace varo::apptest {
namespace {

using namespace win;
using win::HWND;

// Types a user name and password into the login dialog and presses OK.
void TypeLogin(win::HeadlessDriver& d, const std::string& user, const std::string& password,
               std::vector<std::string>* messages = nullptr) {
  // The top modal dialog at the moment of the call is taken to be the login dialog, so this helper
  // only works while that dialog is showing.
  HWND dlg = d.TopModalDialog();
  d.SetText(GetDlgItem(dlg, resid::kLoginUser), user);
  d.SetText(GetDlgItem(dlg, resid::kLoginPassword), password);
  d.Click(GetDlgItem(dlg, IDOK));
  // The message line is read only if the dialog still exists after OK. If the click closed it,
  // nothing is appended, so the caller's list gets one entry per try that left the dialog open.
  if (messages && IsWindow(dlg)) messages->push_back(d.Text(GetDlgItem(dlg, resid::kMessageLine)));
}

#define SESSION_SUITE VARO_BACKEND_SUITE(AppSession)
class SESSION_SUITE : public AppTest {
 protected:
  // Creates the database, then starts again with the login actions given.
  StartResult StartWithLogin(const std::function<void(win::HeadlessDriver&)>& login) {
    // The true argument is the form whose start brings up a login dialog. The false form used by
    // the other tests reaches Running with no login.
    WriteApplication(true);
    // First start: IDYES answers the create-database question and the modal handler cancels the
    // login. The database then exists, but nobody is logged in.
    driver.AnswerMessageBox(IDYES);
    driver.WhenModal([](win::HeadlessDriver& d) { d.Click(GetDlgItem(d.TopModalDialog(), IDCANCEL)); });
    int code = -1;
    EXPECT_EQ(Start(&code), StartResult::Ended);  // created, then the login was cancelled
    // End comes before the second Start, which finds the database already made and goes straight
    // to the login dialog, where the given actions replace the cancelling handler.
    End();
    driver.WhenModal(login);
    return Start(&code);
  }
};

TEST_F(SESSION_SUITE, LowerCaseNameAndPasswordLogIn) {
  // Lower-case input matches the stored id CLERK. A successful login also starts the idle timer,
  // which the time-out test relies on.
  ASSERT_EQ(StartWithLogin([](win::HeadlessDriver& d) { TypeLogin(d, "clerk", "secret"); }), StartResult::Running);
  EXPECT_EQ(App().user.userId, "CLERK");
  EXPECT_EQ(App().user.staffName, "Clerk");
  EXPECT_TRUE(App().loggedIn);
  EXPECT_TRUE(App().idleTimerRunning);
}

TEST_F(SESSION_SUITE, StatusesRetryWithoutUsingAttemptsAndThreeFailuresEnd) {
  std::vector<std::string> messages;
  // The three status refusals (Denies, Inactive, no status) do not use up attempts. The quoted
  // name and the wrong password are the two failures, so admin/admin is the third attempt and
  // still gets in.
  ASSERT_EQ(StartWithLogin([&](win::HeadlessDriver& d) {
              TypeLogin(d, "blocked", "x", &messages);
              TypeLogin(d, "idle", "x", &messages);
              TypeLogin(d, "odd", "x", &messages);
              TypeLogin(d, "o'brien' or '1'='1", "x", &messages);  // a quote finds nothing
              TypeLogin(d, "admin", "wrong", &messages);
              TypeLogin(d, "admin", "admin", &messages);  // third try after two failures: in
            }),
            StartResult::Running);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Your login profile currently Denies you access to the system.",
                          "Your login profile is currently Inactive.",
                          "No User Status defined for this user.",
                          "Invalid Username or Password!",
                          "Invalid Username or Password!",
                          "Login Successful.",
                      }));
  // No box reports a validation failure, so the name with quotes and an OR clause went through the
  // lookup as a plain value and simply matched nobody.
  for (const std::string& b : Boxes()) EXPECT_EQ(b.find("Could not validate"), std::string::npos) << b;
  EXPECT_EQ(App().user.userId, "ADMIN");
  End();

  // Second run: three wrong passwords in a row. The box answer is queued only before the third
  // try, because that failure raises the closing box; the first two only write to the message
  // line.
  driver.WhenModal([](win::HeadlessDriver& d) {
    TypeLogin(d, "admin", "1");
    TypeLogin(d, "admin", "2");
    d.AnswerMessageBox(IDOK);
    TypeLogin(d, "admin", "3");
  });
  int code = -1;
  // Three failures end the program, so Start reports Ended instead of leaving the dialog open.
  EXPECT_EQ(Start(&code), StartResult::Ended);
  EXPECT_EQ(Boxes().back(),
            "Login Unsuccessful|You have exceeded the number of allowed password attempts!\n\nThe "
            "application will now be closed.");
}

TEST_F(SESSION_SUITE, RightsBitsAndTheWarningOnlyWhenAsked) {
  ASSERT_EQ(StartWithLogin([](win::HeadlessDriver& d) { TypeLogin(d, "admin", "admin"); }), StartResult::Running);
  // ADMIN holds 3 and CLERK holds 1 on Customers. An empty user id gets 0.
  EXPECT_EQ(UserRights(App().mainWindow, "Customers", "ADMIN", true), 3);
  EXPECT_EQ(UserRights(App().mainWindow, "Customers", "CLERK", true), 1);
  EXPECT_EQ(UserRights(App().mainWindow, "Customers", "", true), 0);
  // A user id carrying quotes and an OR clause matches no rights row and yields 0, like any
  // unknown user.
  EXPECT_EQ(UserRights(App().mainWindow, "Customers", "X' OR '1'='1", false), 0);
  // With the last argument false, missing rights return 0 silently, which is why the box count is
  // compared before and after.
  const size_t before = Boxes().size();
  EXPECT_EQ(UserRights(App().mainWindow, "Orders", "CLERK", false), 0);
  EXPECT_EQ(Boxes().size(), before);
  // With true, the same missing rights raise the security warning, which this queued IDOK answers.
  driver.AnswerMessageBox(IDOK);
  EXPECT_EQ(UserRights(App().mainWindow, "Orders", "CLERK", true), 0);
  EXPECT_EQ(Boxes().back(),
            "Security Warning|No User Rights have been allocated for this User.\n\nSave and "
            "Delete will be disabled.");
}

TEST_F(SESSION_SUITE, IdleSessionTimesOutAndTheLoginAsksAgain) {
  // Fixed clock: day 12, 10:05. The lambda captures now by reference, so later edits to its fields
  // move the session clock without installing it again.
  std::tm now{};
  now.tm_mday = 12;
  now.tm_hour = 10;
  now.tm_min = 5;
  SetSessionClock([&now] { return now; });
  ASSERT_EQ(StartWithLogin([](win::HeadlessDriver& d) { TypeLogin(d, "admin", "admin"); }), StartResult::Running);
  driver.RunUntilIdle();
  // 10:05 to 11:05 is exactly 60 minutes and does not yet time out. At 11:06 (61 minutes) the
  // session ends, so the time-out fires only once the gap is strictly greater.
  now.tm_hour = 11;  // 11:05: exactly the time-out, nothing happens
  // AdvanceTime moves the driver's timers so the idle check runs. The check reads the time from
  // the session clock set above.
  driver.AdvanceTime(10000);
  EXPECT_TRUE(IsWindow(App().mainWindow));
  std::string message;
  // The handler is installed before the clock passes the limit. It captures the re-login message,
  // then logs in as a different user, who takes over the session.
  driver.WhenModal([&message](win::HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    message = d.Text(GetDlgItem(dlg, resid::kMessageLine));
    TypeLogin(d, "clerk", "secret");
  });
  now.tm_min = 6;
  driver.AdvanceTime(10000);
  EXPECT_EQ(message, "Your session has been timed out.  Please login again.");
  EXPECT_EQ(App().user.userId, "CLERK");
  // After logging in again, the idle timer is running again.
  EXPECT_TRUE(App().idleTimerRunning);
  // Clears the clock override so that later tests use the real time.
  SetSessionClock({});
}

TEST_F(SESSION_SUITE, FailedEvalOfARunButtonShowsAStopBox) {
  WriteApplication(false);
  driver.AnswerMessageBox(IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  // Evaluation always fails, so the EVAL command returns false. The stop box has a fixed caption,
  // and its text is the expression after the EVAL keyword.
  Launchers().evaluate = [](TDBRecord*, const std::string&) { return false; };
  driver.AnswerMessageBox(IDOK);
  EXPECT_FALSE(RunCommandList(App().mainWindow, "EVAL Quantity *", nullptr));
  ASSERT_FALSE(driver.Answered().empty());
  const auto& box = driver.Answered().back();
  EXPECT_EQ(box.caption, "Could not evalute expression!");
  EXPECT_EQ(box.text, "Quantity *");
  // 0xF0 masks the icon bits of the message-box type, so the check is for the stop icon whatever
  // button flags are set.
  EXPECT_EQ(box.type & 0xF0u, static_cast<UINT>(MB_ICONSTOP));
}

TEST_F(SESSION_SUITE, CommandsReachTheirLaunchersUpperCasedWhereTheyShould) {
  WriteApplication(false);
  driver.AnswerMessageBox(IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  std::vector<std::string> calls;
  // Each launcher is swapped for a recorder. startProgram fails for any line containing "missing",
  // which drives the "Could not run" box.
  Launchers().startProgram = [&](const std::string& line, int show) {
    calls.push_back("start " + line + " " + std::to_string(show));
    return line.find("missing") == std::string::npos;
  };
  Launchers().openFile = [&](const std::string& f) {
    calls.push_back("open " + f);
    return true;
  };
  Launchers().openViewWindow = [&](HWND, Entity& e, const std::string& where) {
    calls.push_back("view " + e.name + " [" + where + "]");
    return true;
  };
  Launchers().openEditForm = [&](HWND, Entity& e) {
    calls.push_back("edit " + e.name);
    return true;
  };
  HWND main = App().mainWindow;
  // Command words and table names match regardless of case: "edit customers" reaches the Customers
  // entity by its stored name.
  EXPECT_TRUE(RunCommand(main, "edit customers"));
  EXPECT_TRUE(RunCommand(main, "view customers"));
  // The WHERE clause is upper-cased, so city='x' arrives as WHERE CITY='X'. A plain view passes an
  // empty clause, and RUN and SHELL arguments keep their case.
  EXPECT_TRUE(RunCommand(main, "view Customers where city='x'"));
  EXPECT_TRUE(RunCommand(main, "RUN convert In.png Out.pdf"));
  EXPECT_TRUE(RunCommand(main, "SHELL docs/Read Me.txt"));
  // Each queued IDOK answers the one box raised by the next command: the failed program, the
  // unknown table and the missing plugin. Each of these commands still returns true.
  driver.AnswerMessageBox(IDOK);
  EXPECT_TRUE(RunCommand(main, "RUN missing-program"));
  driver.AnswerMessageBox(IDOK);
  EXPECT_TRUE(RunCommand(main, "EDIT Nothing"));
  driver.AnswerMessageBox(IDOK);
  EXPECT_TRUE(RunCommand(main, "FUNCTION NoPlugin"));
  // An unknown command word returns false and launches nothing; calls gains no entry for it.
  EXPECT_FALSE(RunCommand(main, "FROB x"));
  EXPECT_EQ(calls, (std::vector<std::string>{"edit Customers", "view Customers []", "view Customers [WHERE CITY='X']",
                                             "start convert In.png Out.pdf 1", "open docs/Read Me.txt",
                                             "start missing-program 1"}));
  const auto b = Boxes();
  ASSERT_GE(b.size(), 4u);
  EXPECT_EQ(b[b.size() - 3], "Run|Could not run external program");
  // The unknown table's name is upper-cased in the box, so Nothing appears as NOTHING.
  EXPECT_EQ(b[b.size() - 2], "Error: Unknown Table|Unknown table NOTHING, please check your configuration file.");
  EXPECT_EQ(b[b.size() - 1], "Function|Could not execute custom function");

  // The parameter dialog: the typed value is substituted with its quotes doubled.
  calls.clear();
  driver.WhenModal([](win::HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    EXPECT_EQ(GetWindowTextString(dlg), "Enter Parameters");
    // Control 100 is the edit box where the parameter value is typed.
    d.SetText(GetDlgItem(dlg, 100), "O'Brien");
    d.Click(GetDlgItem(dlg, IDOK));
  });
  // The bracketed part declares the parameter N, and N$ in the clause is replaced by the typed
  // value. So O'Brien becomes NAME='O''Brien'.
  EXPECT_TRUE(RunCommand(main, "VIEW Customers [N=Name~Smith;] NAME='N$'"));
  // A cancelled parameter dialog still returns true but opens no view. Only two view calls are
  // recorded across the three runs.
  driver.WhenModal([](win::HeadlessDriver& d) { d.Click(GetDlgItem(d.TopModalDialog(), IDCANCEL)); });
  EXPECT_TRUE(RunCommand(main, "VIEW Customers [N=Name~Smith;] NAME='N$'"));
  // The proposal is selected, so what is typed at once (characters to the focus, before any click)
  // replaces it.
  driver.WhenModal([](win::HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    // Focus starts on the value box with the proposal selected. Characters posted before any click
    // replace the proposal instead of being added to it, so the result is exactly Jones.
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 100));
    PostCharacters("Jones");
    d.RunUntilIdle();
    d.Click(GetDlgItem(dlg, IDOK));
  });
  EXPECT_TRUE(RunCommand(main, "VIEW Customers [N=Name~Smith;] NAME='N$'"));
  EXPECT_EQ(calls, (std::vector<std::string>{"view Customers [NAME='O''Brien']", "view Customers [NAME='Jones']"}));
  // Restores the real launchers, since the recorders capture this test's local vector.
  ResetLaunchers();
}

// Help mode (Shift+F1): a click shows the help topic of what it lands on instead of acting on it.
#define HELP_MODE_SUITE VARO_BACKEND_SUITE(AppHelpMode)
class HELP_MODE_SUITE : public AppTest {
 protected:
  void TearDown() override {
    // The viewer lambdas capture a test-local vector, so they are cleared before that vector goes
    // out of scope.
    SetHelpViewer({});
    AppTest::TearDown();
  }
  // A click of the display at a screen point of the main window.
  void ClickMain(POINT at) {
    // Coordinates are in screen space. RunUntilIdle makes sure the click has been handled before
    // the caller checks anything.
    PostClick(App().mainWindow, at.x, at.y);
    driver.RunUntilIdle();
  }
};

TEST_F(HELP_MODE_SUITE, AClickShowsTheTopicOfItsPartAndTheCloseBoxKeepsTheProgram) {
  WriteApplication(false);
  std::filesystem::create_directories(app.File("apptest.help"));
  for (const char* page : {"index.html", "1.html", "20.html"})
    app.Write(std::string("apptest.help/") + page, "<p>x</p>");
  std::vector<std::string> shown;
  SetHelpViewer(HelpViewer{{}, [&shown](const std::string& page) { shown.push_back(page); }});
  driver.AnswerMessageBox(IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  const HWND main = App().mainWindow;
  RECT r, c;
  GetWindowRect(main, &r);
  GetClientRect(main, &c);
  POINT origin{0, 0};
  ClientToScreen(main, &origin);
  // The frame width is the gap between the window's left edge and the client origin. For example,
  // r.left=100 and origin.x=104 give frame=4, so the close-box point is r.right-14 across and
  // r.top+13 down.
  const int frame = origin.x - r.left;
  const POINT closeBox{r.right - frame - 10, r.top + frame + 9};
  const POINT client{origin.x + c.right / 2, origin.y + c.bottom / 2};

  // Shift+F1 enters help mode and switches the pointer to the help cursor.
  driver.PressKey(VK_F1, /*shift=*/true);
  ASSERT_TRUE(App().helpMode);
  EXPECT_EQ(GetCursor(), App().helpCursor);
  // In help mode, a click on the close box shows its topic (page 20) instead of closing: the
  // window survives and no quit is posted.
  ClickMain(closeBox);
  EXPECT_EQ(shown, std::vector<std::string>{"20.html"});
  EXPECT_TRUE(IsWindow(main));
  EXPECT_FALSE(driver.QuitPosted());
  EXPECT_FALSE(App().helpMode) << "a click ends help mode";
  EXPECT_EQ(GetCursor(), App().helpCursor) << "the help cursor stays";

  driver.PressKey(VK_F1, /*shift=*/true);
  // A click in the client area shows that area's topic, page 1.
  ClickMain(client);
  EXPECT_EQ(shown, (std::vector<std::string>{"20.html", "1.html"}));
  EXPECT_FALSE(App().helpMode);
  driver.PressKey(VK_ESCAPE);  // the next key gives the pointer back its arrow
  EXPECT_NE(GetCursor(), App().helpCursor);

  driver.PressKey(VK_F1, /*shift=*/true);
  driver.PressKey(VK_ESCAPE);  // Esc leaves help mode: the close box closes again
  EXPECT_FALSE(App().helpMode);
  // Outside help mode, the same close-box click destroys the main window and posts quit, and no
  // further page is shown.
  ClickMain(closeBox);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_TRUE(driver.QuitPosted());
}

TEST_F(SESSION_SUITE, EndingTheProgramAsksAboutAFormsUnsavedEdits) {
  WriteApplication(false);
  driver.AnswerMessageBox(IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  HWND main = App().mainWindow;
  ASSERT_TRUE(RunCommand(main, "EDIT Customers"));
  driver.RunUntilIdle();
  HWND form = driver.FindWindowByTitle("Customer");
  ASSERT_NE(form, 0u);
  // Control 3001 is a field of the Customer form. Typing into it leaves the record with unsaved
  // edits.
  driver.SetText(driver.FindControl(form, 3001), "Jones");
  // Cancel: nothing ends.
  driver.AnswerMessageBox(IDCANCEL);
  // Closing the main window first asks the form with unsaved edits. Cancel stops the whole
  // shutdown, so both windows remain and no quit is posted.
  SendMessageA(main, WM_CLOSE, 0, 0);
  driver.RunUntilIdle();
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "Customer|Save changes to this record?");
  EXPECT_TRUE(IsWindow(main));
  EXPECT_TRUE(IsWindow(form));
  EXPECT_FALSE(driver.QuitPosted());
  // No: the edits are dropped and the program ends.
  driver.AnswerMessageBox(IDNO);
  // Answering No discards the edits and lets the close go on to destroy the main window and post
  // quit.
  SendMessageA(main, WM_CLOSE, 0, 0);
  driver.RunUntilIdle();
  EXPECT_FALSE(IsWindow(main));
  EXPECT_TRUE(driver.QuitPosted());
}

// F1 in an edit form shows the form's topic, not the topic of the menu item pointed at before it.
TEST_F(HELP_MODE_SUITE, F1InAnEditFormShowsTheFormsTopicNotTheLastMenuItems) {
  WriteApplication(false);
  std::filesystem::create_directories(app.File("apptest.help"));
  for (const char* page : {"index.html", "50.html", "200.html"})
    app.Write(std::string("apptest.help/") + page, "<p>x</p>");
  std::vector<std::string> shown;
  SetHelpViewer(HelpViewer{{}, [&shown](const std::string& page) { shown.push_back(page); }});
  driver.AnswerMessageBox(IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  const HWND main = App().mainWindow;

  // Pointing at the first menu title makes its topic (50) current...
  SendMessageA(main, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), static_cast<LPARAM>(GetMenu(main)));
  SendMessageA(main, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);  // the menu closes

  // ...until the Customer form opens: F1 in it shows the form's topic (200, its EDIT command's).
  ASSERT_TRUE(RunCommand(main, "EDIT Customers"));
  driver.RunUntilIdle();
  const HWND form = GetActiveWindow();
  ASSERT_NE(form, main);
  // F1 as the window loop routes it to a modeless form (the message filter first).
  MSG key{};
  // The key message is built the way the window loop would see it, addressed to the focused
  // control or else the form. Passing it through RouteDialogMessage applies the message filter
  // before the form.
  key.hwnd = GetFocus() ? GetFocus() : form;
  key.message = WM_KEYDOWN;
  key.wParam = VK_F1;
  WindowManager().RouteDialogMessage(&key);
  driver.RunUntilIdle();
  // Only page 200 appears, so opening the form replaced the menu topic 50 that was current before.
  EXPECT_EQ(shown, (std::vector<std::string>{"200.html"}));
}

}  // namespace
}  // namespace varo::apptest
