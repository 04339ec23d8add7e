// Painting: WM_PAINT recorded as paint operations, BMP and PNG images and BitBlt, owner-drawn
// buttons and menu items, icons of windows and message boxes; fonts with underline and
// strike-out; list-view columns the user resizes.
#include <cstdio>
#include <fstream>

#include "win_fixture.h"
#include "win/paint.h"

using namespace win;

namespace {

// The test loads these bytes as "two.png" and expects a 2 by 1 image, and its first 30 bytes serve
// as a damaged file; users pass sizeof minus 1 so the terminating NUL is not written.
const char kPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x02\x00"
    "\x00\x00\x7b\x40\xe8\xdd\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\x00\x04\xff\x01\x07\x00\x01\xff"
    "\xe2\x23\x9e\x59\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// A 3 x 2 bitmap, 24 bits, bottom-up, rows padded to 4 bytes.
std::string Bmp() {
  // Builds the pixel rows first so the headers can state their size: each row is 3 pixels of 3
  // bytes (9) plus 3 padding bytes (12), so 2 rows give 24 bytes and the file 54 + 24 = 78 bytes.
  std::string px;
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 3; ++x) px += std::string("\x00\x00\xff", 3);  // red (stored blue, green, red)
    // Pads the 9 pixel bytes of the row to 12, the next multiple of 4.
    px += std::string(3, '\0');
  }
  // Little-endian writers: u32(78) yields the bytes 78, 0, 0, 0.
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](unsigned v) { return std::string{char(v), char(v >> 8)}; };
  // The 14-byte file header: "BM", the total size, a reserved zero and the pixel offset 54 (14 +
  // the 40-byte info header that follows).
  std::string h = "BM" + u32(static_cast<std::uint32_t>(54 + px.size())) + u32(0) + u32(54);
  // The info header: its own size 40, width 3, height 2 (positive, so rows run bottom-up), 1
  // plane, 24 bits, no compression and the 24-byte image size; the width sits at file offsets 18
  // to 21, which the damaged-file test overwrites.
  h += u32(40) + u32(3) + u32(2) + u16(1) + u16(24) + u32(0) + u32(static_cast<std::uint32_t>(px.size())) + u32(2835) +
       u32(2835) + u32(0) + u32(0);
  return h + px;
}

// Writes into gtest's temp directory and returns the full path; the temporary ofstream is flushed
// and closed at the end of the statement, so the file is complete before the caller loads it, and
// a repeated name overwrites the earlier file.
std::string Write(const std::string& name, const std::string& bytes) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Set by the paint test before its window is created, because CanvasProc draws with them on the
// first WM_PAINT.
HBITMAP g_bitmap = 0;
HFONT g_font = 0;

// Draws four things in a fixed order (fill, line, text, image), which the paint test reads back as
// exactly four recorded operations in this order.
LRESULT CanvasProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProcA(h, msg, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r{0, 0, 50, 20};
  FillRect(dc, &r, CreateSolidBrush(0x00FF00));
  SelectObject(dc, CreatePen(PS_SOLID, 2, 0x0000FF));
  MoveToEx(dc, 1, 2, nullptr);
  LineTo(dc, 30, 2);
  SelectObject(dc, g_font);
  SetTextColor(dc, 0x123456);
  // TRANSPARENT is what the snapshot reports as a text operation that is not opaque.
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 5, 25, "Total", 5);
  HDC mem = CreateCompatibleDC(dc);
  SelectObject(mem, g_bitmap);
  // Copies the 3 by 2 bitmap to (60, 0), recorded as the rect {60, 0, 63, 2}.
  BitBlt(dc, 60, 0, 3, 2, mem, 0, 0, SRCCOPY);
  DeleteDC(mem);
  EndPaint(h, &ps);
  return 0;
}

