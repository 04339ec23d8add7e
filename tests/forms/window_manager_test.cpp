// The window manager's limit, lazily created pages of a tabbed form, the PIN pad, and focus
// restored to a minimised opener.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/model_options.h"
#include "config/settings.h"
#include "forms/templates/attribute_layout.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/templates/form_catalogue.h"
#include "forms/dialogs/form_classes.h"
#include "forms/form_preview.h"
#include "forms/dialogs/pin_dialog.h"
#include "forms/dialogs/window_manager.h"
#include "support/global_model.h"
#include "support/ui_capture.h"
#include "win/headless.h"
#include "win/win.h"

namespace varo {
namespace {

// The model gives Paged one attribute with no page and two on pages 1 and 2, which the tabbed-form
// test counts as three pages; Vault is pinProtected, so opening its form goes through the PIN pad.
const char* kModel = R"(
name: wm
title: WM
entities:
  - name: Paged
    title: Paged
    attributes:
      - {name: K, label: K, sqlType: INTEGER, displayLength: 4, key: true}
      - {name: S, label: Street, sqlType: VARCHAR(80), displayLength: 20, page: 1}
      - {name: T, label: Town, sqlType: VARCHAR(20), displayLength: 10, page: 2}
  - name: Vault
    title: Vault
    pinProtected: true
    attributes:
      - {name: K, label: K, sqlType: INTEGER, displayLength: 4, key: true}
)";

class Forms : public ::testing::Test {
 protected:
  // Each test starts from reset settings and an empty window manager; TearDown undoes the same
  // steps in reverse.
  void SetUp() override {
    ResetSettings();
    WindowManager().Reset();
    // Both ApplyModelOptions and BuildFormCatalogue read the global model, so it must be loaded
    // first.
    test::LoadGlobalModel(dir, kModel);
    ApplyModelOptions(GlobalModel(), GlobalSettings());
    ASSERT_TRUE(RegisterFormClasses());
    BuildFormCatalogue(GlobalModel());
  }
  // Windows die before the dialog objects a test keeps on its stack.
  void CloseAllWindows() {
    while (win::HWND top = win::FindWindowA(nullptr, nullptr)) win::DestroyWindow(top);
    // Running until idle lets any messages the destructions posted be handled before the caller
    // goes on.
    driver.RunUntilIdle();
  }
  void TearDown() override {
    // gtest streams the message only when the expectation fails, so front() is reached only when
    // Errors() is not empty.
    EXPECT_TRUE(driver.Errors().empty()) << driver.Errors().front();
    CloseAllWindows();
    WindowManager().Reset();
    ClearFormCatalogue();
    ResetSettings();
  }
  // Only entity names defined in kModel may be passed, since the FindEntity result is dereferenced
  // unchecked.
  const Entity& E(const char* name) { return *FindEntity(GlobalModel(), name); }

  test::TempDir dir;
  test::UiCapture ui;
  win::HeadlessDriver driver;
};

// Fills the manager to kCapacity, checks that the next creation is refused with an exclamation
// box, then checks that freeing one slot lets a creation succeed again. Count is compared with the
// literal 100, so this assumes kCapacity is 100.
TEST_F(Forms, TheHundredAndFirstDialogIsRefused) {
  win::DialogTemplateWriter t(win::WS_POPUP | win::WS_CAPTION, 0, 0, 50, 20, "Small");
  std::vector<std::unique_ptr<TBaseDlg>> objects;
  for (int i = 0; i < TWindowManager::kCapacity; ++i) {
    objects.push_back(std::make_unique<TBaseDlg>());
    DlgTemplate block{t.Bytes()};
    // The fourth argument is the tag, so slot i is tagged i; TagOf reads it back for index 57. The
    // << i names the index that failed.
    ASSERT_NE(CreateDlgFromTemplate(objects.back().get(), &block, 0, i), 0u) << i;
  }
  EXPECT_EQ(WindowManager().Count(), 100);
  EXPECT_TRUE(ui.boxes.empty());
  TBaseDlg extra;
  DlgTemplate block{t.Bytes()};
  // A zero handle is the refusal; no window is made for extra.
  EXPECT_EQ(CreateDlgFromTemplate(&extra, &block, 0, 0), 0u);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "No more dialog boxes could be opened");
  EXPECT_EQ(ui.boxes[0].caption, "Application Window Manager");
  EXPECT_EQ(ui.boxes[0].flags, mb::kIconExclamation);
  // Every slot knows its object and tag; closing one frees a slot for the next dialog.
  win::HWND w57 = WindowManager().FindWindow(objects[57].get(), 57);
  ASSERT_NE(w57, 0u);
  EXPECT_EQ(WindowManager().ObjectOf(w57), objects[57].get());
  EXPECT_EQ(WindowManager().TagOf(w57), 57);
  win::DestroyWindow(w57);
  EXPECT_EQ(WindowManager().Count(), 99);
  // Destroying the window tagged 57 dropped the count to 99, so this creation fills the freed slot
  // and the count returns to 100.
  EXPECT_NE(CreateDlgFromTemplate(&extra, &block, 0, 7), 0u);
  int visited = 0;
  // FirstWindow/NextWindow end on a zero handle; 100 visits means every occupied slot is walked
  // once.
  for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h)) ++visited;
  EXPECT_EQ(visited, 100);
  CloseAllWindows();
  EXPECT_EQ(WindowManager().Count(), 0);
}

