// The property-sheet wizard: pages from named and in-memory templates, the PSN_ notifications and
// their answers through DWLP_MSGRESULT, the wizard buttons, and the tabbed sheet's apply.
#include "win_fixture.h"

using namespace win;

namespace {

// Control ids in PageTemplate: the name edit and the status line for refusal messages.
constexpr int kEdit = 300, kStatus = 140;

// One notification as seen by a page: the page's index and the PSN_ code; the defaulted == lets
// whole sequences be compared.
struct PageEvent {
  int page;
  UINT code;
  bool operator==(const PageEvent&) const = default;
};

// What the pages do; reset by each test.
struct Script {
  // Every WM_NOTIFY code any page receives, in arrival order, including codes PageProc does not
  // answer.
  std::vector<PageEvent> events;
  std::vector<int> inits;     // pages in the order their WM_INITDIALOG ran
  bool skipPage1 = false;     // page 1 answers PSN_SETACTIVE with -1
  int refuseCancels = 0;      // PSN_QUERYCANCEL refusals left
  LRESULT jumpFromPage0 = 0;  // page 0's PSN_WIZNEXT answer when its edit holds "jump"
  // Reset to -1 after the one refusal, so the next apply succeeds.
  int applyInvalidPage = -1;  // tabbed: the page that refuses PSN_APPLY once
} g;

// A dialog procedure answers a notification by storing the value in DWLP_MSGRESULT and returning
// TRUE so the sheet reads it.
INT_PTR Reply(HWND page, LRESULT value) {
  SetWindowLongPtrA(page, DWLP_MSGRESULT, value);
  return TRUE;
}

INT_PTR PageProc(HWND h, UINT msg, WPARAM, LPARAM lParam) {
  // The WM_INITDIALOG lParam is the page's PROPSHEETPAGEA; its lParam (the index 0 to 2 set in
  // SetUp) is kept in DWLP_USER to identify the page in later notifications.
  if (msg == WM_INITDIALOG) {
    auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lParam);
    SetWindowLongPtrA(h, DWLP_USER, psp->lParam);
    g.inits.push_back(static_cast<int>(psp->lParam));
    return TRUE;
  }
  if (msg != WM_NOTIFY) return FALSE;
  int page = static_cast<int>(GetWindowLongPtrA(h, DWLP_USER));
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  HWND sheet = hdr->hwndFrom;
  g.events.push_back({page, hdr->code});
  switch (hdr->code) {
    case PSN_SETACTIVE:
      // -1 makes the sheet pass over page 1, going forward or back.
      if (page == 1 && g.skipPage1) return Reply(h, -1);
      // Page 0 offers only Next, page 1 Back and Next, page 2 Back and Finish, so Finish replaces
      // Next on the last page.
      PropSheet_SetWizButtons(sheet, page == 0   ? PSWIZB_NEXT
                                     : page == 1 ? (PSWIZB_BACK | PSWIZB_NEXT)
                                                 : (PSWIZB_BACK | PSWIZB_FINISH));
      return Reply(h, 0);
    case PSN_WIZNEXT:
      if (page == 0) {
        std::string text = GetWindowTextString(GetDlgItem(h, kEdit));
        if (text.empty()) {
          SetDlgItemTextA(h, kStatus, "A name must be entered to continue!");
          // -1 keeps the wizard on page 0.
          return Reply(h, -1);
        }
        // A non-zero answer names the page to go to by its resource id.
        if (text == "jump") return Reply(h, g.jumpFromPage0);
      }
      return Reply(h, 0);
    case PSN_QUERYCANCEL:
      if (g.refuseCancels > 0) {
        --g.refuseCancels;
        // TRUE refuses the cancel and keeps the sheet open.
        return Reply(h, TRUE);
      }
      return Reply(h, FALSE);
    case PSN_APPLY:
      if (page == g.applyInvalidPage) {
        g.applyInvalidPage = -1;
        // PSNRET_INVALID makes a tabbed sheet show this page again instead of closing.
        return Reply(h, PSNRET_INVALID);
      }
      return Reply(h, PSNRET_NOERROR);
  }
  return FALSE;
}

std::vector<std::uint8_t> PageTemplate(const std::string& title) {
  // A popup-style template, as resource editors write them: the sheet makes it a child.
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 200, 100, title);
  // A static with id -1 carrying the &Name: mnemonic, then the edit kEdit, then the empty status
  // line kStatus.
  t.AddItem(0x82, "&Name:", -1, 8, 8, 40, 9, SS_LEFT);
  t.AddItem(0x81, "", kEdit, 50, 6, 100, 12, WS_TABSTOP | WS_GROUP | WS_BORDER);
  t.AddItem(0x82, "", kStatus, 8, 80, 180, 9, SS_LEFT);
  return t.Bytes();
}

