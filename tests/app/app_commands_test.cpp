// Commands of the menus and popup buttons: DUMP * and LOAD * with each table's own file, VIEW
// parameter defaults that keep their case, TEST, and the status texts of a popup button's items.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/command_runner.h"
#include "app/login.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "support/backend_suite.h"
#include "win/observe.h"
#include "win/win.h"

namespace varo::apptest {
namespace {

using namespace win;
using win::HWND;

#define COMMANDS_SUITE VARO_BACKEND_SUITE(AppCommands)
class COMMANDS_SUITE : public AppTest {
 protected:
  void StartWithMenus(const std::string& menuIni) {
    WriteApplication(false);
    app.Write("menu.ini", menuIni);
    driver.AnswerMessageBox(IDYES);
    int code = -1;
    ASSERT_EQ(Start(&code), StartResult::Running);
  }
  std::string Status() {
    char text[512] = "";
    SendMessageA(App().statusBar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    return text;
  }
};

constexpr const char* kMenus =
    "[Menus]\nMenu0=&Tools\n\n[Menu Items]\nItem0=&Tools,&Test,TEST\nItem1=&Tools,E&xit,EXIT\n\n"
    "[Popup Menu]\nItem0=Reports,10,10,60,20,\n\n"
    "[Popup Item]\nItem0=Reports,Sales report,VELLUM sales.tpt\nItem1=Reports,Show the date,RUN date\n";

// Every table has its own dump file (its name), so dumping all and loading all gives each table
// its rows back.
TEST_F(COMMANDS_SUITE, DumpAndLoadAllUseEachTablesOwnFile) {
  StartWithMenus(kMenus);
  driver.AnswerMessageBox(IDOK);
  EXPECT_TRUE(RunCommand(App().mainWindow, "DUMP *"));
  EXPECT_TRUE(std::filesystem::exists(app.File("Customers.dmp")));
  EXPECT_FALSE(std::filesystem::exists(app.File(".dmp")));
  Scalar("DELETE FROM Customers");
  ASSERT_EQ(Scalar("SELECT COUNT(*) FROM Customers"), "0");
  driver.AnswerMessageBox(IDOK);
  EXPECT_TRUE(RunCommand(App().mainWindow, "LOAD *"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Customers"), "2");
}

// The where clause is upper-cased with the command; a parameter's initial text is a value and
// keeps its case, so the default finds the rows it names.
TEST_F(COMMANDS_SUITE, ViewParameterDefaultsKeepTheirCase) {
  StartWithMenus(kMenus);
  std::string where;
  Launchers().openViewWindow = [&](HWND, Entity&, const std::string& w) {
    where = w;
    return true;
  };
  driver.WhenModal([](win::HeadlessDriver& d) { d.Click(GetDlgItem(d.TopModalDialog(), IDOK)); });
  EXPECT_TRUE(RunCommand(App().mainWindow, "VIEW Customers [C=City~Leeds,0] where City='C$'"));
  EXPECT_EQ(where, "WHERE CITY='Leeds'");
  ResetLaunchers();
}

// TEST (103) has no action: the menu item says it cannot run.
TEST_F(COMMANDS_SUITE, TestCommandCannotRun) {
  StartWithMenus(kMenus);
  driver.AnswerMessageBox(IDOK);
  SendMessageA(App().mainWindow, WM_COMMAND, 103, 0);
  driver.RunUntilIdle();
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "Cannot run command|TEST");
}

// A popup button's items show their status texts (the popup forms) and set the help context.
TEST_F(COMMANDS_SUITE, PopupButtonItemsShowTheirStatusTexts) {
  StartWithMenus(kMenus);
  HWND button = GetDlgItem(App().mainWindow, 4000);
  ASSERT_NE(button, 0u);
  std::vector<std::string> texts;
  std::vector<int> contexts;
  driver.WhenModal([&](win::HeadlessDriver& d) {
    const PopupMenuSnapshot popup = d.Snapshot().popupMenu;
    ASSERT_TRUE(popup.present);
    for (UINT position : {0u, 1u}) {
      PostMenuHover(popup.owner, popup.menu, position, MF_STRING);
      d.RunUntilIdle();
      texts.push_back(Status());
      contexts.push_back(App().helpContext);
    }
    d.CloseMenu(popup.owner);
  });
  driver.Click(button);
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Run VELLUM program: Sales report (sales.tpt)", "Run: Show the date (date)"}));
  // Numbered on from the menu items' counters: the first VELLUM and the first RUN command.
  EXPECT_EQ(contexts, (std::vector<int>{600, 800}));
}

}  // namespace
}  // namespace varo::apptest