TEST_F(Forms, FailedCreationGivesItsSlotBack) {
  TBaseDlg object;
  // Count stays 0, so the failed creation leaves no slot held.
  EXPECT_EQ(CreateDlgFromResource(&object, "NoSuchDialog", 0, 0), 0u);
  EXPECT_EQ(WindowManager().Count(), 0);
}

TEST_F(Forms, PagesAreCreatedWhenFirstShown) {
  // The form is created on the heap and is never deleted here; SetDeleteWithWindow(true) ties its
  // lifetime to its window.
  auto* form = new TPreviewForm(E("Paged"));
  form->SetDeleteWithWindow(true);
  const win::HWND h = static_cast<win::HWND>(OpenEntityForm(form, E("Paged"), 0, 0, false));
  ASSERT_NE(h, 0u);
  driver.RunUntilIdle();
  TPageSet* pages = form->Pages();
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->PageCount(), 3);
  // The form and its main page hold slots; the pages never shown hold none.
  EXPECT_EQ(WindowManager().Count(), 2);
  EXPECT_NE(pages->PageWindow(0), 0u);
  EXPECT_EQ(pages->PageWindow(1), 0u);
  EXPECT_EQ(pages->PageWindow(2), 0u);
  const win::HWND tab = win::GetDlgItem(h, formid::kTabControl);
  EXPECT_EQ(win::SendMessageA(tab, win::TCM_GETITEMCOUNT, 0, 0), 3);

  // Selecting tab 2 creates only page 2. Page 1 stays absent, and the count rises to 3 with the
  // form as owner and the page index as tag.
  driver.Select(tab, 2);
  const win::HWND page2 = pages->PageWindow(2);
  ASSERT_NE(page2, 0u);
  EXPECT_EQ(pages->PageWindow(1), 0u);
  EXPECT_EQ(WindowManager().Count(), 3);
  EXPECT_EQ(WindowManager().OwnerOf(page2), h);
  EXPECT_EQ(WindowManager().TagOf(page2), 2);
  EXPECT_TRUE(win::IsWindowVisible(page2));
  EXPECT_FALSE(win::IsWindowVisible(pages->PageWindow(0)));
  EXPECT_NE(win::GetDlgItem(page2, 3002), 0u);
  // The page sits in the tab control's display area.
  win::RECT pr, tr;
  win::GetWindowRect(page2, &pr);
  win::GetWindowRect(tab, &tr);
  // The page's top lies below the tab control's top, leaving the tab strip visible.
  EXPECT_GT(pr.top, tr.top);
  EXPECT_GE(pr.left, tr.left);

  // Control access creates the page it needs.
  EXPECT_TRUE(pages->SetText(1, 3001, "Main Street"));
  EXPECT_EQ(pages->GetText(1, 3001), "Main Street");
  EXPECT_EQ(WindowManager().Count(), 4);

  // Closing the form closes its pages and frees every slot.
  driver.Click(driver.FindControl(h, formid::kCancel));
  EXPECT_FALSE(win::IsWindow(h));
  EXPECT_EQ(WindowManager().Count(), 0);
}

// Clicks digits on the open PIN dialog and reports the edit's text and whether OK is enabled.
struct PinState {
  std::string text;
  bool okEnabled = false;
};
// The active window is taken to be the PIN dialog. Each digit c clicks kFirstDigit + (c - '0'), so
// "805" clicks the 8, 0 and 5 buttons; only '0'–'9' may be passed.
PinState Press(win::HeadlessDriver& d, const std::string& digits) {
  const win::HWND dlg = win::GetActiveWindow();
  for (char c : digits) d.Click(win::GetDlgItem(dlg, pinid::kFirstDigit + (c - '0')));
  return {win::GetWindowTextString(win::GetDlgItem(dlg, pinid::kEdit)),
          win::IsWindowEnabled(win::GetDlgItem(dlg, win::IDOK)) != 0};
}