class WizardTest : public wintest::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // Clears the shared script so settings from one test never reach another.
    g = Script{};
    for (int i = 0; i < 2; ++i) {
      auto bytes = PageTemplate("Step " + std::to_string(i + 1));
      // Pages 0 and 1 come from registered resources 201 and 202, which is why jumpFromPage0 uses
      // 202 to name page 1.
      RegisterDialogResource(MAKEINTRESOURCEA(static_cast<WORD>(201 + i)), bytes.data(), bytes.size());
    }
    // Page 2 uses an in-memory template; the bytes live in a member because the sheet reads them
    // whenever the page is first made.
    third_ = PageTemplate("Summary");
    for (int i = 0; i < 3; ++i) {
      PROPSHEETPAGEA& p = pages_[i];
      p.dwSize = sizeof p;
      p.dwFlags = PSP_USETITLE;
      p.pszTitle = "Import File";
      p.pfnDlgProc = PageProc;
      p.lParam = i;
      if (i < 2) {
        p.pszTemplate = MAKEINTRESOURCEA(static_cast<WORD>(201 + i));
      } else {
        p.dwFlags |= PSP_DLGINDIRECT;
        p.pResource = third_.data();
      }
    }
    header_.dwSize = sizeof header_;
    // PSH_PROPSHEETPAGE means ppsp points at an array of nPages page structures.
    header_.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD;
    header_.pszCaption = "Import File";
    header_.nPages = 3;
    header_.ppsp = pages_;
  }
  HWND Page(HeadlessDriver& d, HWND sheet) { return d.WizardPage(sheet); }
  std::vector<std::uint8_t> third_;
  PROPSHEETPAGEA pages_[3];
  PROPSHEETHEADERA header_;
};

TEST_F(WizardTest, NextBackAndFinishWalkThePagesAndARefusedNextKeepsThePage) {
  std::vector<int> shown;
  driver.WhenModal([&](HeadlessDriver& d) {
    HWND sheet = d.TopModalDialog();
    EXPECT_EQ(GetWindowTextString(sheet), "Import File");
    HWND page0 = Page(d, sheet);
    EXPECT_EQ(GetFocus(), GetDlgItem(page0, kEdit));  // the page's first control, before the buttons
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_WIZBACK)));
    d.PressWizardButton(sheet, ID_WIZNEXT);  // refused: the edit is empty
    EXPECT_EQ(Page(d, sheet), page0);
    EXPECT_EQ(d.Text(GetDlgItem(page0, kStatus)), "A name must be entered to continue!");
    d.Type(GetDlgItem(page0, kEdit), "Stock");
    d.PressKey(VK_RETURN);  // Enter presses Next, the default button
    HWND page1 = Page(d, sheet);
    EXPECT_NE(page1, page0);
    EXPECT_FALSE(IsWindowVisible(page0));
    EXPECT_TRUE(IsWindowVisible(page1));
    d.PressWizardButton(sheet, ID_WIZBACK);
    EXPECT_EQ(Page(d, sheet), page0);
    EXPECT_EQ(d.Text(GetDlgItem(page0, kEdit)), "Stock");  // pages keep their state
    d.PressWizardButton(sheet, ID_WIZNEXT);
    d.PressWizardButton(sheet, ID_WIZNEXT);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, ID_WIZNEXT)));  // Finish takes Next's place
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, ID_WIZFINISH)));
    d.PressWizardButton(sheet, ID_WIZFINISH);
  });
  // 1 is returned after Finish.
  EXPECT_EQ(PropertySheetA(&header_), 1);
  EXPECT_EQ(g.inits, (std::vector<int>{0, 1, 2}));  // each page made once, when first reached
  // The first Next is refused, so it brings no PSN_KILLACTIVE; each accepted Next or Back is
  // followed by PSN_KILLACTIVE on the old page and PSN_SETACTIVE on the new one.
  const std::vector<PageEvent> expected = {
      {0, PSN_SETACTIVE}, {0, PSN_WIZNEXT},    {0, PSN_WIZNEXT},    {0, PSN_KILLACTIVE}, {1, PSN_SETACTIVE},
      {1, PSN_WIZBACK},   {1, PSN_KILLACTIVE}, {0, PSN_SETACTIVE},  {0, PSN_WIZNEXT},    {0, PSN_KILLACTIVE},
      {1, PSN_SETACTIVE}, {1, PSN_WIZNEXT},    {1, PSN_KILLACTIVE}, {2, PSN_SETACTIVE},  {2, PSN_WIZFINISH}};
  EXPECT_EQ(g.events, expected);
}

