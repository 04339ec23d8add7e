// Property sheets (PropertySheetA) as ordinary dialogs of the layer: a frame dialog that holds the
// pages, each a child dialog from its own template with its own dialog procedure and lParam.
//
// Wizard mode (PSH_WIZARD): "< &Back", "&Next >", "Finish" and "Cancel" buttons under the page.
// The current page hears PSN_SETACTIVE when it is shown, PSN_WIZNEXT / PSN_WIZBACK /
// PSN_WIZFINISH when the buttons are pressed, PSN_KILLACTIVE before it is left and
// PSN_QUERYCANCEL before Cancel; every page created hears PSN_RESET when the sheet is cancelled.
// A page answers through DWLP_MSGRESULT (SetWindowLongPtrA, then TRUE from the dialog procedure):
//   PSN_WIZNEXT / PSN_WIZBACK: 0 go on, -1 stay, a page's resource id go to that page;
//   PSN_SETACTIVE: 0 accept, -1 skip this page (in the direction of travel), an id go there;
//   PSN_WIZFINISH, PSN_KILLACTIVE, PSN_QUERYCANCEL: TRUE refuses.
// Without PSH_WIZARD the sheet shows a tab control and OK, Cancel and Apply (PSN_APPLY to every
// page created).
#pragma once

#include "win/message_queue.h"
#include "win/messages.h"

namespace win {

struct PROPSHEETPAGEA;
using LPFNPSPCALLBACKA = UINT (*)(HWND, UINT, PROPSHEETPAGEA*);
using PFNPROPSHEETCALLBACK = int (*)(HWND, UINT, LPARAM);

struct PROPSHEETPAGEA {
  DWORD dwSize = 0;  // sizeof(PROPSHEETPAGEA)
  DWORD dwFlags = 0;
  HINSTANCE hInstance = 0;
  union {
    const char* pszTemplate = nullptr;  // a named dialog resource or MAKEINTRESOURCEA(id)
    const void* pResource;              // with PSP_DLGINDIRECT: the template bytes
  };
  union {
    HICON hIcon = 0;
    const char* pszIcon;
  };
  const char* pszTitle = nullptr;  // with PSP_USETITLE
  DLGPROC pfnDlgProc = nullptr;
  LPARAM lParam = 0;  // for the page: WM_INITDIALOG's lParam points to this structure
  LPFNPSPCALLBACKA pfnCallback = nullptr;
  UINT* pcRefParent = nullptr;
  const char* pszHeaderTitle = nullptr;
  const char* pszHeaderSubTitle = nullptr;
};

inline constexpr DWORD PSP_DEFAULT = 0x0, PSP_DLGINDIRECT = 0x1, PSP_USEHICON = 0x2, PSP_USEICONID = 0x4,
                       PSP_USETITLE = 0x8, PSP_RTLREADING = 0x10, PSP_HASHELP = 0x20, PSP_USEREFPARENT = 0x40,
                       PSP_USECALLBACK = 0x80, PSP_PREMATURE = 0x400, PSP_HIDEHEADER = 0x800,
                       PSP_USEHEADERTITLE = 0x1000, PSP_USEHEADERSUBTITLE = 0x2000;
inline constexpr UINT PSPCB_ADDREF = 0, PSPCB_RELEASE = 1, PSPCB_CREATE = 2;

struct PROPSHEETHEADERA {
  DWORD dwSize = 0;  // sizeof(PROPSHEETHEADERA)
  DWORD dwFlags = 0;
  HWND hwndParent = 0;
  HINSTANCE hInstance = 0;
  union {
    HICON hIcon = 0;
    const char* pszIcon;
  };
  const char* pszCaption = nullptr;
  UINT nPages = 0;
  union {
    UINT nStartPage = 0;
    const char* pStartPage;  // with PSH_USEPSTARTPAGE: the title of the first page shown
  };
  const PROPSHEETPAGEA* ppsp = nullptr;  // PSH_PROPSHEETPAGE: an array of nPages pages
  PFNPROPSHEETCALLBACK pfnCallback = nullptr;
};

inline constexpr DWORD PSH_DEFAULT = 0x0, PSH_PROPTITLE = 0x1, PSH_USEHICON = 0x2, PSH_USEICONID = 0x4,
                       PSH_PROPSHEETPAGE = 0x8, PSH_WIZARDHASFINISH = 0x10, PSH_WIZARD = 0x20, PSH_USEPSTARTPAGE = 0x40,
                       PSH_NOAPPLYNOW = 0x80, PSH_USECALLBACK = 0x100, PSH_HASHELP = 0x200, PSH_MODELESS = 0x400,
                       PSH_RTLREADING = 0x800, PSH_WIZARDCONTEXTHELP = 0x1000, PSH_NOCONTEXTHELP = 0x02000000;
inline constexpr UINT PSCB_INITIALIZED = 1, PSCB_PRECREATE = 2;

// Notifications (WM_NOTIFY to a page; the header's hwndFrom is the sheet, idFrom 0).
struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam = 0;  // PSN_APPLY: TRUE when OK was pressed
};
inline constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0, PSN_KILLACTIVE = PSN_FIRST - 1, PSN_APPLY = PSN_FIRST - 2,
                      PSN_RESET = PSN_FIRST - 3, PSN_HELP = PSN_FIRST - 5, PSN_WIZBACK = PSN_FIRST - 6,
                      PSN_WIZNEXT = PSN_FIRST - 7, PSN_WIZFINISH = PSN_FIRST - 8, PSN_QUERYCANCEL = PSN_FIRST - 9;
