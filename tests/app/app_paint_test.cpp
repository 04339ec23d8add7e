// The main window and the splash window draw the application's picture ("AppBitmap") and the
// main window's background; popup-button menus draw their headings bold on a band; buttons
// naming an image file show it. Headless: the snapshot records what was painted.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/main_window_paint.h"
#include "support/temp_dir.h"
#include "win/headless.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;

// These bytes are written to disk unchanged and are never parsed by the test itself.
const char kPng[] =  // 2 x 1 pixels
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x02\x00"
    "\x00\x00\x7b\x40\xe8\xdd\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\x00\x04\xff\x01\x07\x00\x01\xff"
    "\xe2\x23\x9e\x59\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// A 40 x 30 bitmap, 24 bits, bottom-up.
std::string Bmp() {
  // Each BMP row is padded to a multiple of 4 bytes: 40 × 3 = 120 stays 120, while a width of 41
  // would give (123 + 3) / 4 × 4 = 124.
  const int w = 40, h = 30, row = (w * 3 + 3) / 4 * 4;
  std::string px(static_cast<size_t>(row * h), '\x80');
  // Both helpers write their values little-endian, as BMP headers require.
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](unsigned v) { return std::string{char(v), char(v >> 8)}; };
  // The 14-byte file header: "BM", the file size (54 + 120 × 30 = 3654), a reserved 0, and the
  // pixel offset 54, which is 14 plus the 40-byte info header.
  std::string head = "BM" + u32(static_cast<std::uint32_t>(54 + px.size())) + u32(0) + u32(54);
  // The info header gives its size 40, the width, a positive height (which makes the rows
  // bottom-up), 1 plane, 24 bits, no compression, the pixel byte count, the resolution, and no
  // palette.
  head += u32(40) + u32(w) + u32(h) + u16(1) + u16(24) + u32(0) + u32(static_cast<std::uint32_t>(px.size())) +
          u32(2835) + u32(2835) + u32(0) + u32(0);
  return head + px;
}

// There is no database here: the fixture sets the App() globals directly and registers the window
// classes itself.
class AppPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() + "/images");
    App().appDirectory = dir.path();
    App().splash = App().mainWindow = App().statusBar = 0;
    ASSERT_TRUE(RegisterAppWindowClasses());
  }
  void TearDown() override {
    EXPECT_TRUE(driver.Errors().empty()) << driver.Errors().front();
    while (HWND top = FindWindowA(nullptr, nullptr)) DestroyWindow(top);
    driver.RunUntilIdle();
    App().appDirectory.clear();
    App().splash = App().mainWindow = App().statusBar = 0;
    // The menus are reset so that popups added by one test do not leak into the next.
    MutableMenus() = MenuSet{};
  }
  // Returns nullptr and records a failure, so callers must ASSERT the result before using it.
  const WindowSnapshot* Window(const UiSnapshot& s, HWND hwnd) {
    for (const WindowSnapshot& w : s.windows)
      if (w.hwnd == hwnd) return &w;
    ADD_FAILURE() << "no window " << hwnd;
    return nullptr;
  }
  static int CountKind(const std::vector<PaintOp>& ops, const std::string& kind) {
    int n = 0;
    for (const PaintOp& op : ops) n += op.kind == kind;
    return n;
  }

  test::TempDir dir;
  HeadlessDriver driver;
};

struct PictureCase {
  const char* file;  // where the picture is, in the application folder
  bool png;
  int width, height;
};

// For each case the folder is rebuilt, so it holds exactly one picture file.
TEST_F(AppPaintTest, SplashAndMainWindowShowThePictureWhereverTheFolderHasIt) {
  const PictureCase cases[] = {
      {"AppBitmap.bmp", false, 40, 30}, {"images/AppBitmap.bmp", false, 40, 30}, {"AppBitmap.png", true, 2, 1}};
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path() + "/images");
    // The PNG holds zero bytes, so its length comes from sizeof minus the terminating NUL rather
    // than from the C string.
    dir.Write(c.file, c.png ? std::string(kPng, sizeof kPng - 1) : Bmp());

    HWND splash = CreateSplashWindow();
    ASSERT_NE(splash, 0u);
    EXPECT_EQ(App().splashBitmap, dir.File(c.file));
    HWND main = CreateMainWindow(SW_SHOW);
    ASSERT_NE(main, 0u);
    UiSnapshot s = driver.Snapshot();
    const WindowSnapshot* sw = Window(s, splash);
    ASSERT_NE(sw, nullptr);
    EXPECT_TRUE(sw->controls.empty());  // the picture, not the title
    ASSERT_EQ(CountKind(sw->paint, "image"), 1);
    RECT splashClient;
    GetClientRect(splash, &splashClient);
    const PaintOp onSplash = sw->paint.back();  // a copy: the snapshot is replaced below
    EXPECT_EQ(onSplash.kind, "image");
    EXPECT_EQ(onSplash.rect.Width(), c.width);
    // The picture is centred horizontally: a client width of 300 and a picture width of 40 give
    // left = (300 − 40) / 2 = 130.
    EXPECT_EQ(onSplash.rect.left, (splashClient.Width() - c.width) / 2);

    // While the splash is up the main window has only its background colour.
    const WindowSnapshot* mw = Window(s, main);
    ASSERT_NE(mw, nullptr);
    ASSERT_FALSE(mw->paint.empty());
    EXPECT_EQ(mw->paint[0].kind, "fill");
    // RGB puts red in the lowest byte, so RGB(0xA6, 0xCA, 0xF0) is 0xF0CAA6, the value checked
    // below.
    EXPECT_EQ(mw->paint[0].color, RGB(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(CountKind(mw->paint, "image"), 0);

    // The splash closes: the main window paints again with the picture centred.
    DestroyWindow(splash);
    EXPECT_EQ(App().splash, 0u);
    s = driver.Snapshot();
    mw = Window(s, main);
    ASSERT_NE(mw, nullptr);
    // After the splash closes, exactly two operations are painted: the background fill over the
    // whole client area, then the picture.
    ASSERT_EQ(mw->paint.size(), 2u);
    EXPECT_EQ(mw->paint[0].kind, "fill");
    EXPECT_EQ(mw->paint[0].color, 0xF0CAA6u);
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(mw->paint[0].rect, client);
    const PaintOp& picture = mw->paint[1];
    EXPECT_EQ(picture.kind, "image");
    EXPECT_EQ(picture.image, onSplash.image);
    const int left = (client.Width() - c.width) / 2, top = (client.Height() - c.height) / 2;
    EXPECT_EQ(picture.rect, (RECT{left, top, left + c.width, top + c.height}));
    bool listed = false;
    // The picture's image id must also appear in the snapshot's image list, with the same width.
    for (const ImageSnapshot& img : s.images) listed = listed || (img.id == picture.image && img.width == c.width);
    EXPECT_TRUE(listed);
    DestroyWindow(main);
    driver.RunUntilIdle();
  }
}

