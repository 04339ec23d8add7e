// The import wizard through the headless driver: every page's refusals, the separator guess and
// previews, the mapping rules, fixed values, the summary, Finish saving the template and the
// progress window importing into the database (SQLite), Cancel in the progress window, and the
// progress window among the program's modeless dialogs.
#include <gtest/gtest.h>

#include "forms/dialogs/app_services.h"
#include "forms/dialogs/window_manager.h"
#include "import_fixture.h"
#include "model/model.h"
#include "tools/import/import_wizard.h"
#include "tools/import/import_wizard_pages.h"
#include "tools/tool_services.h"
#include "win/headless.h"
#include "win/win.h"

namespace varo::testing {
namespace {

using namespace win;
using win::HWND;
using namespace importwiz;

// Fixture for driving the wizard without a display: each test gets an import folder in the
// temporary directory, fresh application services with the tool services installed, and a headless
// driver that runs the modal loops and the callbacks given to WhenModal.
class ImportWizardTest : public ImportDbTest {
 protected:
  // The base sets up the database first, and a skipped or failed base stops here. Template and
  // input file names such as "stock.txt" and "Taken.tpl" are then resolved in the temporary
  // directory.
  void SetUp() override {
    ImportDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetImportFolder(dir_.path());
    // Fresh services come before InstallToolServices, so the wizard and progress hooks a test
    // calls (openImportWizard, rightsInForce, userRights) start from their defaults and each test
    // can override them.
    Services() = AppServices{};
    InstallToolServices(Services());
  }
  void TearDown() override {
    // Any message or control the headless driver could not handle is recorded as an error, and a
    // test that left errors fails here.
    EXPECT_TRUE(driver_.Errors().empty()) << driver_.Errors().front();
    while (HWND top = FindWindowA(nullptr, nullptr)) DestroyWindow(top);
    // Windows are destroyed before this, so the messages their destruction posts are handled while
    // the services still exist.
    driver_.RunUntilIdle();
    // Services and the import folder are reset before the database goes, so no hook or folder
    // setting leaks into the next test.
    Services() = AppServices{};
    SetImportFolder("");
    ImportDbTest::TearDown();
  }
  Entity* Product() { return FindImportEntity("Product"); }
  std::string Status(HWND page) { return driver_.Text(GetDlgItem(page, kStatus)); }
  HWND Item(HWND page, int id) { return GetDlgItem(page, id); }
  // Reads one column of every list view item, using LVM_GETITEMCOUNT for the count and CellText
  // per row, so a page's grid can be compared as a whole.
  std::vector<std::string> Rows(HWND list, int column) {
    std::vector<std::string> cells;
    const int n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) cells.push_back(CellText(list, i, column));
    return cells;
  }
  std::vector<std::string> ListItems(HWND list) { return driver_.Control(list).items; }
  // A template over a file of fifty new products (K0 to K49).
  ImportTemplate FiftyProducts() {
    std::string text = "Code,Description,Unit Price\n";
    // Each line reads "K<i>,Item,1". The fifty lines after the header give the progress window
    // enough lines to still be running when a cancel arrives.
    for (int i = 0; i < 50; ++i) text += "K" + std::to_string(i) + ",Item,1\n";
    dir_.Write("k.csv", text);
    return ProductTemplate("k.csv");
  }

