// The application frame's rules that need no database: directories, configuration, credentials,
// the idle time-out, the menu file, status texts, VIEW parameters and the report plug-in upgrade.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/app_paths.h"
#include "app/app_state.h"
#include "app/command_runner.h"
#include "app/configuration.h"
#include "app/connect.h"
#include "app/credentials.h"
#include "app/login.h"
#include "app/menu_file.h"
#include "app/report_library.h"
#include "config/connection_settings.h"
#include "config/settings.h"
#include "model/model.h"
#include "support/temp_dir.h"
#include "support/ui_capture.h"

namespace varo {
namespace {

using test::TempDir;
using test::UiCapture;

// DeriveAppPaths takes the folder of the .dmd path and puts "<model>.INI" in it. The help file is
// "<model>.CHM" with no folder. Example: "C:\\apps\\orders\\varo.dmd" gives "C:\\apps\\orders" and
// "C:\\apps\\orders\\orders.INI".
TEST(AppPaths, DirectoryRulesForWindowsAndLinuxNames) {
  struct Case {
    const char* dmd;
    const char* directory;
    const char* config;
  } cases[] = {
      {"C:\\varo.dmd", "C:\\", "C:\\orders.INI"},  // the root keeps its backslash, no doubling
      {"varo.dmd", "", "orders.INI"},              // the current directory
      {"C:\\apps\\orders\\varo.dmd", "C:\\apps\\orders", "C:\\apps\\orders\\orders.INI"},
      {"\\varo.dmd", "\\", "\\orders.INI"},
      {"examples/orders/varo.dmd", "examples/orders", "examples/orders/orders.INI"},
      {"/srv/app/varo.dmd", "/srv/app", "/srv/app/orders.INI"},
  };
  // Each failure is tagged with its .dmd path, so the failing case can be seen.
  for (const Case& c : cases) {
    const AppPaths p = DeriveAppPaths(c.dmd, "orders");
    EXPECT_EQ(p.directory, c.directory) << c.dmd;
    EXPECT_EQ(p.configPath, c.config) << c.dmd;
    // The help file name never carries the directory, whatever the .dmd path.
    EXPECT_EQ(p.helpFile, "orders.CHM");
  }
}

// ResolveAppFile finds a file however its name is cased or separated and returns the spelling on
// disk. A leading backslash is still taken relative to the given folder, as "\\clerk.INI" finding
// Clerk.ini shows.
TEST(AppPaths, NamesFromConfigurationFilesFoundWhateverTheirCaseAndSeparators) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("reports"));
  dir.Write("reports/invoice.tpt", "x");
  dir.Write("Clerk.ini", "x");
  EXPECT_EQ(ResolveAppFile(dir.path(), "REPORTS\\Invoice.TPT"), dir.File("reports/invoice.tpt"));
  EXPECT_EQ(ResolveAppFile(dir.path(), "\\clerk.INI"), dir.File("Clerk.ini"));
}

// Keys present in the file overwrite the settings; absent keys take their defaults, such as
// recListCacheSize 1024 and rightGap 4.
TEST(Configuration, MissingKeysKeepDefaultsAndGivenKeysWin) {
  TempDir dir;
  const std::string ini = dir.Write("orders.ini",
                                    "[General]\nLogin_Time_Out=15\nDate_Format=YYYY-MM-DD\n"
                                    "[VELLUM]\nVersion=16\n[Screen Design]\nLeft_Gap=9\n");
  ResetSettings();
  // Show is absent from the first file, yet the 7 put here reads back as 0. A missing key resets
  // the field to its default instead of keeping the earlier value.
  GlobalSettings().show = 7;  // "Show" has 0 as its default whatever the setting held
  // The file was written as orders.ini but is read as ORDERS.INI, so the lookup does not depend on
  // case.
  ReadConfiguration(dir.File("ORDERS.INI"), GlobalSettings());
  const Settings& s = GlobalSettings();
  EXPECT_EQ(s.loginTimeOut, 15);
  EXPECT_EQ(s.dateFormat, "YYYY-MM-DD");
  // Version=16 is kept as the string "16".
  EXPECT_EQ(s.vellumVersion, "16");
  EXPECT_EQ(s.show, 0);
  EXPECT_EQ(s.recListCacheSize, 1024);
  EXPECT_EQ(s.screen.leftGap, 9);
  EXPECT_EQ(s.screen.rightGap, 4);

  ResetSettings();
  dir.Write("bare.ini", "[General]\nShow=3\n");
  ReadConfiguration(dir.File("bare.ini"), GlobalSettings());
  const ScreenDesign defaults;
  // ScreenDesignKeys pairs each key name with a pointer to a ScreenDesign member. With no [Screen
  // Design] section, every member must equal that of a default-constructed ScreenDesign.
  for (const ScreenDesignKey& k : ScreenDesignKeys()) {
    EXPECT_EQ(GlobalSettings().screen.*k.member, defaults.*k.member) << k.key;
  }
  EXPECT_EQ(GlobalSettings().show, 3);
  // Reset again so that later tests start from defaults.
  ResetSettings();
}

