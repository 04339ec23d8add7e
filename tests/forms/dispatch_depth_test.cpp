// Dialog objects that their window deletes: a handler that destroys its own window (while the
// window is being created, and from a command) deletes the object once, after the handler.
#include <gtest/gtest.h>

#include "config/settings.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/dialogs/window_manager.h"
#include "forms/templates/dlg_template.h"
#include "win/headless.h"
#include "win/win.h"

namespace varo {
namespace {

// Counts SelfDestroying destructions; each test sets it back to 0 before it creates its dialog.
int g_deleted = 0;

// Destroys its own window from OnInitDialog when atInit_ is set, and otherwise from OnOK.
class SelfDestroying : public TBaseDlg {
 public:
  explicit SelfDestroying(bool atInit) : atInit_(atInit) {}
  ~SelfDestroying() override { ++g_deleted; }
  win::INT_PTR OnInitDialog(win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) override {
    if (atInit_) win::DestroyWindow(hwnd);
    return 1;
  }
  win::INT_PTR OnOK(win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) override {
    win::DestroyWindow(hwnd);
    touched_ = 1;  // the object is still alive inside its own handler
    return 1;
  }

 private:
  bool atInit_;
  int touched_ = 0;
};

// A single OK button with id 1, which the second test finds with GetDlgItem and clicks.
DlgTemplate SmallTemplate() {
  DlgTemplatePtr t;
  std::uint16_t size = 0;
  EXPECT_TRUE(CreateDlgTemplate(&t, &size, 0x90C80000u, 10, 10, 100, 60, "", "", "Self", 8, "MS Sans Serif"));
  EXPECT_TRUE(AddDlgTemplateItem(t.get(), &size, ControlClass(0x80u), "OK", 1, 5, 40, 40, 14, 0x00010001u));
  return *t;
}

TEST(DispatchDepth, WindowDestroyedWhileCreatedDeletesItsObjectOnce) {
  win::HeadlessDriver driver;
  WindowManager().Reset();
  g_deleted = 0;
  const DlgTemplate t = SmallTemplate();
  // Destroying the window inside OnInitDialog makes creation return 0, yet the object is still
  // deleted exactly once and is not left registered with WindowManager.
  const win::HWND h = CreateDlgFromTemplate(NewDialogObject<SelfDestroying>(true), &t, 0, 0);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(WindowManager().Count(), 0);
}

TEST(DispatchDepth, HandlerThatDestroysItsWindowDeletesAfterReturning) {
  win::HeadlessDriver driver;
  WindowManager().Reset();
  g_deleted = 0;
  const DlgTemplate t = SmallTemplate();
  const win::HWND h = CreateDlgFromTemplate(NewDialogObject<SelfDestroying>(false), &t, 0, 0);
  ASSERT_NE(h, 0u);
  // Lets the creation messages finish before the click, so OnOK runs on a fully created dialog.
  driver.RunUntilIdle();
  driver.Click(win::GetDlgItem(h, 1));
  // The window is gone and the object is deleted once, after OnOK returned and wrote touched_.
  EXPECT_FALSE(win::IsWindow(h));
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(WindowManager().Count(), 0);
}

TEST(DispatchDepth, ObjectOfADialogThatCouldNotOpenIsDeleted) {
  win::HeadlessDriver driver;
  WindowManager().Reset();
  g_deleted = 0;
  // A null template makes creation fail, and the object handed over is deleted anyway rather than
  // leaked.
  EXPECT_EQ(CreateDlgFromTemplate(NewDialogObject<SelfDestroying>(false), nullptr, 0, 0), 0u);
  EXPECT_EQ(g_deleted, 1);
}

}  // namespace
}  // namespace varo
