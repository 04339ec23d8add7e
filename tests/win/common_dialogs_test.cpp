// The common dialogs driven as a user would: the file dialogs over a temporary folder tree
// (filters, navigation, the flags' checks, results and errors), the colour chooser and the print
// set-up dialog.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "win_fixture.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

class FileDialogTest : public wintest::WinTest {
 protected:
  // The temporary tree must exist before any dialog lists it, and the assertion stops the test
  // before an empty root would make every path below relative to the working directory.
  void SetUp() override {
    WinTest::SetUp();
    ASSERT_FALSE(tmp_.path().empty());
    root_ = tmp_.path();
    for (const char* f : {"a.sql", "b.txt", "c.dat", "Readme.TXT", ".hidden.txt", "sub/inner.sql"}) {
      // For names at the root the parent is root_ itself, so only "sub/inner.sql" creates a folder
      // here.
      fs::create_directories((root_ / f).parent_path());
      // The temporary stream writes one byte and closes at the end of the statement, so each file
      // exists before a dialog is opened.
      std::ofstream(root_ / f) << "x";
    }
    // These two folders stay empty: "sub/deeper" is used for navigation and "Archive" for a folder
    // name typed into the edit.
    fs::create_directories(root_ / "sub" / "deeper");
    fs::create_directories(root_ / "Archive");
    ofn_.lStructSize = sizeof ofn_;
    ofn_.lpstrFile = file_;
    ofn_.nMaxFile = sizeof file_;
    // The pointer refers to root_'s own storage, so root_ must not change while ofn_ is in use.
    ofn_.lpstrInitialDir = root_.c_str();
    // Pairs of description and pattern separated by '|' and ended by "||": index 1 lists *.sql and
    // *.txt, index 2 lists everything.
    ofn_.lpstrFilter = "Database Script Files(*.sql;*.txt)|*.sql;*.txt|All Files(*.*)|*.*||";
    // Without OFN_OVERWRITEPROMPT these flags make the open dialog refuse a missing file or
    // folder.
    ofn_.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  }
  std::string R(const std::string& rel) const { return (root_ / rel).string(); }
  varo::test::TempDir tmp_;
  fs::path root_;
  // Starts empty, so the dialog opens with no name in the edit; nMaxFile gives it all 1024 bytes.
  char file_[1024] = "";
  OPENFILENAMEA ofn_;
};

using Names = std::vector<std::string>;

