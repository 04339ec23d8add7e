// The gallery: a modeless dialog that shows the controls the forms use in their states, on the
// pages of a tab control (each page a child dialog, as the forms' pages are): fields, choices, and
// what a program paints itself (an owner-drawn button, a window of its own class, an icon). The
// end-to-end tests use it for hidden pages, numeric fields, date pickers and painting.
#include <string>
#include <vector>

#include "demo_ui.h"
#include "win/paint.h"

namespace demo {
namespace {

using namespace win;

// Handle of the one open gallery, or 0 when none is open. WM_DESTROY resets it, and OpenGallery
// and Report test it.
HWND g_gallery = 0;
constexpr int kPages = 3;
// Page dialogs in tab order (Fields, Choices, Painting); each is reset to 0 when the gallery is
// destroyed.
HWND g_pages[kPages] = {};
// Template bytes built on the first OpenGallery and reused by every later one.
std::vector<std::uint8_t> g_galleryTemplate, g_pageTemplates[kPages];
// Kept across openings of the gallery, because WM_DESTROY does not reset it.
int g_swatchClicks = 0;

void Report(const std::string& text) {
  // Does nothing while the gallery is closed, so page handlers may call it at any time.
  if (g_gallery) SetDlgItemTextA(g_gallery, kIdGalleryReport, text.c_str());
}

// Shows the page at index and hides the others. An index outside 0 to 2, such as -1 from a tab
// control with no selection, hides them all.
void ShowPage(int index) {
  for (int i = 0; i < kPages; ++i)
    if (g_pages[i]) ShowWindow(g_pages[i], i == index ? SW_SHOW : SW_HIDE);
}

// The swatch: a window of the program's own class that paints colour bars, a frame, a line,
// text and an icon, and counts the clicks it gets.
LRESULT SwatchProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      const COLORREF bars[] = {RGB(200, 40, 40), RGB(40, 160, 60), RGB(40, 70, 200)};
      for (int i = 0; i < 3; ++i) {
        // Three 24-pixel bars sit side by side along the top (0-24, 24-48, 48-72), and each brush
        // is deleted after use. The caption starts at 80 to stay clear of them.
        RECT bar{r.left + i * 24, r.top, r.left + (i + 1) * 24, r.top + 24};
        HBRUSH brush = CreateSolidBrush(bars[i]);
        FillRect(dc, &bar, brush);
        DeleteObject(brush);
      }
      HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
      FrameRect(dc, &r, black);
      DeleteObject(black);
      MoveToEx(dc, r.left, r.bottom - 4, nullptr);
      LineTo(dc, r.right, r.bottom - 4);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0, 0, 128));
      RECT text{r.left + 80, r.top + 4, r.right - 4, r.top + 24};
      std::string caption = "Clicks: " + std::to_string(g_swatchClicks);
      DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      // The icon sits below the bars, 28 pixels down.
      DrawIcon(dc, r.left + 4, r.top + 28, LoadIconA(0, MAKEINTRESOURCEA(IDI_ASTERISK)));
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // Each click invalidates the whole window so the next WM_PAINT redraws the count.
      ++g_swatchClicks;
      InvalidateRect(h, nullptr, TRUE);
      Report("Swatch clicked " + std::to_string(g_swatchClicks));
      return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

// The popup menu of the "Menu..." button: an owner-drawn heading over two commands.
enum : UINT { kCmdRed = 501, kCmdBlue = 502, kCmdHeading = 509 };

void TrackColourMenu(HWND button) {
  HMENU menu = CreatePopupMenu();
  // For an owner-drawn item the string pointer becomes the item's itemData, which DrawHeading
  // draws. Being disabled, the heading cannot be chosen.
  AppendMenuA(menu, MF_OWNERDRAW | MF_DISABLED, kCmdHeading, "Colours");
  AppendMenuA(menu, MF_STRING, kCmdRed, "&Red");
  AppendMenuA(menu, MF_STRING, kCmdBlue, "&Blue");
  RECT r;
  GetWindowRect(button, &r);
  // With TPM_RETURNCMD the chosen id is returned instead of being sent as WM_COMMAND, and 0 when
  // the menu is dismissed, which gives "Menu: none". The menu opens under the button's lower-left
  // corner and is owned by the gallery, so its measure and draw messages go to GalleryProc.
  UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, r.left, r.bottom, 0, g_gallery, nullptr));
  DestroyMenu(menu);
  Report(chosen == kCmdRed ? "Menu: Red" : chosen == kCmdBlue ? "Menu: Blue" : "Menu: none");
}

void MeasureHeading(MEASUREITEMSTRUCT& item) {
  item.itemWidth = 110;
  item.itemHeight = 20;
}