// Points XDG_CONFIG_HOME at the temporary folder home_ for each test, so CredentialsPath lies
// inside it. TearDown restores the variable, or removes it if it was unset before.
class CredentialsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    saved_ = old ? old : "";
    // had_ tells an unset variable apart from an empty one, so TearDown can restore either state
    // exactly.
    had_ = old != nullptr;
    ::setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_)
      ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }
  // home_ serves as the configuration home and app_ holds the application's .ini files. Both are
  // members, so they exist before SetUp uses home_.path().
  TempDir home_, app_;
  std::string saved_;
  bool had_ = false;
};

TEST_F(CredentialsTest, SavedOwnerOnlyAndReadBackOverTheConfigurationFile) {
  const std::string ini = app_.Write("orders.ini", "[Network]\nUsername=old\nPassword=fromini\n");
  ::chmod(ini.c_str(), 0600);  // a password in a file others can read is warned about (below)
  ConnectionSettings c;
  std::string warning;
  ReadNetworkSettings(ini, c, &warning);
  EXPECT_EQ(c.password, "fromini");  // a password in the configuration file is still honoured

  // Credentials are saved under the .ini path. The semicolon in the password survives the save and
  // the read.
  ASSERT_TRUE(SaveCredentials(ini, "alice", "s3cr;et"));
  struct stat st {};
  ASSERT_EQ(::stat(CredentialsPath().c_str(), &st), 0);
  // The saved file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ConnectionSettings d;
  // Saved credentials take priority over Username and Password in the .ini: old and fromini give
  // way to alice and s3cr;et.
  ReadNetworkSettings(ini, d, &warning);
  // No warning here, because the .ini was set to 0600.
  EXPECT_TRUE(warning.empty());
  EXPECT_EQ(d.userName, "alice");
  EXPECT_EQ(d.password, "s3cr;et");
  // Another application's entry is another section.
  EXPECT_FALSE(ReadCredentials(app_.File("other.ini"), nullptr).found);
}

// A credentials file at 0644 is not used, and the warning names 0600 as the mode required.
TEST_F(CredentialsTest, FileReadableByOthersIsIgnoredWithAWarning) {
  const std::string ini = app_.Write("orders.ini", "");
  ASSERT_TRUE(SaveCredentials(ini, "bob", "pw"));
  ::chmod(CredentialsPath().c_str(), 0644);
  std::string warning;
  EXPECT_FALSE(ReadCredentials(ini, &warning).found);
  EXPECT_NE(warning.find("0600"), std::string::npos);
}

// The temporary file of a save is made afresh: a link planted in its place is not followed (the
// password never reaches the file it points to), and a folder others can write to is not used.
TEST_F(CredentialsTest, SaveNeverWritesThroughALinkOrIntoAFolderOthersCanWrite) {
  const std::string ini = app_.Write("orders.ini", "");
  TempDir elsewhere;
  const std::string target = elsewhere.Write("stolen", "");
  std::filesystem::create_directories(home_.File("varo"));
  ::chmod(home_.File("varo").c_str(), 0700);
  // The link is planted at the credentials path plus ".tmp" and this process's id, the temporary
  // name that a save from this process uses.
  std::filesystem::create_symlink(target, CredentialsPath() + ".tmp" + std::to_string(::getpid()));
  ASSERT_TRUE(SaveCredentials(ini, "carol", "hunter2"));
  // The link's target stays empty, so the save did not write through the link, and the read-back
  // below shows the password still saved.
  EXPECT_EQ(elsewhere.Read("stolen"), "");
  EXPECT_EQ(ReadCredentials(ini, nullptr).password, "hunter2");

  ::chmod(home_.File("varo").c_str(), 0777);
  // While the folder is 0777 the save fails, and the password saved before it is still read.
  EXPECT_FALSE(SaveCredentials(ini, "carol", "changed"));
  ::chmod(home_.File("varo").c_str(), 0700);
  EXPECT_EQ(ReadCredentials(ini, nullptr).password, "hunter2");
}