// None of these files is a picture named AppBitmap: a .txt file, a file in images/, and a bitmap
// under another name.
TEST_F(AppPaintTest, WithoutAPictureTheSplashShowsTheTitleAndTheMainWindowOnlyItsColour) {
  dir.Write("AppBitmap.txt", "not a picture");
  dir.Write("images/readme", "");
  dir.Write("Other.bmp", Bmp());
  HWND splash = CreateSplashWindow();
  ASSERT_NE(splash, 0u);
  EXPECT_EQ(App().splashBitmap, "");
  HWND main = CreateMainWindow(SW_SHOW);
  UiSnapshot s = driver.Snapshot();
  const WindowSnapshot* sw = Window(s, splash);
  ASSERT_NE(sw, nullptr);
  ASSERT_EQ(sw->controls.size(), 1u);
  EXPECT_EQ(sw->controls[0].role, "label");
  EXPECT_FALSE(sw->controls[0].text.empty());
  EXPECT_EQ(CountKind(sw->paint, "image"), 0);
  DestroyWindow(splash);
  s = driver.Snapshot();
  const WindowSnapshot* mw = Window(s, main);
  ASSERT_NE(mw, nullptr);
  ASSERT_EQ(mw->paint.size(), 1u);
  EXPECT_EQ(mw->paint[0].kind, "fill");
  EXPECT_EQ(mw->paint[0].color, 0xF0CAA6u);

  // A damaged picture file is no picture either.
  dir.Write("AppBitmap.bmp", "BM broken");
  // Invalidating forces a repaint, so the broken AppBitmap.bmp is read afresh.
  InvalidateRect(main, nullptr, TRUE);
  s = driver.Snapshot();
  mw = Window(s, main);
  ASSERT_NE(mw, nullptr);
  EXPECT_EQ(CountKind(mw->paint, "image"), 0);
}

TEST_F(AppPaintTest, PopupHeadingsAreDrawnBoldOnABandAndButtonsShowTheirImages) {
  dir.Write("images/report.bmp", Bmp());
  HWND main = CreateMainWindow(SW_SHOW);
  ASSERT_NE(main, 0u);
  MenuSet& menus = MutableMenus();
  PopupButton button;
  button.title = "Reports";
  menus.popups.push_back(button);
  // The item with an empty command is expected to be drawn as a heading (owner-drawn and
  // disabled); the item with a command stays a plain string.
  menus.popupItems.push_back({"Daily figures", "", 0});
  menus.popupItems.push_back({"Sales", "REPORT Sales", 0});
  bool seen = false;
  driver.WhenModal([&](HeadlessDriver& d) {
    const PopupMenuSnapshot p = d.Snapshot().popupMenu;
    ASSERT_EQ(p.items.size(), 2u);
    const MenuItemSnapshot& heading = p.items[0];
    EXPECT_TRUE(heading.ownerDraw);
    EXPECT_FALSE(heading.enabled);
    EXPECT_GE(heading.height, 20);
    ASSERT_EQ(heading.paint.size(), 2u);
    EXPECT_EQ(heading.paint[0].kind, "fill");
    EXPECT_EQ(heading.paint[0].color, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(heading.paint[1].kind, "text");
    EXPECT_EQ(heading.paint[1].text, "Daily figures");
    EXPECT_TRUE(heading.paint[1].font.bold);
    EXPECT_FALSE(p.items[1].ownerDraw);
    EXPECT_EQ(p.items[1].text, "Sales");
    seen = true;
    // Escape closes the popup, which lets RunPopupByTitle return.
    d.PressKey(VK_ESCAPE);
  });
  EXPECT_TRUE(RunPopupByTitle(main, "Reports"));
  EXPECT_TRUE(seen);

  // Buttons: an image name with a file shows the bitmap; without one, the text.
  HWND withImage = CreateMenuButton(main, "Report", "report", 0, 0, 50, 40, 900);
  HWND noFile = CreateMenuButton(main, "", "missing", 60, 0, 50, 20, 901);
  ControlSnapshot a = driver.Control(withImage), b = driver.Control(noFile);
  EXPECT_NE(a.image, 0);
  EXPECT_EQ(a.style & BS_BITMAP, BS_BITMAP);
  EXPECT_EQ(b.image, 0);
  EXPECT_EQ(b.text, "missing");
  EXPECT_EQ(b.style & BS_BITMAP, 0u);
}

}  // namespace
}  // namespace varo