void DrawHeading(const DRAWITEMSTRUCT& item) {
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 128));
  FillRect(item.hDC, &item.rcItem, brush);
  DeleteObject(brush);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, RGB(255, 255, 255));
  RECT r = item.rcItem;
  r.left += 6;
  // itemData is the text given to AppendMenuA for the heading, drawn 6 pixels in from the left
  // edge.
  DrawTextA(item.hDC, reinterpret_cast<const char*>(item.itemData), -1, &r,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The owner-drawn button: green, darker while pressed, its caption centred.
void DrawPaintedButton(const DRAWITEMSTRUCT& item) {
  // ODS_SELECTED is set while the button is held down, which picks the darker green.
  bool pressed = (item.itemState & ODS_SELECTED) != 0;
  HBRUSH brush = CreateSolidBrush(pressed ? RGB(0, 100, 0) : RGB(0, 150, 0));
  FillRect(item.hDC, &item.rcItem, brush);
  DeleteObject(brush);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  FrameRect(item.hDC, &item.rcItem, black);
  DeleteObject(black);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, RGB(255, 255, 255));
  RECT r = item.rcItem;
  // Without DT_NOPREFIX the ampersand is not drawn; instead it underlines the P.
  DrawTextA(item.hDC, "&Painted", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

INT_PTR PageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // Only the painted button is drawn here; any other owner-drawn item gets FALSE and the
      // default handling.
      if (item->CtlID != static_cast<UINT>(kIdGalleryPainted)) return FALSE;
      DrawPaintedButton(*item);
      return TRUE;
    }
    case WM_INITDIALOG:
      if (HWND date = GetDlgItem(page, kIdGalleryDate)) {
        SendMessageA(date, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>("dd/MM/yyyy"));
        SYSTEMTIME t;
        t.wYear = 2026, t.wMonth = 12, t.wDay = 24;
        SendMessageA(date, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
      }
      // Limits the code field to 5 characters, as its label says.
      if (HWND code = GetDlgItem(page, kIdGalleryCode)) SendMessageA(code, EM_LIMITTEXT, 5, 0);
      if (HWND list = GetDlgItem(page, kIdGalleryList))
        for (const char* s : {"Amber", "Blue", "Crimson", "Green", "Olive"})
          SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == kIdGalleryQuantity && code == EN_CHANGE)
        Report("Quantity: " + GetWindowTextString(GetDlgItem(page, id)));
      else if (id == kIdGalleryCode && code == EN_CHANGE)
        Report("Code: " + GetWindowTextString(GetDlgItem(page, id)));
      else if (id == kIdGalleryPainted && code == BN_CLICKED)
        Report("Painted button pressed");
      else if (id == kIdGalleryMenu && code == BN_CLICKED)
        TrackColourMenu(GetDlgItem(page, id));
      else if (id == kIdGalleryActive && code == BN_CLICKED)
        Report(std::string("Active: ") + (IsDlgButtonChecked(page, id) == BST_CHECKED ? "on" : "off"));
      // Every command is reported as handled, whether or not it matched one of the cases above.
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (hdr->idFrom == static_cast<UINT_PTR>(kIdGalleryDate) && hdr->code == DTN_DATETIMECHANGE)
        Report("Date: " + GetWindowTextString(hdr->hwndFrom));
      return FALSE;
    }
  }
  return FALSE;
}

INT_PTR GalleryProc(HWND dlg, UINT msg, WPARAM, LPARAM lParam) {
  switch (msg) {
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Only the menu heading is measured and drawn here; the painted button's WM_DRAWITEM goes to
      // its own page, PageProc.
      if (item->CtlType != ODT_MENU) return FALSE;
      MeasureHeading(*item);
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType != ODT_MENU) return FALSE;
      DrawHeading(*item);
      return TRUE;
    }
    case WM_INITDIALOG: {
      HWND tab = GetDlgItem(dlg, kIdGalleryTabs);
      const char* names[] = {"&Fields", "&Choices", "&Painting"};
      for (int i = 0; i < kPages; ++i) {
        TCITEMA item;
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(names[i]);
        SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        // Each page is a child dialog of the gallery itself, not of the tab control. Its template
        // places it inside the tab's area.
        g_pages[i] = CreateDialogIndirectParamA(0, g_pageTemplates[i].data(), dlg, PageProc, 0);
      }
      // The icon is set on the Painting page only once every page exists.
      SendDlgItemMessageA(g_pages[2], kIdGalleryIcon, STM_SETICON,
                          static_cast<WPARAM>(LoadIconA(0, MAKEINTRESOURCEA(IDI_QUESTION))), 0);
      ShowPage(0);
      Report("");
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      // TCM_GETCURSEL gives the new tab's index, which is also the page index because tabs and
      // pages are created in the same order.
      if (hdr->idFrom == static_cast<UINT_PTR>(kIdGalleryTabs) && hdr->code == TCN_SELCHANGE)
        ShowPage(static_cast<int>(SendMessageA(hdr->hwndFrom, TCM_GETCURSEL, 0, 0)));
      return FALSE;
    }
    case WM_COMMAND: return TRUE;
    // The gallery is modeless, so closing destroys the window, which leads to WM_DESTROY below.
    case WM_CLOSE: DestroyWindow(dlg); return TRUE;
    // Clears the handles so the next OpenGallery builds a new dialog. The pages are child windows
    // of the gallery and are destroyed with it.
    case WM_DESTROY:
      g_gallery = 0;
      for (HWND& page : g_pages) page = 0;
      return FALSE;
  }
  return FALSE;
}