// Owner-draw handler for both buttons and menu items: each draw yields two recorded operations, a
// fill and then centred text.
INT_PTR OwnerDrawProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DRAWITEM) {
    auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    FillRect(di->hDC, &di->rcItem, GetSysColorBrush((di->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    RECT r = di->rcItem;
    // For a menu item the item data is the string given to AppendMenuA with MF_OWNERDRAW, so
    // "Reports" is drawn; buttons always draw "Pic".
    const char* text = di->CtlType == ODT_MENU ? reinterpret_cast<const char*>(di->itemData) : "Pic";
    DrawTextA(di->hDC, text, -1, &r, DT_CENTER | DT_SINGLELINE);
    return TRUE;
  }
  if (msg == WM_MEASUREITEM) {
    // Every owner-drawn item is measured 24 high, the height the popup snapshot reports.
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 24;
    return TRUE;
  }
  return wintest::RecordingProc(h, msg, wParam, lParam);
}

class PaintTest : public wintest::WinTest {};

TEST_F(PaintTest, WmPaintIsRecordedWithImagesFontsAndColours) {
  g_bitmap = LoadBitmapA(0, Write("red.bmp", Bmp()).c_str());
  ASSERT_NE(g_bitmap, 0u);
  LOGFONTA lf;
  lf.lfHeight = -12;
  lf.lfUnderline = 1;
  lf.lfStrikeOut = 1;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
  g_font = CreateFontIndirectA(&lf);
  WNDCLASSA wc;
  wc.lpfnWndProc = CanvasProc;
  wc.lpszClassName = "Canvas";
  // Gives the class an icon so the window's snapshot carries a non-zero icon id that must also
  // appear in the image list.
  wc.hIcon = LoadIconA(0, reinterpret_cast<const char*>(static_cast<std::uintptr_t>(IDI_APPLICATION)));
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "Canvas", "Canvas", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
  // The snapshot is taken straight after creation without RunUntilIdle, and it must already hold
  // the first paint.
  UiSnapshot s = driver.Snapshot();
  ASSERT_EQ(s.windows[0].hwnd, w);
  const std::vector<PaintOp>& ops = s.windows[0].paint;
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].kind, "fill");
  EXPECT_EQ(ops[0].color, 0x00FF00u);
  EXPECT_EQ(ops[1].kind, "line");
  EXPECT_EQ(ops[1].rect, (RECT{1, 2, 30, 2}));
  EXPECT_EQ(ops[1].width, 2);
  EXPECT_EQ(ops[2].kind, "text");
  EXPECT_EQ(ops[2].text, "Total");
  EXPECT_EQ(ops[2].color, 0x123456u);
  EXPECT_FALSE(ops[2].opaque);
  EXPECT_TRUE(ops[2].font.underline && ops[2].font.strikeOut);
  EXPECT_EQ(ops[3].kind, "image");
  EXPECT_EQ(ops[3].rect, (RECT{60, 0, 63, 2}));
  // The snapshot lists the image and the window's icon; the pixels come as PNG, once per id.
  ASSERT_NE(s.windows[0].icon, 0);
  // Counts both the blitted image and the icon; 2 means each id is listed exactly once.
  int found = 0;
  for (const ImageSnapshot& img : s.images) {
    if (img.id == ops[3].image) {
      ++found;
      EXPECT_EQ(img.width, 3);
      EXPECT_EQ(img.height, 2);
    }
    if (img.id == s.windows[0].icon) ++found;
  }
  EXPECT_EQ(found, 2);
  std::string png;
  ASSERT_TRUE(ImagePng(ops[3].image, &png));
  // Bytes 1 to 3 of any PNG signature spell "PNG".
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // An id that names no image is refused.
  EXPECT_FALSE(ImagePng(987654, &png));
  // Painted once until invalidated.
  EXPECT_EQ(driver.Snapshot().windows[0].paint.size(), 4u);
}