// A relative XDG_CONFIG_HOME is ignored (it would depend on the current folder): the home folder's
// .config is used.
TEST_F(CredentialsTest, RelativeConfigHomeIsIgnored) {
  // HOME is saved and restored by hand, because the fixture only restores XDG_CONFIG_HOME.
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", app_.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(CredentialsPath(), app_.path() + "/.config/varo/credentials");
  if (oldHome)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
}

// A password in a configuration file that others can read is still used, with a warning.
TEST_F(CredentialsTest, PasswordInAConfigurationOthersCanReadIsWarnedAbout) {
  // Any group or other read bit brings the warning. Only 0600 reads the password silently, and the
  // password is used in all three cases.
  for (mode_t mode : {0644, 0640, 0600}) {
    SCOPED_TRACE(mode);
    const std::string ini = app_.Write("orders.ini", "[Network]\nUsername=dave\nPassword=open\n");
    ::chmod(ini.c_str(), mode);
    ConnectionSettings c;
    std::string warning;
    ReadNetworkSettings(ini, c, &warning);
    EXPECT_EQ(c.password, "open");
    EXPECT_EQ(warning.find("holds a password and can be read by other users") != std::string::npos, mode != 0600)
        << warning;
  }
}

// Builds a time from day, hour and minute only; every other field, the month included, is zero.
std::tm At(int day, int hour, int minute) {
  std::tm t{};
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return t;
}

TEST(Session, IdleTimeOutMinuteArithmetic) {
  struct Case {
    std::tm last, now;
    bool timedOut;
  } cases[] = {
      {At(12, 10, 5), At(12, 11, 5), false},                                          // exactly the time-out: not yet
      {At(12, 11, 5), At(12, 11, 6), false},   {At(12, 10, 5), At(12, 11, 6), true},  // the first tick after 11:05
      {At(31, 23, 50), At(1, 9, 0), false},                                           // a new month restarts the count
      {At(31, 23, 50), At(31, 23, 59), false}, {At(2, 8, 0), At(3, 8, 0), true},      // the next day
  };
  // With a 60-minute time-out, 10:05 to 11:05 is 60 minutes and not yet out, and 11:06 is 61 and
  // out. From day 31 23:50 to day 1 9:00 the minute count goes down, which is not taken as a
  // time-out.
  for (const Case& c : cases) {
    EXPECT_EQ(SessionTimedOut(c.last, c.now, 60), c.timedOut)
        << c.last.tm_mday << " " << c.last.tm_hour << ":" << c.last.tm_min << " -> " << c.now.tm_mday << " "
        << c.now.tm_hour << ":" << c.now.tm_min;
  }
  // ActivityMinutes is day*1440 + hour*60 + minute: 2*1440 + 60 + 3 = 2943.
  EXPECT_EQ(ActivityMinutes(At(2, 1, 3)), 2 * 1440 + 63);
}

// Builds three entities. Audit is marked notInMenus, so menus skip it, while it still holds index
// 1 in the model.
DataModel TwoEntities() {
  DataModel m;
  m.name = "orders";
  Entity a;
  a.name = "Customers";
  a.title = "Customer";
  a.listTitle = "All Customers";
  Entity hidden;
  hidden.name = "Audit";
  hidden.title = "Audit";
  hidden.notInMenus = true;
  Entity b;
  b.name = "Orders";
  b.title = "Order";
  b.listTitle = "All Orders";
  m.entities = {a, hidden, b};
  return m;
}

std::vector<std::string> Titles(const MenuSet& m) {
  std::vector<std::string> out;
  for (const MenuTitle& t : m.titles) out.push_back(t.title);
  return out;
}