// With reset settings 8052 enables OK. The fifth press "7" clears the code and starts it over as
// "7". "052" then gives the wrong 7052. The next "8" restarts again, and "052" completes 8052.
TEST_F(Forms, PinPadRestartsOnTheFifthDigit) {
  std::vector<PinState> seen;
  driver.WhenModal([&](win::HeadlessDriver& d) {
    seen.push_back(Press(d, "805"));
    seen.push_back(Press(d, "2"));
    seen.push_back(Press(d, "7"));  // fifth digit: the code starts again
    seen.push_back(Press(d, "052"));
    seen.push_back(Press(d, "8052"));  // "8" restarts, "052" completes the code
    d.Click(win::GetDlgItem(win::GetActiveWindow(), win::IDOK));
  });
  // RunPinDialog returns 1 after OK; a count of 0 shows that the modal dialog freed its slot.
  EXPECT_EQ(RunPinDialog(0), 1);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].text, "805");
  EXPECT_FALSE(seen[0].okEnabled);
  EXPECT_EQ(seen[1].text, "8052");
  EXPECT_TRUE(seen[1].okEnabled);
  EXPECT_EQ(seen[2].text, "7");
  EXPECT_FALSE(seen[2].okEnabled);
  EXPECT_EQ(seen[3].text, "7052");
  EXPECT_FALSE(seen[3].okEnabled);
  EXPECT_EQ(seen[4].text, "8052");
  EXPECT_TRUE(seen[4].okEnabled);
  EXPECT_EQ(WindowManager().Count(), 0);
}

TEST_F(Forms, PinCodeComesFromTheSettingsAndCancelOpensNothing) {
  // With pinCode set to 1234, 8052 no longer enables OK. Cancel makes OpenEntityForm return 0 and
  // leaves no Vault window.
  GlobalSettings().security.pinCode = "1234";
  bool oldCodeAccepted = true;
  driver.WhenModal([&](win::HeadlessDriver& d) {
    oldCodeAccepted = Press(d, "8052").okEnabled;
    d.Click(win::GetDlgItem(win::GetActiveWindow(), win::IDCANCEL));
  });
  // A stack object is enough here because cancel creates no window that could outlive it.
  TPreviewForm form(E("Vault"));
  EXPECT_EQ(OpenEntityForm(&form, E("Vault"), 0, 0, false), 0);
  EXPECT_FALSE(oldCodeAccepted);
  EXPECT_EQ(WindowManager().Count(), 0);
  EXPECT_EQ(win::FindWindowA(nullptr, "Vault"), 0u);

  auto* vault = new TPreviewForm(E("Vault"));
  vault->SetDeleteWithWindow(true);
  driver.WhenModal([&](win::HeadlessDriver& d) {
    EXPECT_TRUE(Press(d, "1234").okEnabled);
    d.Click(win::GetDlgItem(win::GetActiveWindow(), win::IDOK));
  });
  EXPECT_NE(OpenEntityForm(vault, E("Vault"), 0, 0, false), 0);
  EXPECT_NE(win::FindWindowA(nullptr, "Vault"), 0u);
}

TEST_F(Forms, ClosingADialogRestoresItsMinimisedOpener) {
  win::DialogTemplateWriter t(win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE, 0, 0, 80, 40, "Opener");
  // 0x81 is the predefined Edit class in dialog templates; id 100 is the edit the test focuses.
  t.AddItem(0x81, "", 100, 4, 4, 60, 12, win::WS_TABSTOP | win::WS_BORDER);
  DlgTemplate block{t.Bytes()};
  TBaseDlg opener, child;
  const win::HWND o = CreateDlgFromTemplate(&opener, &block, 0, 0);
  ASSERT_NE(o, 0u);
  const win::HWND edit = win::GetDlgItem(o, 100);
  // The focus is set before the child exists, so it is the focus that must come back once the
  // child closes.
  win::SetFocus(edit);
  const win::HWND c = CreateDlgFromTemplate(&child, &block, o, 1);
  ASSERT_NE(c, 0u);
  EXPECT_EQ(WindowManager().OwnerOf(c), o);
  win::ShowWindow(o, win::SW_MINIMIZE);
  ASSERT_TRUE(win::IsIconic(o));
  // Destroying the child while its owner is minimised must restore the owner (IsIconic false) and
  // return focus to the edit.
  win::DestroyWindow(c);
  EXPECT_FALSE(win::IsIconic(o));
  EXPECT_EQ(win::GetFocus(), edit);
  CloseAllWindows();
}

}  // namespace
}  // namespace varo