TEST_F(WizardTest, CancelAsksThePageAndResetsEveryPageMade) {
  // The first cancel is refused and the second, from Esc, is accepted.
  g.refuseCancels = 1;
  driver.WhenModal([](HeadlessDriver& d) {
    HWND sheet = d.TopModalDialog();
    d.Type(GetDlgItem(d.WizardPage(sheet), kEdit), "x");
    d.PressWizardButton(sheet, ID_WIZNEXT);
    d.PressWizardButton(sheet, IDCANCEL);  // refused by the page
    EXPECT_TRUE(IsWindowVisible(sheet));
    d.PressKey(VK_ESCAPE);  // Esc is Cancel too
  });
  EXPECT_EQ(PropertySheetA(&header_), 0);
  std::vector<PageEvent> tail(g.events.end() - 4, g.events.end());
  // Both query the current page 1; PSN_RESET then reaches only pages 0 and 1, since page 2 was
  // never made.
  EXPECT_EQ(tail, (std::vector<PageEvent>{{1, PSN_QUERYCANCEL}, {1, PSN_QUERYCANCEL}, {0, PSN_RESET}, {1, PSN_RESET}}));
}

TEST_F(WizardTest, PagesCanSkipThemselvesJumpByIdAndBeChosenByTheProgram) {
  g.skipPage1 = true;
  g.jumpFromPage0 = 202;  // the resource id of page 1
  driver.WhenModal([](HeadlessDriver& d) {
    HWND sheet = d.TopModalDialog();
    HWND page0 = d.WizardPage(sheet);
    d.Type(GetDlgItem(page0, kEdit), "x");
    d.PressWizardButton(sheet, ID_WIZNEXT);  // page 1 declines: page 2
    // PSM_HWNDTOINDEX turns the visible page's window into its index.
    EXPECT_EQ(SendMessageA(sheet, PSM_HWNDTOINDEX, d.WizardPage(sheet), 0), 2);
    d.PressWizardButton(sheet, ID_WIZBACK);  // and again on the way back
    EXPECT_EQ(d.WizardPage(sheet), page0);
    g.skipPage1 = false;
    d.SetText(GetDlgItem(page0, kEdit), "jump");
    d.PressWizardButton(sheet, ID_WIZNEXT);  // page 0 names page 1 by its id
    EXPECT_EQ(SendMessageA(sheet, PSM_HWNDTOINDEX, d.WizardPage(sheet), 0), 1);
    EXPECT_TRUE(PropSheet_SetCurSel(sheet, 2));
    EXPECT_EQ(SendMessageA(sheet, PSM_HWNDTOINDEX, d.WizardPage(sheet), 0), 2);
    // The press is posted, so RunUntilIdle is needed before the sheet finishes.
    PropSheet_PressButton(sheet, PSBTN_FINISH);  // posted, like the classic macro
    d.RunUntilIdle();
  });
  EXPECT_EQ(PropertySheetA(&header_), 1);
}

TEST_F(WizardTest, ABadPageTemplateFailsTheSheet) {
  pages_[1].pszTemplate = "NOSUCHPAGE";
  // A template name that was never registered makes PropertySheetA return -1 and leave no window
  // behind.
  EXPECT_EQ(PropertySheetA(&header_), -1);
  EXPECT_TRUE(driver.Snapshot().windows.empty());
}

TEST_F(WizardTest, ATabbedSheetAppliesEveryPageMadeAndShowsTheOneThatRefuses) {
  // Dropping PSH_WIZARD gives the tabbed sheet with OK, Cancel and Apply.
  header_.dwFlags = PSH_PROPSHEETPAGE;
  g.applyInvalidPage = 0;
  driver.WhenModal([](HeadlessDriver& d) {
    HWND sheet = d.TopModalDialog();
    HWND tab = GetDlgItem(sheet, ID_PSTABCONTROL);
    // With PSP_USETITLE every tab shows its page's pszTitle.
    EXPECT_EQ(d.Control(tab).items, (std::vector<std::string>{"Import File", "Import File", "Import File"}));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));
    // Selecting tab 1 makes page 1, so two pages exist when OK is clicked.
    d.Select(tab, 1);
    EXPECT_EQ(SendMessageA(sheet, PSM_HWNDTOINDEX, d.WizardPage(sheet), 0), 1);
    d.Click(GetDlgItem(sheet, IDOK));  // page 0 refuses: it is shown again, the sheet stays
    EXPECT_EQ(SendMessageA(sheet, PSM_HWNDTOINDEX, d.WizardPage(sheet), 0), 0);
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
    d.Click(GetDlgItem(sheet, IDOK));
  });
  EXPECT_EQ(PropertySheetA(&header_), 1);
  int applies = 0;
  for (const PageEvent& e : g.events) applies += e.code == PSN_APPLY;
  // The first OK applies page 0, which refuses and stops; the second applies 0 and 1; page 2 was
  // never made, so 3 in all.
  EXPECT_EQ(applies, 3);  // pages 0 and 1 are made; 0 refused once
}

}  // namespace