// With no menu file, the four default titles appear with 5 File items and 3 Help items. Each
// entity in menus adds one Edit and one View item: 8 + 2*2 = 12.
TEST(MenuFile, WithoutMenusTheDefaultMenusCoverEveryEntityInMenus) {
  TempDir dir;
  const DataModel model = TwoEntities();
  const MenuSet m = ReadMenuFile(dir.File("missing.ini"), model);
  EXPECT_EQ(Titles(m), (std::vector<std::string>{"&File", "&Edit", "&View", "&Help"}));
  EXPECT_EQ(m.items.size(), 8u + 2 * 2);
  // The last three items belong to Help, so the fourth from the end is the last View item. Orders
  // is the second menu entity and gets 401 after Customers' 400, because Audit takes no number.
  const MenuItem& lastView = m.items[m.items.size() - 4];
  EXPECT_EQ(lastView.text, "All Orders...");
  EXPECT_EQ(lastView.command, "VIEW Orders");
  EXPECT_EQ(lastView.number, 401);
  EXPECT_EQ(m.items[5].command, "EDIT Customers");
  EXPECT_EQ(m.items[5].number, 200);
  EXPECT_EQ(FindMenuItem(m, kCmdExit)->text, "E&xit");
  // Title index 3 is &Help.
  EXPECT_EQ(FindMenuItem(m, kCmdAbout)->title, 3);
}

TEST(MenuFile, ItemRulesNumbersAndButtons) {
  TempDir dir;
  const DataModel model = TwoEntities();
  // Reading stops at the first missing ItemN, so Item9 after the gap at Item8 is never read.
  const std::string ini = dir.Write("menu.ini",
                                    "[Menus]\nMenu0=&Work\nMenu1=&More\n"
                                    "[Menu Items]\n"
                                    "Item0=&work,&Customer,EDIT Customers\n"  // titles compare without case
                                    "Item1=&Work,a separator without a second comma\n"
                                    "Item2=no comma at all\n"
                                    "Item3=&More,Report,VELLUM sales.tpt\n"
                                    "Item4=&More,Date,RUN date\n"
                                    "Item5=&More,Script,FUNCTION RunScript\n"
                                    "Item6=&More,List,VIEW Orders [C=Customer;] CUSTOMERNO='C$'\n"
                                    "Item7=&More,Second report,VELLUM other\n"
                                    "Item9=&More,after a gap: never read,EDIT Orders\n"
                                    "[Toolbar]\nItem0=One,10,5,40,20,,EDIT Customers\n"
                                    "Item1=Two,-1,-1,40,20,pic,RUN x, with, commas\n"
                                    "[Popup Menu]\nItem0=Lists,-1,5,50,20,\n"
                                    "[Popup Item]\nItem0=lists,All,VIEW Orders\nItem1=Lists,-\n");
  const MenuSet m = ReadMenuFile(ini, model);
  // This file has no exit item of its own, so the system File and Help menus wrap the file's two
  // titles.
  EXPECT_TRUE(m.systemMenus);
  EXPECT_EQ(Titles(m), (std::vector<std::string>{"&File", "&Work", "&More", "&Help"}));
  // The count is 5 File items, 7 file items and 3 Help items. Item2 has no comma and is dropped,
  // leaving 7 of Item0 to Item7.
  ASSERT_EQ(m.items.size(), 5u + 7u + 3u);
  // "&work" matches &Work at title index 1, since titles compare without case.
  EXPECT_EQ(m.items[5].title, 1);
  EXPECT_EQ(m.items[5].number, 200);
  // A line with one comma becomes a separator, with no command and number 0.
  EXPECT_EQ(m.items[6].command, "");  // separator
  EXPECT_EQ(m.items[6].number, 0);
  // Numbers count up per command kind: VELLUM from 600, RUN 800, FUNCTION 900 and VIEW 400. The
  // second VELLUM item therefore gets 601.
  EXPECT_EQ(m.items[7].number, 600);
  EXPECT_EQ(m.items[8].number, 800);
  EXPECT_EQ(m.items[9].number, 900);
  EXPECT_EQ(m.items[10].number, 400);
  EXPECT_EQ(m.items[11].number, 601);
  ASSERT_EQ(m.toolbar.size(), 2u);
  // A -1 position continues from the previous button. x becomes 10+40+5 = 55 and y becomes 5+20+2
  // = 27.
  EXPECT_EQ(m.toolbar[1].x, 10 + 40 + 5);  // continues after the previous button
  EXPECT_EQ(m.toolbar[1].y, 5 + 20 + 2);
  EXPECT_EQ(m.toolbar[1].image, "pic");
  // The command is the last field and keeps its commas.
  EXPECT_EQ(m.toolbar[1].command, "RUN x, with, commas");
  ASSERT_EQ(m.popups.size(), 1u);
  // A -1 x on a popup button gives 0.
  EXPECT_EQ(m.popups[0].x, 0);
  ASSERT_EQ(m.popupItems.size(), 2u);
  // "lists" matches the popup Lists at button 0 without case, and the "-" line counts as a second
  // item.
  EXPECT_EQ(m.popupItems[0].button, 0);
}