void BuildGalleryTemplates() {
  constexpr DWORD kLabel = SS_LEFT, kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
  DialogTemplateWriter g(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 7, 240, 230,
                         160, "Gallery");
  // Positions and sizes are in dialog units. The pages, at 11,24 and 208 by 98, fit inside this
  // tab at 7,7 and 216 by 120.
  g.AddItem(0, WC_TABCONTROL, "", kIdGalleryTabs, 7, 7, 216, 120, WS_TABSTOP | WS_GROUP);
  // 0x80 to 0x83 are the predefined class atoms of dialog templates: button, edit, static and list
  // box.
  g.AddItem(0x82, "", kIdGalleryReport, 7, 134, 216, 9, kLabel | SS_NOPREFIX);
  g_galleryTemplate = g.Bytes();

  DialogTemplateWriter fields(kPage, 11, 24, 208, 98, "");
  // Labels take id -1, since nothing looks them up.
  fields.AddItem(0x82, "&Quantity:", -1, 4, 6, 50, 8, kLabel);
  // ES_NUMBER lets only digits be typed, and WS_GROUP starts a new tab group.
  fields.AddItem(0x81, "", kIdGalleryQuantity, 58, 4, 60, 12, kEdit | ES_NUMBER | ES_RIGHT | WS_GROUP);
  fields.AddItem(0x82, "&Date:", -1, 4, 24, 50, 8, kLabel);
  fields.AddItem(0, DATETIMEPICK_CLASS, "", kIdGalleryDate, 58, 22, 80, 12, WS_TABSTOP);
  fields.AddItem(0x82, "C&ode (5):", -1, 4, 42, 50, 8, kLabel);
  fields.AddItem(0x81, "", kIdGalleryCode, 58, 40, 60, 12, kEdit | ES_UPPERCASE);
  g_pageTemplates[0] = fields.Bytes();

  DialogTemplateWriter choices(kPage, 11, 24, 208, 98, "");
  choices.AddItem(0x80, "&Active", kIdGalleryActive, 4, 4, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP);
  choices.AddItem(0x82, "&Colour:", -1, 4, 20, 50, 8, kLabel);
  choices.AddItem(0x83, "", kIdGalleryList, 58, 18, 80, 50, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP);
  g_pageTemplates[1] = choices.Bytes();

  WNDCLASSA swatch;
  swatch.lpfnWndProc = SwatchProc;
  swatch.lpszClassName = "DemoSwatch";
  swatch.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  // The swatch class must be registered before the Painting page is created from its template.
  // This runs only once, with the first template build.
  RegisterClassA(&swatch);
  DialogTemplateWriter painting(kPage, 11, 24, 208, 98, "");
  painting.AddItem(0x80, "&Painted", kIdGalleryPainted, 4, 4, 60, 16, BS_OWNERDRAW | WS_TABSTOP | WS_GROUP);
  painting.AddItem(0, "DemoSwatch", "", kIdGallerySwatch, 4, 26, 150, 40, WS_VISIBLE);
  painting.AddItem(0x82, "", kIdGalleryIcon, 170, 4, 20, 20, SS_ICON);
  painting.AddItem(0x80, "&Menu...", kIdGalleryMenu, 70, 4, 50, 16, BS_PUSHBUTTON | WS_TABSTOP);
  g_pageTemplates[2] = painting.Bytes();
}

}  // namespace

// Returns 0 while no gallery is open.
HWND GalleryDialog() { return g_gallery; }

void OpenGallery(HWND owner) {
  // Only one gallery exists at a time, so opening it again just activates the existing one.
  if (g_gallery) {
    SetActiveWindow(g_gallery);
    return;
  }
  // The templates and the swatch class are built on the first opening only.
  if (g_galleryTemplate.empty()) BuildGalleryTemplates();
  g_gallery = CreateDialogIndirectParamA(0, g_galleryTemplate.data(), owner, GalleryProc, 0);
}

}  // namespace demo