// The callback runs only while GetOpenFileNameA is modal, so it can read the title set after it is
// registered; its results are checked once the call returns.
TEST_F(FileDialogTest, ListsFoldersAndTheFilesOfTheChosenFilterAndReturnsThePath) {
  Names shown, all;
  std::string title;
  driver.WhenModal([&](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    title = GetWindowTextString(dlg);
    EXPECT_EQ(d.FileDialogFolder(dlg), root_.string());
    // ".." comes first, then the subfolders; the files go to a separate list.
    EXPECT_EQ(d.FileDialogFolders(dlg), (Names{"..", "Archive", "sub"}));
    shown = d.FileDialogFiles(dlg);  // patterns match without regard to case; hidden files stay out
    // The combo index is zero-based: 1 is "All Files", which the structure reports afterwards as
    // nFilterIndex 2.
    d.FileDialogSelectType(dlg, 1);
    all = d.FileDialogFiles(dlg);
    // Under "All Files" the list is a.sql, b.txt, c.dat, Readme.TXT, so row 2 is "c.dat".
    d.Select(GetDlgItem(dlg, lst1), 2);  // a click puts the name into the edit
    EXPECT_EQ(d.Text(GetDlgItem(dlg, edt1)), "c.dat");
    d.Click(GetDlgItem(dlg, IDOK));
  });
  ofn_.lpstrTitle = "Select SQL file";
  ASSERT_TRUE(GetOpenFileNameA(&ofn_));
  EXPECT_EQ(title, "Select SQL file");
  EXPECT_EQ(shown, (Names{"a.sql", "b.txt", "Readme.TXT"}));
  EXPECT_EQ(all, (Names{"a.sql", "b.txt", "c.dat", "Readme.TXT"}));
  EXPECT_EQ(std::string(file_), R("c.dat"));
  // nFileOffset is where the name starts, the full length less the five characters of "c.dat";
  // nFileExtension points just past the dot.
  EXPECT_EQ(ofn_.nFileOffset, R("c.dat").size() - 5);
  EXPECT_STREQ(file_ + ofn_.nFileExtension, "dat");
  EXPECT_EQ(ofn_.nFilterIndex, 2u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, ClassicDoubleNulFiltersAndTypedPatternsChooseTheFilesListed) {
  // With nFilterIndex 2 the one-based index picks "Text", so only *.txt names are listed,
  // Readme.TXT included and .hidden.txt left out.
  static const char kFilter[] = "Data\0*.dat;*.csv\0Text\0*.txt\0";  // the literal adds the last NUL
  ofn_.lpstrFilter = kFilter;
  ofn_.nFilterIndex = 2;
  Names first, typed, types;
  driver.WhenModal([&](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    types = d.Control(GetDlgItem(dlg, cmb1)).items;
    first = d.FileDialogFiles(dlg);
    d.FileDialogChoose(dlg, "*.SQL");  // a pattern changes the listing and keeps the dialog open
    typed = d.FileDialogFiles(dlg);
    d.Click(GetDlgItem(dlg, IDCANCEL));
  });
  // A cancel returns FALSE and leaves the extended error at 0.
  EXPECT_FALSE(GetOpenFileNameA(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(types, (Names{"Data", "Text"}));
  EXPECT_EQ(first, (Names{"b.txt", "Readme.TXT"}));
  EXPECT_EQ(typed, (Names{"a.sql"}));
}

TEST_F(FileDialogTest, NavigatesIntoSubFoldersAndUpAndAcceptsTypedFoldersAndRelativeNames) {
  std::vector<std::string> folders;
  driver.WhenModal([&](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    d.FileDialogOpenFolder(dlg, "sub");
    folders.push_back(d.FileDialogFolder(dlg));
    EXPECT_EQ(d.FileDialogFiles(dlg), (Names{"inner.sql"}));
    d.FileDialogOpenFolder(dlg, "deeper");
    folders.push_back(d.FileDialogFolder(dlg));
    // Two ".." steps lead from sub/deeper back to the root, the third folder recorded.
    d.FileDialogOpenFolder(dlg, "..");
    d.FileDialogOpenFolder(dlg, "..");
    folders.push_back(d.FileDialogFolder(dlg));
    d.FileDialogChoose(dlg, "Archive");  // a folder name opens the folder
    folders.push_back(d.FileDialogFolder(dlg));
    EXPECT_EQ(d.Text(GetDlgItem(dlg, edt1)), "");
    // The relative name is resolved from Archive, so Archive/../sub/inner.sql comes back as the
    // normalised absolute path.
    d.FileDialogChoose(dlg, "../sub/inner.sql");
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn_));
  EXPECT_EQ(folders, (Names{R("sub"), R("sub/deeper"), root_.string(), R("Archive")}));
  EXPECT_EQ(std::string(file_), R("sub/inner.sql"));
}

// The test relies on the callbacks and message-box answers being used in the order they are
// queued: each refused name shows one box, the dialog stays, and the next callback runs.
TEST_F(FileDialogTest, MissingFilesAndPathsAreRefusedWithAMessageAndTheDialogStays) {
  driver.WhenModal([](HeadlessDriver& d) { d.FileDialogChoose(d.TopModalDialog(), "missing.sql"); });
  driver.AnswerMessageBox(IDOK);
  driver.WhenModal([](HeadlessDriver& d) { d.FileDialogChoose(d.TopModalDialog(), "nowhere/x.sql"); });
  driver.AnswerMessageBox(IDOK);
  driver.WhenModal([](HeadlessDriver& d) { d.PressKey(VK_ESCAPE); });
  EXPECT_FALSE(GetOpenFileNameA(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);  // a cancel is no error
  // Each box's text is the typed name, the reason and a hint, one per line.
  ASSERT_EQ(driver.Answered().size(), 2u);
  EXPECT_EQ(driver.Answered()[0].text, "missing.sql\nFile not found.\nCheck the file name and try again.");
  EXPECT_EQ(driver.Answered()[1].text, "nowhere/x.sql\nPath does not exist.\nCheck the path and try again.");
  EXPECT_EQ(driver.Answered()[0].caption, "Open");
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAddsTheDefaultExtensionAndStartsFromTheInitialFile) {
  // The initial file is a full path, and with no initial folder the dialog starts in that file's
  // folder and shows only its name.
  std::snprintf(file_, sizeof file_, "%s", R("b.txt").c_str());
  ofn_.lpstrInitialDir = nullptr;
  ofn_.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
  std::string initial;
  driver.WhenModal([&](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    initial = d.Text(GetDlgItem(dlg, edt1)) + " in " + d.FileDialogFolder(dlg);
    d.Click(GetDlgItem(dlg, IDOK));
  });
  // After IDNO the dialog is still open, so the second callback presses OK again and IDYES then
  // accepts the same name.
  driver.AnswerMessageBox(IDNO);  // keep the old file: the dialog stays
  driver.WhenModal([](HeadlessDriver& d) { d.Click(GetDlgItem(d.TopModalDialog(), IDOK)); });
  driver.AnswerMessageBox(IDYES);
  ASSERT_TRUE(GetSaveFileNameA(&ofn_));
  EXPECT_EQ(initial, "b.txt in " + root_.string());
  EXPECT_EQ(std::string(file_), R("b.txt"));
  ASSERT_EQ(driver.Answered().size(), 2u);
  EXPECT_EQ(driver.Answered()[0].text, "b.txt already exists.\nDo you want to replace it?");
  EXPECT_EQ(driver.Answered()[0].caption, "Save As");

  // "report" has no extension, so "csv" is appended; OFN_EXTENSIONDIFFERENT stays clear because
  // the result has the default extension.
  ofn_.lpstrDefExt = "csv";
  driver.WhenModal([](HeadlessDriver& d) { d.FileDialogChoose(d.TopModalDialog(), "report"); });
  ASSERT_TRUE(GetSaveFileNameA(&ofn_));
  EXPECT_EQ(std::string(file_), R("report.csv"));
  EXPECT_EQ(ofn_.Flags & OFN_EXTENSIONDIFFERENT, 0u);
}

TEST_F(FileDialogTest, ReportsATooSmallBufferAndABadStructureSize) {
  // Eight bytes cannot hold the absolute path, so the call fails instead of truncating it.
  char small[8] = "";
  ofn_.lpstrFile = small;
  ofn_.nMaxFile = sizeof small;
  driver.WhenModal([](HeadlessDriver& d) { d.FileDialogChoose(d.TopModalDialog(), "a.sql"); });
  EXPECT_FALSE(GetOpenFileNameA(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  WORD need;
  // On FNERR_BUFFERTOOSMALL the first two bytes hold the size needed: the path length plus one for
  // the NUL. memcpy avoids reading a WORD from a char array that may be misaligned.
  std::memcpy(&need, small, sizeof need);
  EXPECT_EQ(need, R("a.sql").size() + 1);

  // A size matching neither structure is refused before any window is created, as the snapshot's
  // empty window list shows.
  ofn_.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameA(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  EXPECT_EQ(driver.Snapshot().windows.size(), 0u);  // no dialog was shown
}

// ---- Colour chooser ---------------------------------------------------------------------------

class ColorDialogTest : public wintest::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // All sixteen custom slots start white, so the test can see which slot a colour lands in.
    for (auto& c : custom_) c = RGB(255, 255, 255);
    cc_.lStructSize = sizeof cc_;
    // A null custom-colour array makes the call fail with CDERR_INITIALIZATION, as the second
    // colour test checks.
    cc_.lpCustColors = custom_;
  }
  COLORREF custom_[16];
  CHOOSECOLORA cc_;
};

TEST_F(ColorDialogTest, StartsOnTheInitialColourAndReturnsTheSwatchClicked) {
  cc_.rgbResult = RGB(255, 0, 0);
  // CC_RGBINIT starts the dialog on rgbResult, CC_PREVENTFULLOPEN disables the Define button and
  // CC_SHOWHELP adds the help button.
  cc_.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN | CC_SHOWHELP;
  driver.WhenModal([](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    HWND red = GetDlgItem(dlg, kColorBasicFirst + 9);
    EXPECT_EQ(d.Control(red).colors.brush, RGB(255, 0, 0));  // displays paint the swatch colour
    EXPECT_TRUE(d.Control(red).style & SS_SUNKEN);           // and mark the current one
    EXPECT_EQ(d.Text(GetDlgItem(dlg, kColorText)), "Red 255, Green 0, Blue 0");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, kColorDefineButton)));
    EXPECT_TRUE(GetDlgItem(dlg, pshHelp));
    d.PickColor(dlg, RGB(0, 128, 0));
    // Picking another colour moves the sunken mark away from the red swatch and paints the sample
    // in the new colour.
    EXPECT_FALSE(d.Control(red).style & SS_SUNKEN);
    EXPECT_EQ(d.Control(GetDlgItem(dlg, kColorSample)).colors.brush, RGB(0, 128, 0));
    d.Click(GetDlgItem(dlg, IDOK));
  });
  ASSERT_TRUE(ChooseColorA(&cc_));
  EXPECT_EQ(cc_.rgbResult, RGB(0, 128, 0));
}

TEST_F(ColorDialogTest, DefinesACustomColourAndKeepsEverythingOnCancel) {
  driver.WhenModal([](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    // The RGB edits stay hidden until Define opens the full dialog.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, kColorRedEdit)));
    d.Click(GetDlgItem(dlg, kColorDefineButton));
    d.PickColor(dlg, RGB(10, 20, 30));  // no swatch holds it: typed into the edits
    // Add writes the colour into the first custom slot, both on screen and in custom_[0];
    // custom_[1] stays white.
    d.Click(GetDlgItem(dlg, kColorAddButton));
    EXPECT_EQ(d.Control(GetDlgItem(dlg, kColorCustomFirst)).colors.brush, RGB(10, 20, 30));
    d.Click(GetDlgItem(dlg, IDOK));
  });
  ASSERT_TRUE(ChooseColorA(&cc_));
  EXPECT_EQ(cc_.rgbResult, RGB(10, 20, 30));
  EXPECT_EQ(custom_[0], RGB(10, 20, 30));
  EXPECT_EQ(custom_[1], RGB(255, 255, 255));

  // A known value shows that a cancel leaves rgbResult as it was, even after a custom slot was
  // clicked.
  cc_.rgbResult = RGB(1, 2, 3);
  driver.WhenModal([](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    d.Click(GetDlgItem(dlg, kColorCustomFirst + 1));
    d.PressKey(VK_ESCAPE);
  });
  EXPECT_FALSE(ChooseColorA(&cc_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cc_.rgbResult, RGB(1, 2, 3));
  cc_.lpCustColors = nullptr;
  EXPECT_FALSE(ChooseColorA(&cc_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
}

// ---- Print dialogs ----------------------------------------------------------------------------

class PrintDialogTest : public wintest::WinTest {
 protected:
  void TearDown() override {
    // An empty source is set so the queues a test supplied do not carry into the next test.
    SetPrintQueueSource({});
    WinTest::TearDown();
  }
  static std::string Device(HGLOBAL names) {
    auto* p = static_cast<const char*>(GlobalLock(names));
    DEVNAMES dn;
    // The DEVNAMES header is copied out of the locked block; wDeviceOffset counts characters from
    // the block's start to the device name, which is copied into s before the unlock.
    std::memcpy(&dn, p, sizeof dn);
    std::string s = p + dn.wDeviceOffset;
    GlobalUnlock(names);
    return s;
  }
};

TEST_F(PrintDialogTest, SetUpListsTheQueuesAndRemembersTheChoiceInTheBlocks) {
  SetPrintQueueSource([] { return std::vector<std::string>{"office", "lab"}; });
  PRINTDLGA pd;
  pd.lStructSize = 66;  // the classic size the application writes
  // PD_PRINTSETUP shows the set-up form ("Print Setup") instead of the print form.
  pd.Flags = PD_PRINTSETUP | PD_SHOWHELP;
  Names queues;
  driver.WhenModal([&](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    EXPECT_EQ(GetWindowTextString(dlg), "Print Setup");
    queues = d.Control(GetDlgItem(dlg, cmb4)).items;
    d.SelectPrinter(dlg, "lab");
    // The orientation button checked here comes back as DMORIENT_LANDSCAPE in the DEVMODE.
    d.Click(GetDlgItem(dlg, rad2));
    d.Click(GetDlgItem(dlg, IDOK));
  });
  // On success the dialog allocates hDevNames and hDevMode; the test owns them and frees them at
  // the end.
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_EQ(queues, (Names{"office", "lab"}));
  EXPECT_EQ(Device(pd.hDevNames), "lab");
  auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
  EXPECT_STREQ(dm->dmDeviceName, "lab");
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  GlobalUnlock(pd.hDevMode);

  // The next call starts from the blocks; a cancel leaves them alone.
  std::string shown;
  driver.WhenModal([&](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    shown = d.Control(GetDlgItem(dlg, cmb4)).text;
    EXPECT_EQ(IsDlgButtonChecked(dlg, rad2), BST_CHECKED);
    d.Click(GetDlgItem(dlg, IDCANCEL));
  });
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(shown, "lab");
  EXPECT_EQ(Device(pd.hDevNames), "lab");
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
}

TEST_F(PrintDialogTest, WithoutQueuesOffersAPdfFileAndChecksThePageRange) {
  SetPrintQueueSource([] { return std::vector<std::string>{}; });
  PRINTDLGA pd;
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_RETURNDEFAULT;
  // With no queues the default destination is the PDF file.
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_EQ(Device(pd.hDevNames), kPdfFileDestination);
  pd.Flags = PD_RETURNDEFAULT;  // the blocks must be empty for a default
  // The blocks returned by the first call are still set, so a second default request fails with
  // PDERR_RETDEFFAILURE.
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), PDERR_RETDEFFAILURE);

  // PD_NOSELECTION disables the selection button; rad3 picks a page range, checked against
  // nMinPage 1 and nMaxPage 3.
  pd.Flags = PD_NOSELECTION;
  pd.nMinPage = 1, pd.nMaxPage = 3, pd.nCopies = 2;
  driver.WhenModal([](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, rad2)));
    d.Click(GetDlgItem(dlg, rad3));
    d.SetText(GetDlgItem(dlg, edt1), "2");
    // A to-page of 5 is past nMaxPage 3: OK shows the range message and the dialog stays for the
    // second callback to enter 3.
    d.SetText(GetDlgItem(dlg, edt2), "5");
    d.Click(GetDlgItem(dlg, IDOK));
  });
  driver.AnswerMessageBox(IDOK);
  driver.WhenModal([](HeadlessDriver& d) {
    HWND dlg = d.TopModalDialog();
    d.SetText(GetDlgItem(dlg, edt2), "3");
    d.Click(GetDlgItem(dlg, IDOK));
  });
  ASSERT_TRUE(PrintDlgA(&pd));
  ASSERT_EQ(driver.Answered().size(), 1u);
  EXPECT_EQ(driver.Answered()[0].text, "This value is not within the page range.\nEnter a number between 1 and 3.");
  EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
  EXPECT_EQ(pd.nFromPage, 2);
  EXPECT_EQ(pd.nToPage, 3);
  EXPECT_EQ(pd.nCopies, 2);
  // PD_RETURNDC was not requested, and hDC comes back as 0.
  EXPECT_EQ(pd.hDC, 0u);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
}

// The real queue lister runs `lpstat` from PATH: a stand-in script shows that the queues are read,
// the system default comes first, and a missing print system leaves the PDF file destination.
TEST_F(PrintDialogTest, ReadsTheQueuesFromLpstatOrFallsBackToAPdfFile) {
  varo::test::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  // PATH points only at the empty folder, so no lpstat is found and the lister falls back to the
  // PDF file destination.
  setenv("PATH", dir.path().c_str(), 1);
  Names none = ListPrintDestinations();
  std::string script = dir.File("lpstat");
  std::ofstream(script)
      << "#!/bin/sh\n"
         "if [ \"$1\" = -e ]; then printf 'office\\nlab\\n'; else echo 'system default destination: lab'; fi\n";
  // owner_all includes execute, which the script needs to be run from PATH.
  fs::permissions(script, fs::perms::owner_all);
  Names queues = ListPrintDestinations();
  // PATH is restored before the checks run.
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(none, (Names{kPdfFileDestination}));
  EXPECT_EQ(queues, (Names{"lab", "office"}));
}

}  // namespace