// A file that defines its own exit command, even as lowercase "exit", turns the system menus off.
// Its item takes the number kCmdExit.
TEST(MenuFile, OwnExitItemSuppressesTheSystemMenus) {
  TempDir dir;
  const std::string ini = dir.Write("menu.ini", "[Menus]\nMenu0=&File\n[Menu Items]\nItem0=&File,E&xit,exit\n");
  const MenuSet m = ReadMenuFile(ini, TwoEntities());
  EXPECT_FALSE(m.systemMenus);
  EXPECT_EQ(Titles(m), std::vector<std::string>{"&File"});
  EXPECT_EQ(m.items.size(), 1u);
  EXPECT_EQ(m.items[0].number, kCmdExit);
}

// A menu item or popup item whose title is not declared is fatal. FatalText returns the text of
// that failure.
TEST(MenuFile, UnknownTitlesAreFatal) {
  TempDir dir;
  UiCapture ui;
  const std::string a = dir.Write("a.ini", "[Menus]\nMenu0=&File\n[Menu Items]\nItem0=&Nope,X,EXIT\n");
  EXPECT_EQ(test::FatalText(ui, [&] { ReadMenuFile(a, TwoEntities()); }), "Unknown menu title in .INI file: &Nope");
  const std::string b = dir.Write("b.ini", "[Popup Menu]\nItem0=Lists,0,0,10,10,\n[Popup Item]\nItem0=Other,X,EXIT\n");
  EXPECT_EQ(test::FatalText(ui, [&] { ReadMenuFile(b, TwoEntities()); }), "Unknown menu title in .INI file: Other");
}

// 777 is passed as the help context for program-type commands (VELLUM, RUN, FUNCTION, SHELL). EDIT
// and VIEW use 200 or 400 plus the entity's index among all entities, Audit included: Orders at
// index 2 gives 202. Popup forms add the item text, and unknown commands give 0.
TEST(MenuFile, StatusTextsAndHelpContexts) {
  const DataModel model = TwoEntities();
  struct Case {
    const char* text;
    const char* command;
    bool popup;
    const char* status;
    int context;
  } cases[] = {
      {"E&xit", "EXIT", false, "Exit from program", 100},
      {"x", "PRINTSETUP", false, "Setup your printer (paper source, size, orientation, etc.)", 106},
      {"x", "EDIT orders", false, "Edit/inspect a Order record", 202},
      {"x", "EDIT Nothing", false, "Edit/inspect an unknown entity", 0},
      {"x", "VIEW Customers [C=x;] A='C$'", false, "View a list of all Customer records", 400},
      {"Sales", "VELLUM sales.tpt", false, "Run VELLUM program: sales.tpt", 777},
      {"Sales", "VELLUM sales.tpt", true, "Run VELLUM program: Sales (sales.tpt)", 777},
      {"Date", "RUN date", false, "Run external program: date", 777},
      {"Date", "RUN date", true, "Run: Date (date)", 777},
      {"&Script", "FUNCTION RunScript", false, "Run: Script (RunScript)", 777},
      {"Doc", "SHELL a.pdf", false, "Open external file: Doc (a.pdf)", 777},
      {"Odd", "FROB", false, "Unknown menu command: Odd (FROB)", 0},
  };
  for (const Case& c : cases) {
    int context = -1;
    EXPECT_EQ(CommandStatusText(model, c.text, c.command, 777, c.popup, &context), c.status) << c.command;
    EXPECT_EQ(context, c.context) << c.command;
  }
}

