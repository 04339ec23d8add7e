// Sections: images - the main window and the splash - menu headings - buttons.
#include "app/main_window_paint.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "app/app_state.h"
#include "app/menu_file.h"

namespace varo {

using namespace win;

namespace {

// The image name of the application's picture; it has no full stop, so FindImageFile tries
// "AppBitmap.bmp" and then "AppBitmap.png".
constexpr const char* kAppBitmap = "AppBitmap";

// The folder the application's files are in: the application directory once start-up has found
// it, the working directory before (the splash is shown first).
std::string ImageFolder() {
  // The error-code form of current_path throws nothing; on failure it gives an empty path, so the
  // folder string is empty.
  if (!App().appDirectory.empty()) return App().appDirectory;
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

// Draws the bitmap centred in `area` of the DC.
void DrawCentred(HDC dc, HBITMAP bitmap, const RECT& area) {
  int w = 0, h = 0;
  if (!AppImageSize(bitmap, &w, &h)) return;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, bitmap);
  // The offsets centre the picture. For example, a 400x300 area and a 100x50 bitmap draw at
  // left+150, top+125. A bitmap larger than the area gets negative offsets and is cut evenly on
  // both sides.
  BitBlt(dc, area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2, w, h, mem, 0, 0, SRCCOPY);
  // The old object goes back into the memory DC before it is deleted, so the bitmap is not left
  // selected in a dead DC. The bitmap belongs to LoadAppImage's cache and is drawn again later.
  SelectObject(mem, old);
  DeleteDC(mem);
}

HFONT HeadingFont() {
  // Made on the first call and kept for the whole run; it is never deleted. A height of -12 asks
  // GDI for a character height of 12 logical units.
  static HFONT font = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  return font;
}

}  // namespace

// ---- Images -------------------------------------------------------------------------------------

std::string AppImageFile(const std::string& name) { return FindImageFile(ImageFolder(), name); }

HBITMAP LoadAppImage(const std::string& name) {
  const std::string file = AppImageFile(name);
  if (file.empty()) return 0;
  static std::map<std::string, HBITMAP> loaded;
  // The cache is keyed by the resolved file path. operator[] stores a null handle for a new path,
  // so a failed load stays 0 and is tried again on every call. Map references stay valid while
  // other entries are added.
  HBITMAP& bitmap = loaded[file];
  // A handle of an earlier display session is loaded again.
  if (!bitmap || !detail::IsImageHandle(bitmap)) {
    bitmap = static_cast<HBITMAP>(LoadImageA(0, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  }
  return bitmap;
}

bool AppImageSize(HBITMAP bitmap, int* width, int* height) {
  if (!bitmap) return false;
  // Both sides must be positive; a zero-sized image reports false, and DrawCentred then draws
  // nothing.
  return detail::ImageSize(detail::ImageIdOf(bitmap), width, height) && *width > 0 && *height > 0;
}

// ---- The main window and the splash ----------------------------------------------------------

void PaintMainWindow(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  // One brush, made on the first paint and shared by every later paint.
  static HBRUSH background = CreateSolidBrush(kMainBackground);
  FillRect(dc, &client, background);
  // While the splash window exists, the main window shows only its colour. IsWindow is false for a
  // null or destroyed splash handle, and then the picture is drawn.
  if (!IsWindow(App().splash)) {
    if (HBITMAP picture = LoadAppImage(kAppBitmap)) DrawCentred(dc, picture, client);
  }
  EndPaint(hwnd, &ps);
}

void PaintSplashWindow(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  if (HBITMAP picture = LoadAppImage(kAppBitmap)) DrawCentred(dc, picture, client);
  EndPaint(hwnd, &ps);
}

// ---- Menu headings ------------------------------------------------------------------------------

bool MeasureMenuHeading(HWND owner, MEASUREITEMSTRUCT* item) {
  // False lets the caller pass other owner-drawn items, such as controls, on to their own
  // handling.
  if (!item || item->CtlType != ODT_MENU) return false;
  const char* text = reinterpret_cast<const char*>(item->itemData);
  SIZE size{};
  if (text && *text) {
    HDC dc = GetDC(owner);
    HGDIOBJ old = SelectObject(dc, HeadingFont());
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::char_traits<char>::length(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(owner, dc);
  }
  // Text size plus margins (16 across, 6 down), with a floor of 40x20. For example, 70x16 text
  // gives 86x22; an empty heading gives 40x20.
  item->itemWidth = static_cast<UINT>(std::max<LONG>(size.cx + 16, 40));
  item->itemHeight = static_cast<UINT>(std::max<LONG>(size.cy + 6, 20));
  return true;
}

bool DrawMenuHeading(const DRAWITEMSTRUCT* item) {
  if (!item || item->CtlType != ODT_MENU) return false;
  const char* text = reinterpret_cast<const char*>(item->itemData);
  RECT band = item->rcItem;
  // The band is filled before any text, so an empty heading still shows as a shaded strip.
  FillRect(item->hDC, &band, GetSysColorBrush(COLOR_BTNFACE));
  if (text && *text) {
    HGDIOBJ old = SelectObject(item->hDC, HeadingFont());
    SetBkMode(item->hDC, TRANSPARENT);
    SetTextColor(item->hDC, GetSysColor(COLOR_MENUTEXT));
    RECT box = band;
    box.left += 8;
    // DT_NOPREFIX draws an ampersand as itself rather than as an underline; DT_VCENTER takes
    // effect only together with DT_SINGLELINE.
    DrawTextA(item->hDC, text, -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(item->hDC, old);
  }
  return true;
}

// ---- Buttons ------------------------------------------------------------------------------------

HWND CreateMenuButton(HWND parent, const std::string& text, const std::string& image, int x, int y, int width,
                      int height, int id) {
  HBITMAP picture = LoadAppImage(image);
  const std::string label = text.empty() ? image : text;
  // BS_BITMAP is set only when the image loaded; otherwise the button shows the label.
  const DWORD style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | (picture ? BS_BITMAP : 0);
  HWND button = CreateWindowExA(0, WC_BUTTON, label.c_str(), style, x, y, width, height + 1, parent,
                                static_cast<HMENU>(id), App().instance, nullptr);
  // The handle comes from LoadAppImage's cache, so buttons with the same image share one bitmap.
  if (button && picture) SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(picture));
  return button;
}

}  // namespace varo
