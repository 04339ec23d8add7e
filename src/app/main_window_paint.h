// What the main window and the splash window draw themselves: the application's picture
// ("AppBitmap"), the main window's background, the bold headings of popup-button menus and the
// images of tool-bar and popup buttons.
#pragma once

#include <string>

#include "win/win.h"

namespace varo {

// The background colour of the main window: "A6CAF0" (red A6, green CA, blue F0).
inline constexpr win::COLORREF kMainBackground = 0xF0CAA6;

// The file of an image name in the application folder (the working directory until start-up has
// set the application directory); empty when there is none.
std::string AppImageFile(const std::string& name);
// The bitmap of an image name in the application folder (menu_file.h, FindImageFile), loaded once
// per file; 0 when there is no such file or it is not an image.
win::HBITMAP LoadAppImage(const std::string& name);
// The size of a loaded bitmap; false for 0 or a handle that is no image.
bool AppImageSize(win::HBITMAP bitmap, int* width, int* height);

// WM_PAINT of the main window: the background colour, and the application's picture centred in
// the client area once the splash window is gone.
void PaintMainWindow(win::HWND hwnd);
// WM_PAINT of the splash window: the application's picture centred (nothing when it has none).
void PaintSplashWindow(win::HWND hwnd);

// WM_MEASUREITEM / WM_DRAWITEM of owner-drawn menu headings (the item data is the heading's
// text): a bold caption on a shaded band. False when the message is not for a menu item.
bool MeasureMenuHeading(win::HWND owner, win::MEASUREITEMSTRUCT* item);
bool DrawMenuHeading(const win::DRAWITEMSTRUCT* item);

// A push button of the main window; when `image` names an image file the button shows that
// bitmap (BS_BITMAP, BM_SETIMAGE), otherwise its text (or the image name when it has no text).
win::HWND CreateMenuButton(win::HWND parent, const std::string& text, const std::string& image, int x, int y, int width,
                           int height, int id);

}  // namespace varo