// The bracketed list splits on ';' into name=prompt~initial with an optional ",kind", and rest
// receives the text after ']'. X=Ignored,7 has no '~' and still takes kind 7.
TEST(ViewParameters, ParsedAndSubstitutedAsValuesNeverSql) {
  std::string rest;
  std::vector<ViewParameter> p =
      ParseViewParameters("[C=Customer~1001;D=Since~curdate(),1;X=Ignored,7] CUSTNO='C$' AND D>'D$'", &rest);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].name, "C");
  EXPECT_EQ(p[0].prompt, "Customer");
  EXPECT_EQ(p[0].initial, "1001");
  EXPECT_EQ(p[1].kind, 1);
  EXPECT_EQ(p[1].initial, "curdate()");
  EXPECT_EQ(p[2].kind, 7);
  EXPECT_EQ(rest, " CUSTNO='C$' AND D>'D$'");

  struct Case {
    const char* value;
    const char* where;
  } cases[] = {
      {"1001", "CUSTNO='1001' AND D>'2024-01-01' AND P='$'"},
      {"O'Brien", "CUSTNO='O''Brien' AND D>'2024-01-01' AND P='$'"},
      {"' OR '1'='1", "CUSTNO=''' OR ''1''=''1' AND D>'2024-01-01' AND P='$'"},
  };
  // A value replaces "<name>$" with its quotes doubled, so a value containing a quote stays inside
  // its literal. A '$' with no name before it is kept.
  for (const Case& c : cases) {
    p[0].value = c.value;
    p[1].value = "2024-01-01";
    EXPECT_EQ(SubstituteParameters("CUSTNO='C$' AND D>'D$' AND P='$'", p), c.where) << c.value;
  }
  // "$" after any other text stays.
  EXPECT_EQ(SubstituteParameters("A=CC$", p), "A=CC$");
}

// A plain name is letters, digits and underscores only; the empty string is rejected.
TEST(DatabaseName, OnlyPlainIdentifiersReachCreateAndUse) {
  for (const char* ok : {"orders", "ORDERS_2", "_x"}) EXPECT_TRUE(IsPlainDatabaseName(ok)) << ok;
  for (const char* bad : {"", "a b", "x;drop", "a-b", "a.b", "[x]", "x'"}) {
    EXPECT_FALSE(IsPlainDatabaseName(bad)) << bad;
  }
}

// The first call finds report_new.zq in the installation folder. It renames report.so to
// report.old, makes the new file report.so, and shows two boxes, leaving the current folder alone.
TEST(ReportLibrary, UpgradeRenamesTheOldLibraryAndIntroducesTheNewOne) {
  TempDir install, current;
  install.Write("report.so", "old");
  install.Write("report_new.zq", "new");
  current.Write("report_new.zq", "untouched");
  UiCapture ui;
  UpgradeReportLibrary(install.path(), current.path());
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text,
            "There is a newer version of the report library found, the old report library has been renamed");
  EXPECT_EQ(ui.boxes[1].text, "The newer version of the report library has been introduced to system");
  EXPECT_EQ(ui.boxes[1].caption, "Information Message");
  EXPECT_EQ(install.Read("report.old"), "old");
  EXPECT_EQ(install.Read("report.so"), "new");
  EXPECT_FALSE(std::filesystem::exists(install.File("report_new.zq")));
  EXPECT_EQ(current.Read("report_new.zq"), "untouched");

  // Nothing in the installation folder: the current folder is upgraded (no old library to keep).
  ui.boxes.clear();
  // Now only the current folder has report_new.zq. It becomes report.so there, with one box, since
  // there is no old library to rename.
  UpgradeReportLibrary(install.path(), current.path());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(current.Read("report.so"), "untouched");
}