TEST_F(PaintTest, BmpAndPngFilesLoadAndDamagedFilesAreRefused) {
  // A PNG file loads even when asked for as IMAGE_BITMAP.
  HANDLE png =
      LoadImageA(0, Write("two.png", std::string(kPng, sizeof kPng - 1)).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ASSERT_NE(png, 0u);
  int w = 0, h = 0;
  ASSERT_TRUE(detail::ImageSize(detail::ImageIdOf(png), &w, &h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  // Loading the 3 by 2 BMP as a 32 by 32 icon scales it, so the width becomes 32.
  HANDLE scaled = LoadImageA(0, Write("red2.bmp", Bmp()).c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE);
  ASSERT_TRUE(detail::ImageSize(detail::ImageIdOf(scaled), &w, &h));
  EXPECT_EQ(w, 32);
  std::string bmp = Bmp();
  std::string huge = bmp;
  huge[18] = '\xff', huge[19] = '\xff', huge[20] = '\xff', huge[21] = '\x7f';  // 2 billion pixels wide
  // Refused in turn: the BMP cut to 60 bytes (54 header bytes plus 6 of the 24 pixel bytes), the
  // huge width, a bare "BM" and the first 30 bytes of the PNG.
  for (const std::string& bad : {bmp.substr(0, 60), huge, std::string("BM"), std::string(kPng, 30)})
    EXPECT_EQ(LoadImageA(0, Write("bad.img", bad).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), 0u);
  EXPECT_EQ(LoadBitmapA(0, "/nonexistent/picture.bmp"), 0u);
}

TEST_F(PaintTest, OwnerDrawnButtonsAndMenuHeadingsAreDrawnByTheirOwner) {
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 60, "Pictures");
  t.AddItem(0x80, "", 300, 5, 5, 40, 20, WS_TABSTOP | BS_OWNERDRAW);
  t.AddItem(0x81, "", 301, 5, 30, 40, 12, WS_TABSTOP | WS_BORDER);
  HWND dlg = CreateDialogIndirectParamA(0, t.Data(), 0, OwnerDrawProc, 0);
  driver.RunUntilIdle();
  ControlSnapshot b = driver.Control(GetDlgItem(dlg, 300));
  EXPECT_EQ(b.role, "ownerdraw");
  // The fill and the "Pic" text from OwnerDrawProc.
  ASSERT_EQ(b.paint.size(), 2u);
  EXPECT_EQ(b.paint[0].rect.left, 0);  // relative to the button
  EXPECT_EQ(b.paint[1].text, "Pic");
  EXPECT_EQ(b.paint[1].format, DT_CENTER | DT_SINGLELINE);

  // A bitmap button shows its image instead of its text; a push button given an image shows both.
  HANDLE picture = LoadImageA(0, Write("red.bmp", Bmp()).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ASSERT_NE(picture, 0u);
  // The same picture on two buttons: with BS_BITMAP the image replaces the text, without it both
  // show.
  for (DWORD style : {DWORD{BS_PUSHBUTTON | BS_BITMAP}, DWORD{BS_PUSHBUTTON}}) {
    HWND button =
        CreateWindowExA(0, WC_BUTTON, "Products", WS_CHILD | WS_VISIBLE | style, 50, 5, 40, 20, dlg, 0, 0, nullptr);
    SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(picture));
    ControlSnapshot shown = driver.Control(button);
    EXPECT_EQ(shown.image, detail::ImageIdOf(picture));
    EXPECT_EQ(shown.imageOnly, (style & BS_BITMAP) != 0);
    EXPECT_EQ(shown.text, "Products");  // still its name
  }

  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_OWNERDRAW | MF_DISABLED, 1, "Reports");
  AppendMenuA(popup, MF_STRING, 2, "&Daily");
  // Registered before TrackPopupMenu blocks; the callback runs inside the popup's modal loop, and
  // Esc closes it with no choice, so TPM_RETURNCMD makes the call return 0.
  driver.WhenModal([&](HeadlessDriver& d) {
    const PopupMenuSnapshot& p = d.Snapshot().popupMenu;
    EXPECT_TRUE(p.items[0].ownerDraw);
    EXPECT_EQ(p.items[0].height, 24);
    ASSERT_EQ(p.items[0].paint.size(), 2u);
    EXPECT_EQ(p.items[0].paint[1].text, "Reports");  // the item data is its text
    EXPECT_FALSE(p.items[1].ownerDraw);
    d.PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, dlg, nullptr), 0);
  DestroyMenu(popup);
}

TEST_F(PaintTest, MessageBoxIconsAndResizableListColumns) {
  HWND owner = CreateWindowExA(0, WC_DIALOG, "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  // Runs while MessageBoxA blocks; clicking OK ends it, or the test would hang.
  driver.WhenModal([](HeadlessDriver& d) {
    UiSnapshot s = d.Snapshot();
    int icon = s.windows[0].messageBox.icon;
    EXPECT_NE(icon, 0);
    bool listed = false;
    for (const ImageSnapshot& img : s.images) listed = listed || (img.id == icon && img.width == 32);
    EXPECT_TRUE(listed);
    d.Click(d.FindControlByText(d.TopMessageBox(), "OK"));
  });
  MessageBoxA(owner, "Careful", "Title", MB_OK | MB_ICONEXCLAMATION);

  HWND list =
      CreateWindowExA(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 90, 90, owner, 0, 0, nullptr);
  LVCOLUMNA col;
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 40;
  col.pszText = const_cast<char*>("Name");
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
  // The width change is posted, so it takes effect only once RunUntilIdle dispatches it.
  PostColumnWidth(list, 0, 75);
  PostColumnWidth(list, 5, 75);  // no such column: nothing
  driver.RunUntilIdle();
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 75);
  EXPECT_EQ(driver.Control(list).columns[0].width, 75);
}

}  // namespace
