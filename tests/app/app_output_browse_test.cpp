// The Output Records dialog's "Browse" and the script runner's "Select File": the chosen file
// keeps its name as written (the file system is case-sensitive, so a lower-cased name would be
// another file).
#include <gtest/gtest.h>

#include <string>

#include "app/app_resources.h"
#include "app/app_state.h"
#include "app/script_runner.h"
#include "app_fixture.h"
#include "model/model.h"
#include "records/record_list.h"
#include "support/backend_suite.h"
#include "tools/output/output_dialog.h"
#include "win/win.h"

namespace varo::apptest {
namespace {

using namespace win;
using win::HWND;

#define OUTPUT_BROWSE_SUITE VARO_BACKEND_SUITE(AppOutputBrowse)
// The fixture adds nothing to AppTest; the macro gives the suite a name for each backend.
class OUTPUT_BROWSE_SUITE : public AppTest {};

TEST_F(OUTPUT_BROWSE_SUITE, ChosenFileKeepsItsCase) {
  WriteApplication(false);
  // The queued IDYES answers the message box that start-up shows, so start-up reaches Running.
  driver.AnswerMessageBox(IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  Entity* customers = FindEntity(GlobalModel(), "Customers");
  ASSERT_NE(customers, nullptr);
  std::string chosen;
  // The action must be queued before OpenOutputDialog, because that call does not return until the
  // modal dialog closes. The nested action for the file dialog is queued before Browse is clicked,
  // for the same reason.
  driver.WhenModal([&](win::HeadlessDriver& d) {
    HWND output = d.TopModalDialog();
    ASSERT_EQ(GetWindowTextString(output), "Output Records");
    // By default the file field holds the entity's name with ".csv" added.
    ASSERT_EQ(d.Text(GetDlgItem(output, 1000)), "Customers.csv");
    d.WhenModal([](win::HeadlessDriver& d2) { d2.FileDialogChoose(d2.TopModalDialog(), "Mixed Case Report.CSV"); });
    d.Click(GetDlgItem(output, 1001));  // Browse
    chosen = d.Text(GetDlgItem(output, 1000));
    d.Click(GetDlgItem(output, IDCANCEL));
  });
  TDBRecList list(*customers);
  OpenOutputDialog(App().mainWindow, *customers, &list, {0, 1, 2});
  // gtest builds the streamed message only when the check fails, so front() is called only on a
  // list that is not empty.
  EXPECT_TRUE(driver.Errors().empty()) << driver.Errors().front();
  // 21 is the length of "Mixed Case Report.CSV". Only the end of the field is compared, because a
  // folder may come before the name.
  ASSERT_GE(chosen.size(), 21u) << chosen;
  EXPECT_EQ(chosen.substr(chosen.size() - 21), "Mixed Case Report.CSV") << chosen;
}

TEST_F(OUTPUT_BROWSE_SUITE, ScriptRunnerSelectKeepsTheCaseOfTheChosenScript) {
  WriteApplication(false);
  driver.AnswerMessageBox(IDYES);
  int code = -1;
  ASSERT_EQ(Start(&code), StartResult::Running);
  // The script is written after start-up and is chosen by its full path, and the name field must
  // show exactly that path.
  app.Write("Setup Orders.SQL", "SELECT 1;\n");
  std::string chosen;
  driver.WhenModal([&](win::HeadlessDriver& d) {
    HWND runner = d.TopModalDialog();
    d.WhenModal(
        [&](win::HeadlessDriver& d2) { d2.FileDialogChoose(d2.TopModalDialog(), app.File("Setup Orders.SQL")); });
    d.Click(GetDlgItem(runner, resid::kScriptSelect));
    chosen = d.Text(GetDlgItem(runner, resid::kScriptName));
    d.Click(GetDlgItem(runner, IDCANCEL));
  });
  RunScriptDialog(App().mainWindow);
  EXPECT_TRUE(driver.Errors().empty()) << driver.Errors().front();
  EXPECT_EQ(chosen, app.File("Setup Orders.SQL"));
}

}  // namespace
}  // namespace varo::apptest
