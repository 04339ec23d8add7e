// The demo's windows: a main window with a menu bar, status bar and progress bar; a "Customer"
// dialog from a template (edits with case and password styles, combo boxes, check boxes in all
// states, radio buttons, a date picker, a red message line and a coloured label); a modal
// "Records" dialog with an owner-data list view of 10,000 rows; message boxes; the "Gallery" of
// controls on the pages of a tab control (demo_gallery.cpp).
#pragma once

#include "win/win.h"

namespace demo {

inline constexpr int kRecordCount = 10000;

// Control ids the end-to-end tests use.
enum : int {
  kIdName = 101,
  kIdCode = 102,
  kIdPassword = 103,
  kIdCountry = 104,
  kIdCity = 105,
  kIdActive = 106,
  kIdVerified = 107,
  kIdPrivate = 108,
  kIdBusiness = 109,
  kIdNotes = 110,
  kIdDate = 112,
  kIdMessageLine = 120,
  kIdHeading = 121,
  kIdAsk = 130,
  kIdRecords = 131,
  kIdList = 201,
  kIdSelected = 202,
  kIdStatus = 301,
  kIdProgress = 302,
  kIdGalleryTabs = 401,
  kIdGalleryReport = 402,
  kIdGalleryQuantity = 411,
  kIdGalleryDate = 412,
  kIdGalleryCode = 413,
  kIdGalleryActive = 421,
  kIdGalleryList = 422,
  kIdGalleryPainted = 431,
  kIdGallerySwatch = 432,
  kIdGalleryIcon = 433,
  kIdGalleryMenu = 434,
};

// Creates the main window and the Customer dialog. Returns the main window (0 on failure).
win::HWND CreateDemoWindows();
// The modeless dialog the main loop hands to IsDialogMessageA: the gallery while it is active,
// else the Customer dialog (0 when neither is open).
win::HWND CustomerDialog();
win::HWND GalleryDialog();
void OpenGallery(win::HWND owner);
// The text a record's cell shows (row 0-based, column 0..3).
std::string RecordCell(int row, int column);

}  // namespace demo