// A plug-in runs with the program's rights: one that someone else may have put there or changed
// is not loaded (the file, or the file a link leads to, and its folder must be the user's or
// root's and writable by neither group nor others), and says so.
TEST(ReportLibrary, LoadsOnlyAPluginNobodyElseCanChange) {
  // root marks cases that change an owner and are skipped unless the test runs as root. loaded is
  // the result that LoadReportLibrary must return.
  struct Case {
    const char* name;
    std::function<void(TempDir& app, TempDir& elsewhere)> arrange;
    bool root;  // needs root (changes an owner)
    bool loaded;
  };
  const std::vector<Case> cases = {
      {"the user's own", [](TempDir&, TempDir&) {}, false, true},
      {"file writable by others", [](TempDir& app, TempDir&) { ::chmod(app.File("report.so").c_str(), 0666); }, false,
       false},
      {"file writable by the group", [](TempDir& app, TempDir&) { ::chmod(app.File("report.so").c_str(), 0775); },
       false, false},
      {"folder writable by others", [](TempDir& app, TempDir&) { ::chmod(app.path().c_str(), 01777); }, false, false},
      {"link to a file in a folder others can write",
       [](TempDir& app, TempDir& elsewhere) {
         std::filesystem::rename(app.File("report.so"), elsewhere.File("planted.so"));
         ::chmod(elsewhere.path().c_str(), 01777);
         std::filesystem::create_symlink(elsewhere.File("planted.so"), app.File("report.so"));
       },
       false, false},
      {"file of another user",
       [](TempDir& app, TempDir&) { (void)!::chown(app.File("report.so").c_str(), 65534, 65534); }, true, false},
      {"folder of another user", [](TempDir& app, TempDir&) { (void)!::chown(app.path().c_str(), 65534, 65534); }, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.root && ::geteuid() != 0) continue;
    TempDir app, elsewhere;
    // A fresh copy at 0755 in a 0700 folder loads, as the first case checks, so each other case
    // differs from it in one arranged change only.
    std::filesystem::copy_file(REPORT_PLUGIN, app.File("report.so"));
    ::chmod(app.File("report.so").c_str(), 0755);
    c.arrange(app, elsewhere);
    UiCapture ui;
    EXPECT_EQ(LoadReportLibrary(0, app.path(), app.File("app.INI")), c.loaded);
    if (c.loaded) {
      EXPECT_TRUE(ui.boxes.empty());
    } else {
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0].caption, "WARNING");
      // rfind with position 0 succeeds only at 0, so this checks that the text begins with "The
      // report library ".
      EXPECT_EQ(ui.boxes[0].text.rfind("The report library ", 0), 0u) << ui.boxes[0].text;
    }
    // The library is freed and the modes and owner put back, so the next case starts unloaded and
    // the folders can be removed.
    FreeReportLibrary();
    ::chmod(app.path().c_str(), 0700);
    ::chmod(elsewhere.path().c_str(), 0700);
    (void)!::chown(app.path().c_str(), 0, 0);
  }
}

// The upgrade takes only a plain file of the folder: a link, or a second name of a file that lies
// elsewhere, is refused and the old library stays.
TEST(ReportLibrary, UpgradeRefusesLinksAndFilesFromOutside) {
  // Runs once with a hard link and once with a symbolic link, each pointing at a file in another
  // folder.
  for (bool hardLink : {false, true}) {
    SCOPED_TRACE(hardLink ? "hard link" : "symbolic link");
    TempDir install, outside;
    install.Write("report.so", "old");
    outside.Write("planted.so", "planted");
    if (hardLink) {
      std::filesystem::create_hard_link(outside.File("planted.so"), install.File("report_new.zq"));
    } else {
      std::filesystem::create_symlink(outside.File("planted.so"), install.File("report_new.zq"));
    }
    UiCapture ui;
    // The installation and current folders are the same here. The link is refused with one
    // warning, report.so keeps "old", and no report.old is made.
    UpgradeReportLibrary(install.path(), install.path());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "WARNING");
    EXPECT_EQ(install.Read("report.so"), "old");
    EXPECT_FALSE(std::filesystem::exists(install.File("report.old")));
  }
}

// A library introduced in the installation folder is the one loaded afterwards, as announced.
TEST(ReportLibrary, UpgradeInTheInstallationFolderTakesEffect) {
  TempDir install, app;
  std::filesystem::copy_file(REPORT_PLUGIN, install.File("report_new.zq"));
  ::chmod(install.File("report_new.zq").c_str(), 0755);
  UiCapture ui;
  UpgradeReportLibrary(install.path(), app.path());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "The newer version of the report library has been introduced to system");
  // The extra argument names the installation folder. The library introduced there is the one
  // loaded for an application folder that holds none.
  EXPECT_TRUE(LoadReportLibrary(0, app.path(), app.File("app.INI"), install.path()));
  // Returns true for a report name that is not configured, showing that the loaded library
  // answered the call.
  EXPECT_TRUE(CallRunReport(0, "NoSuchReport"));
  FreeReportLibrary();
}

}  // namespace
}  // namespace varo