  // Shared by every helper above. Its Errors() list is checked in TearDown.
  HeadlessDriver driver_;
};

TEST_F(ImportWizardTest, WalkThePagesAndImportOnFinish) {
  ImportTemplate taken;
  taken.name = "Taken";
  // A template already named "Taken" makes that name a duplicate on the first page.
  ASSERT_TRUE(WriteTemplateFile(taken, dir_.File("Taken.tpl")));
  // The lines cover a comma inside a quoted field, a currency sign, a negative price in
  // parentheses and an empty stock.
  dir_.Write("stock.txt",
             "Code\tDescription\tPrice\tStock\n"
             "A1\t\"Bolt, small\"\t$1.50\t10\n"
             "A2\tNut\t(2.00)\t-3\n"  // the validation refuses a negative stock
             "A3\tWasher\t0.10\t\n");
  // The walk through the pages runs inside this callback, because the wizard is modal and only
  // returns once Finish or Cancel closes it.
  driver_.WhenModal([&](HeadlessDriver& d) {
    HWND sheet = d.TopModalDialog();
    EXPECT_EQ(GetWindowTextString(sheet), "Import File");
    // 1. Select Template
    HWND page = d.WizardPage(sheet);
    EXPECT_EQ(d.Text(Item(page, kNameEdit)), "My Template");
    EXPECT_FALSE(IsWindowEnabled(Item(page, kTemplateList)));
    EXPECT_EQ(ListItems(Item(page, kTemplateList)), (std::vector<std::string>{"Taken"}));
    d.SetText(Item(page, kNameEdit), "Taken");
    d.PressWizardButton(sheet, ID_WIZNEXT);
    EXPECT_EQ(Status(page), "Error: A file exists with this name!");
    // A name leading out of the import folder is refused: the page stays and the status text
    // quotes "/".
    d.SetText(Item(page, kNameEdit), "../outside");
    d.PressWizardButton(sheet, ID_WIZNEXT);
    EXPECT_EQ(d.WizardPage(sheet), page);
    EXPECT_NE(Status(page).find("\"/\""), std::string::npos) << Status(page);
    d.Click(Item(page, kExistingRadio));
    EXPECT_TRUE(IsWindowEnabled(Item(page, kTemplateList)));
    d.PressWizardButton(sheet, ID_WIZNEXT);
    EXPECT_EQ(Status(page), "Please select one of the template files before continuing.");
    d.Click(Item(page, kNewRadio));
    // The saved file name comes from this name: "Stock Count.old" is saved as Stock_Count.tpl, as
    // checked after Finish.
    d.SetText(Item(page, kNameEdit), "Stock Count.old");
    d.PressWizardButton(sheet, ID_WIZNEXT);

    // 2. Select Source file
    page = d.WizardPage(sheet);
    EXPECT_EQ(driver_.Control(Item(page, kTableCombo)).items, (std::vector<std::string>{"Product", "Order Line"}));
    EXPECT_EQ(d.Text(Item(page, kTableCombo)), "Product");  // the opener's entity
    EXPECT_EQ(IsDlgButtonChecked(page, kRelatedCheck), BST_CHECKED);
    d.PressWizardButton(sheet, ID_WIZNEXT);
    EXPECT_EQ(Status(page), "A filename must be entered to continue!");
    d.SetText(Item(page, kFileEdit), "missing.txt");
    d.PressWizardButton(sheet, ID_WIZNEXT);
    EXPECT_EQ(Status(page), "Cannot open input file!");
    d.SetText(Item(page, kFileEdit), "stock.txt");
    d.PressWizardButton(sheet, ID_WIZNEXT);

    // 3. Select Field Seperator: a tab in the first line
    page = d.WizardPage(sheet);
    // Tabs in the first line make the separator guess pick the tab.
    EXPECT_EQ(IsDlgButtonChecked(page, kTabRadio), BST_CHECKED);
    EXPECT_EQ(d.Text(Item(page, kTextPreview)).substr(0, 30), "Code\tDescription\tPrice\tStock\r\n");
    ControlSnapshot preview = d.Control(Item(page, kListPreview));
    // Five columns: a leading one whose cells are " ", then the four header fields. The header
    // line becomes the column titles, not a row, so three rows remain.
    ASSERT_EQ(preview.columns.size(), 5u);
    EXPECT_EQ(preview.columns[1].text, "Code");
    EXPECT_EQ(preview.itemCount, 3);
    ASSERT_GE(preview.rows.size(), 1u);
    EXPECT_EQ(preview.rows[0].cells, (std::vector<std::string>{" ", "A1", "Bolt, small", "$1.50", "10"}));
    // Each radio or edit change is written straight into CurrentImportTemplate, as the checks
    // after each click show.
    d.Click(Item(page, kCommaRadio));
    EXPECT_EQ(CurrentImportTemplate().fieldSeparator, ',');
    d.Click(Item(page, kOtherRadio));
    d.SetText(Item(page, kOtherEdit), ";");
    EXPECT_EQ(CurrentImportTemplate().fieldSeparator, ';');
    d.Click(Item(page, kTabRadio));
    d.SetText(Item(page, kSkipEdit), "1");
    EXPECT_EQ(CurrentImportTemplate().skipRows, 1);
    // Skip is set back to 0 so the first line still supplies the field names for the mapping page.
    d.SetText(Item(page, kSkipEdit), "0");
    d.PressWizardButton(sheet, ID_WIZNEXT);

    // 4. Mapping: one column per attribute, "*" for mandatory ones, no shadows
    page = d.WizardPage(sheet);
    HWND map = Item(page, kMapList);
    EXPECT_EQ(Rows(map, 0), (std::vector<std::string>{"Code", "Description", "Price", "Stock"}));
    // Every file column starts unmapped because this is a new template.
    EXPECT_EQ(Rows(map, 1), (std::vector<std::string>(4, "<none>")));
    HWND combo = Item(page, kTargetCombo);
    EXPECT_EQ(ListItems(combo), (std::vector<std::string>{"<none>", "*Code [Product code]", "Description []",
                                                          "*Unit Price []", "Added []", "In Stock []"}));
    d.Select(map, 1);
    EXPECT_EQ(d.Text(Item(page, kColumnEdit)), "Description");
    d.SelectText(combo, "*Code [Product code]");
    d.Select(map, 0);
    d.SelectText(combo, "*Code [Product code]");  // moves Code from the second column to the first
    EXPECT_EQ(Rows(map, 1), (std::vector<std::string>{"Code", "<none>", "<none>", "<none>"}));
    EXPECT_EQ(CellText(map, 0, 2), "Product code");
    d.Select(map, 1);
    d.SelectText(combo, "Description []");
    d.Select(map, 2);
    d.SelectText(combo, "*Unit Price []");
    d.Select(map, 3);
    d.SelectText(combo, "In Stock []");
    d.Select(map, 0);
    EXPECT_EQ(d.Text(combo), "*Code [Product code]");
    // The answer is queued before Back, so the warning box is answered No and the page stays put.
    d.AnswerMessageBox(IDNO);
    d.PressWizardButton(sheet, ID_WIZBACK);
    EXPECT_EQ(d.WizardPage(sheet), page);
    ASSERT_FALSE(d.Answered().empty());
    EXPECT_EQ(d.Answered().back().caption, "Import Wizard: WARNING");
    EXPECT_EQ(d.Answered().back().text,
              "Moving back to the previous page may lose any field mappings you have made.\n"
              "Are you sure you want to continue?");
    d.PressWizardButton(sheet, ID_WIZNEXT);

    // 5. Fixed values for the attributes no column feeds
    page = d.WizardPage(sheet);
    HWND values = Item(page, kValueList);
    // Only attributes no column feeds are listed, and Added is the only one left.
    EXPECT_EQ(Rows(values, 0), (std::vector<std::string>{"Added"}));
    d.Select(values, 0);
    EXPECT_EQ(d.Text(Item(page, kLabelEdit)), "Added");
    // Entered in the display form. The import stores it as 2025-06-01.
    d.SetText(Item(page, kValueEdit), "01/06/2025");
    d.PressWizardButton(sheet, ID_WIZNEXT);

    // 6. Summary
    page = d.WizardPage(sheet);
    EXPECT_EQ(
        ListItems(Item(page, kSummaryList)),
        (std::vector<std::string>{
            "Template Name = Stock Count.old", "Input FileName = stock.txt", "Related record will be validated.",
            "Field Seperator = <tab>", "Surrounding quotes will be removed from each field.",
            "File contains the field names in the first row.", "", "The fields to be mapped are:",
            "Field Code mapped to Field Code", "Field Description mapped to Field Description",
            "Field Price mapped to Field Unit Price", "Field Stock mapped to Field In Stock", "",
            "The database fields to be assigned set values are:", "Database Field Added set to the value 01/06/2025"}));
    EXPECT_TRUE(driver_.Control(Item(page, kHeading)).font.bold);
    // Finish saves the template file and opens the progress window, which runs the import once
    // messages are processed.
    d.PressWizardButton(sheet, ID_WIZFINISH);
  });
  Services().openImportWizard(0, Product());
  // Lets the progress window read the file and insert the records before the checks below.
  driver_.RunUntilIdle();

  ImportTemplate saved;
  ASSERT_TRUE(ReadTemplateFile(dir_.File("Stock_Count.tpl"), saved));
  EXPECT_EQ(saved.name, "Stock Count.old");
  EXPECT_EQ(saved.fieldSeparator, '\t');
  ASSERT_EQ(saved.values.size(), 1u);

  // The progress window is modeless and outlives the wizard. Control 1060 is its message list and
  // 1063 its button.
  HWND progress = driver_.FindWindowByTitle("ImportWizard");
  ASSERT_NE(progress, 0u);
  const std::vector<std::string> list = ListItems(GetDlgItem(progress, 1060));
  // The third message is not compared; the count line shows one of the three lines was not
  // inserted.
  ASSERT_EQ(list.size(), 4u) << ::testing::PrintToString(list);
  EXPECT_EQ(list[0], "Processing template Stock Count.old...");
  EXPECT_EQ(list[1], "3 lines processed...");
  // A2 is refused, as its stock is negative, so two of three lines are inserted.
  EXPECT_EQ(list[3], "3 lines processed, 2 records inserted, 0 records updated.");
  EXPECT_EQ(driver_.Text(GetDlgItem(progress, 1063)), "&Close");
  // The quotes are removed and the comma kept; the description is cut to ten characters.
  EXPECT_EQ(Scalar("SELECT Descr FROM " + Table("prod") + " WHERE Code = 'A1'"), "Bolt, smal");
  EXPECT_EQ(Scalar("SELECT Added FROM " + Table("prod") + " WHERE Code = 'A3'"), "2025-06-01");
  // With the import done, the button reads "&Close" and destroys the window.
  driver_.Click(GetDlgItem(progress, 1063));
  EXPECT_FALSE(IsWindow(progress));
}

// The same walk runs twice over one saved template. The first run clicks Comma, which splits the
// header into the two mapped columns, so the mappings stay. The second run, after the first was
// cancelled without saving, keeps ';', which turns the header into one unknown column and clears
// the mappings.
TEST_F(ImportWizardTest, ALoadedTemplateKeepsItsMappingsUnlessTheColumnsChanged) {
  dir_.Write("in.csv", "Code,Description\nB1,Bracket\n");
  ImportTemplate t;
  t.name = "Saved";
  t.inputFilename = "in.csv";
  t.outputTable = "Product";
  t.fieldSeparator = ';';  // a loaded template keeps its separator: no guess
  t.mappings = {{"Code", "Code"}, {"Description", "Description"}};
  ASSERT_TRUE(WriteTemplateFile(t, dir_.File("Saved.tpl")));
  bool changed = false;
  auto walk = [&](HeadlessDriver& d) {
    HWND sheet = d.TopModalDialog();
    HWND page = d.WizardPage(sheet);
    d.Click(Item(page, kExistingRadio));
    d.Select(Item(page, kTemplateList), 0);
    d.PressWizardButton(sheet, ID_WIZNEXT);
    page = d.WizardPage(sheet);
    EXPECT_EQ(d.Text(Item(page, kFileEdit)), "in.csv");
    d.PressWizardButton(sheet, ID_WIZNEXT);
    page = d.WizardPage(sheet);
    EXPECT_EQ(IsDlgButtonChecked(page, kOtherRadio), BST_CHECKED);
    EXPECT_EQ(d.Text(Item(page, kOtherEdit)), ";");
    if (!changed) d.Click(Item(page, kCommaRadio));
    d.PressWizardButton(sheet, ID_WIZNEXT);
    page = d.WizardPage(sheet);
    HWND map = Item(page, kMapList);
    if (changed) {
      // Separated by ';' the first line is one column: the mappings start again.
      EXPECT_EQ(Rows(map, 0), (std::vector<std::string>{"Code,Description"}));
      EXPECT_EQ(Rows(map, 1), (std::vector<std::string>{"<none>"}));
    } else {
      EXPECT_EQ(Rows(map, 1), (std::vector<std::string>{"Code", "Description"}));
    }
    d.PressWizardButton(sheet, IDCANCEL);
  };
  driver_.WhenModal(walk);
  // No opener entity is given; the table comes from the loaded template.
  OpenImportWizard(0, nullptr);
  changed = true;
  driver_.WhenModal(walk);
  OpenImportWizard(0, nullptr);
  // Cancel on the sheet never opens a progress window, so no import starts.
  EXPECT_EQ(driver_.FindWindowByTitle("ImportWizard"), 0u);  // cancelled: nothing runs
}

TEST_F(ImportWizardTest, WithRightsInForceOnlyTablesTheUserMayStoreAndDeleteInAreOffered) {
  // With rights in force, userRights decides: here Order Line gets 3 and every other table 1. Only
  // tables with 3 are offered on the source page.
  Services().rightsInForce = [] { return true; };
  const std::string lines = FindImportEntity("Order Line")->name;
  Services().userRights = [lines](HWND, const std::string& table, bool) { return table == lines ? 3 : 1; };
  driver_.WhenModal([&](HeadlessDriver& d) {
    HWND sheet = d.TopModalDialog();
    // Next from the first page uses the default template name "My Template", which is not taken.
    d.PressWizardButton(sheet, ID_WIZNEXT);
    HWND page = d.WizardPage(sheet);
    EXPECT_EQ(ListItems(Item(page, kTableCombo)), (std::vector<std::string>{"Order Line"}));
    EXPECT_EQ(d.Text(Item(page, kTableCombo)), "Order Line");  // the opener's table is not offered
    d.PressWizardButton(sheet, IDCANCEL);
  });
  OpenImportWizard(0, Product());
}

TEST_F(ImportWizardTest, CancelInTheProgressWindowStopsAfterTheCurrentLine) {
  const ImportTemplate t = FiftyProducts();
  HWND progress = OpenImportProgress(0, t);
  ASSERT_NE(progress, 0u);
  // Posted, not sent: the click is queued behind the message that starts the import, so it arrives
  // after the first line is handled. That is why exactly one record is inserted.
  PostClick(GetDlgItem(progress, 1063));  // waits behind the start of the import
  driver_.RunUntilIdle();
  const std::vector<std::string> list = ListItems(GetDlgItem(progress, 1060));
  ASSERT_GE(list.size(), 2u);
  // The cancel message comes just before the final count line.
  EXPECT_EQ(list[list.size() - 2], "Import cancelled after 1 lines.");
  EXPECT_EQ(list.back(), "1 lines processed, 1 records inserted, 0 records updated.");
  EXPECT_EQ(Count("prod"), "1");
  EXPECT_EQ(driver_.Text(GetDlgItem(progress, 1063)), "&Close");
}

// The progress window is one of the program's modeless dialogs: the main loop's routing gives it
// its keys once the import is done, and it goes with its owner, which stops a running import.
TEST_F(ImportWizardTest, TheProgressWindowTakesItsKeysFromTheMainLoopAndGoesWithItsOwner) {
  // The first half finishes an import and closes the window through the main loop's key routing.
  // The second half destroys an owner while its import is still running.
  const ImportTemplate t = FiftyProducts();

  HWND done = OpenImportProgress(0, t);
  ASSERT_NE(done, 0u);
  driver_.RunUntilIdle();
  EXPECT_EQ(Count("prod"), "50");
  // The Escape is aimed at the list inside the window. RouteDialogMessage returning true means a
  // managed dialog took it.
  MSG esc{GetDlgItem(done, 1060), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(WindowManager().RouteDialogMessage(&esc));
  driver_.RunUntilIdle();
  EXPECT_FALSE(IsWindow(done));
  // The closed window no longer counts among the window manager's dialogs.
  EXPECT_EQ(WindowManager().Count(), 0);

  // The table is emptied so the second half counts only its own inserts.
  Exec("DELETE FROM " + Table("prod"));
  DialogTemplateWriter tw(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 50, "Owner");
  const std::vector<std::uint8_t> bytes = tw.Bytes();
  // A bare owner dialog whose procedure destroys it on IDCANCEL, taking its owned progress window
  // with it.
  HWND owner = CreateDialogIndirectParamA(
      0, bytes.data(), 0,
      [](HWND h, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
          DestroyWindow(h);
          return TRUE;
        }
        return FALSE;
      },
      0);
  ASSERT_NE(owner, 0u);
  HWND running = OpenImportProgress(owner, t);
  ASSERT_NE(running, 0u);
  // Handled between lines, so the import stops after its first line and the progress window goes
  // with its owner.
  PostMessageA(owner, WM_COMMAND, IDCANCEL, 0);  // handled between the first lines
  driver_.RunUntilIdle();
  EXPECT_FALSE(IsWindow(running));
  EXPECT_EQ(Count("prod"), "1") << "stopped after the line it was on";
  EXPECT_EQ(WindowManager().Count(), 0);
}

}  // namespace
}  // namespace varo::testing