inline constexpr LRESULT PSNRET_NOERROR = 0, PSNRET_INVALID = 1, PSNRET_INVALID_NOCHANGEPAGE = 2;

// Messages to the sheet.
inline constexpr UINT PSM_SETCURSEL = WM_USER + 101, PSM_REMOVEPAGE = WM_USER + 102, PSM_ADDPAGE = WM_USER + 103,
                      PSM_CHANGED = WM_USER + 104, PSM_CANCELTOCLOSE = WM_USER + 107, PSM_UNCHANGED = WM_USER + 109,
                      PSM_APPLY = WM_USER + 110, PSM_SETTITLEA = WM_USER + 111, PSM_SETWIZBUTTONS = WM_USER + 112,
                      PSM_PRESSBUTTON = WM_USER + 113, PSM_SETCURSELID = WM_USER + 114,
                      PSM_SETFINISHTEXTA = WM_USER + 115, PSM_GETTABCONTROL = WM_USER + 116,
                      PSM_GETCURRENTPAGEHWND = WM_USER + 118, PSM_HWNDTOINDEX = WM_USER + 129,
                      PSM_INDEXTOHWND = WM_USER + 130, PSM_IDTOINDEX = WM_USER + 133, PSM_INDEXTOID = WM_USER + 134;
inline constexpr LPARAM PSWIZB_BACK = 0x1, PSWIZB_NEXT = 0x2, PSWIZB_FINISH = 0x4, PSWIZB_DISABLEDFINISH = 0x8;
inline constexpr WPARAM PSBTN_BACK = 0, PSBTN_NEXT = 1, PSBTN_FINISH = 2, PSBTN_OK = 3, PSBTN_APPLYNOW = 4,
                        PSBTN_CANCEL = 5, PSBTN_HELP = 6;
// The sheet's own buttons.
inline constexpr int ID_APPLY_NOW = 0x3021, ID_WIZBACK = 0x3023, ID_WIZNEXT = 0x3024, ID_WIZFINISH = 0x3025,
                     ID_PSTABCONTROL = 0x3020;

// Modal: 1 after Finish (or OK), 0 after Cancel, -1 when the sheet could not be built.
// PSH_MODELESS: the sheet's window (it destroys itself when finished or cancelled; until then
// PSM_GETCURRENTPAGEHWND answers non-zero).
INT_PTR PropertySheetA(const PROPSHEETHEADERA* header);

// The classic helper macros as functions. SetWizButtons and PressButton post, so a page may call
// them from inside its own notification.
inline void PropSheet_SetWizButtons(HWND sheet, LPARAM flags) { PostMessageA(sheet, PSM_SETWIZBUTTONS, 0, flags); }
inline void PropSheet_PressButton(HWND sheet, WPARAM button) { PostMessageA(sheet, PSM_PRESSBUTTON, button, 0); }
inline BOOL PropSheet_SetCurSel(HWND sheet, int index) {
  return static_cast<BOOL>(SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0));
}
inline HWND PropSheet_GetCurrentPageHwnd(HWND sheet) {
  return static_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}
inline void PropSheet_SetFinishText(HWND sheet, const char* text) {
  SendMessageA(sheet, PSM_SETFINISHTEXTA, 0, reinterpret_cast<LPARAM>(text));
}
inline void PropSheet_Changed(HWND sheet, HWND page) { SendMessageA(sheet, PSM_CHANGED, static_cast<WPARAM>(page), 0); }

}  // namespace win
