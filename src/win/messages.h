// Message numbers, window styles and the other numeric constants of the window manager, with the
// classic values (dialog templates carry numeric styles, and the forms compare notification codes
// numerically, so the numbers are part of the contract). Control-specific constants live in
// control_defs.h.
#pragma once

#include "win/types.h"

namespace win {

// ---- Window messages -----------------------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005,
                      WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A,
                      WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E,
                      WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
                      WM_SHOWWINDOW = 0x0018, WM_CANCELMODE = 0x001F, WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021,
                      WM_GETMINMAXINFO = 0x0024, WM_NEXTDLGCTL = 0x0028, WM_DRAWITEM = 0x002B, WM_SETFONT = 0x0030,
                      WM_GETFONT = 0x0031, WM_MEASUREITEM = 0x002C, WM_WINDOWPOSCHANGED = 0x0047, WM_NOTIFY = 0x004E,
                      WM_HELP = 0x0053, WM_CONTEXTMENU = 0x007B, WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082,
                      WM_NCHITTEST = 0x0084, WM_GETDLGCODE = 0x0087, WM_NCLBUTTONDOWN = 0x00A1, WM_NCLBUTTONUP = 0x00A2,
                      WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
                      WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111,
                      WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115,
                      WM_INITMENU = 0x0116, WM_INITMENUPOPUP = 0x0117, WM_MENUSELECT = 0x011F, WM_ENTERIDLE = 0x0121,
                      WM_CTLCOLORMSGBOX = 0x0132, WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORLISTBOX = 0x0134,
                      WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORDLG = 0x0136, WM_CTLCOLORSCROLLBAR = 0x0137,
                      WM_CTLCOLORSTATIC = 0x0138, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
                      WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                      WM_ENTERMENULOOP = 0x0211, WM_EXITMENULOOP = 0x0212, WM_USER = 0x0400, WM_APP = 0x8000;

// Input from a display. The layer reserves 0x0380-0x0390 (an obsolete system range) for the user's
// actions that have no classic message of their own; controls handle them like the mouse and
// keyboard actions they stand for (see docs/windowing.md).
inline constexpr UINT WM_INPUT_CLICK = 0x0380;        // press and release on the window
inline constexpr UINT WM_INPUT_TEXT = 0x0381;         // lParam: const char* the user's new text
inline constexpr UINT WM_INPUT_SELECT = 0x0382;       // wParam: index; lParam: INPUT_SELECT_... flags
inline constexpr UINT WM_INPUT_MOVE = 0x0383;         // lParam: MAKELPARAM(x, y) new screen position
inline constexpr UINT WM_INPUT_MENUHOVER = 0x0384;    // wParam: MAKEWPARAM(item, MF_ flags); lParam: HMENU
inline constexpr UINT WM_INPUT_MENUCHOOSE = 0x0385;   // wParam: command id; lParam: HMENU
inline constexpr UINT WM_INPUT_MENUCLOSE = 0x0386;    // the user left the menus
inline constexpr UINT WM_INPUT_SCROLL = 0x0387;       // wParam: first visible row of a list
inline constexpr UINT WM_INPUT_FOCUS = 0x0388;        // the user put the focus on the window
inline constexpr UINT WM_INPUT_RESIZE = 0x0389;       // lParam: MAKELPARAM(width, height) new frame size
inline constexpr UINT WM_INPUT_SHOW = 0x038A;         // wParam: SW_MINIMIZE, SW_SHOWMAXIMIZED or SW_RESTORE
inline constexpr UINT WM_INPUT_ACTIVATE = 0x038B;     // a click on the caption or the background
inline constexpr UINT WM_INPUT_COLUMNWIDTH = 0x038C;  // wParam: column; lParam: width
inline constexpr UINT WM_INPUT_CALENDAR = 0x038D;     // wParam: INPUT_CALENDAR_...; lParam: yyyymmdd
inline constexpr UINT WM_INPUT_SCREEN = 0x038E;       // thread message; lParam: MAKELPARAM(width, height)
inline constexpr UINT WM_INPUT_CLOSE = 0x038F;        // the close box
// A key taken from the queue while a menu is in use (or one that starts using the menu bar: Alt
// released alone, F10): wParam the key or character, lParam the message it came as.
inline constexpr UINT WM_INPUT_MENUKEY = 0x0390;
inline constexpr WPARAM INPUT_CALENDAR_CLOSE = 0, INPUT_CALENDAR_OPEN = 1, INPUT_CALENDAR_MONTH = 2,
                        INPUT_CALENDAR_PICK = 3, INPUT_CALENDAR_CHECK = 4;  // CHECK: lParam 1 ticked, 0 cleared
// WM_INPUT_CLICK and WM_INPUT_ACTIVATE: wParam INPUT_HAS_POSITION when lParam holds the pointer's
// screen position (MAKELPARAM(x, y)), which GetCursorPos then reports.
inline constexpr WPARAM INPUT_HAS_POSITION = 1;
inline constexpr LPARAM INPUT_SELECT_DOUBLE = 1;  // a double click on the item
inline constexpr LPARAM INPUT_SELECT_TOGGLE = 2;  // control-click: toggle in a multi-selection

// WM_ACTIVATE states.
inline constexpr WORD WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
// WM_NCHITTEST answers: the part of a window under a screen point (WM_NCLBUTTONDOWN's wParam).
inline constexpr LRESULT HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTSYSMENU = 3, HTMENU = 5, HTMINBUTTON = 8,
                         HTMAXBUTTON = 9, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14,
                         HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17, HTBORDER = 18, HTCLOSE = 20;
// Mouse message key states.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
// WM_SIZE kinds.
inline constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// WM_SYSCOMMAND commands.
inline constexpr WPARAM SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060,
                        SC_RESTORE = 0xF120;

// ---- Virtual keys ----------------------------------------------------------------------------
inline constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                      VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
                      VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D,
                      VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F4 = 0x73, VK_F10 = 0x79,
                      VK_PACKET = 0xE7;  // a typed character with no key of its own

// ---- Window styles ---------------------------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                       WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                       WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000,
                       WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
                       WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
                       WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
                       WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000, WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x1, WS_EX_TOPMOST = 0x8, WS_EX_CLIENTEDGE = 0x200,
                       WS_EX_CONTROLPARENT = 0x10000;

// Dialog styles.
inline constexpr DWORD DS_ABSALIGN = 0x1, DS_SYSMODAL = 0x2, DS_3DLOOK = 0x4, DS_FIXEDSYS = 0x8, DS_NOFAILCREATE = 0x10,
                       DS_LOCALEDIT = 0x20, DS_SETFONT = 0x40, DS_MODALFRAME = 0x80, DS_NOIDLEMSG = 0x100,
                       DS_SETFOREGROUND = 0x200, DS_CONTROL = 0x400, DS_CENTER = 0x800, DS_CENTERMOUSE = 0x1000,
                       DS_CONTEXTHELP = 0x2000;

// ---- Window management -----------------------------------------------------------------------
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOWNOACTIVATE = 4,
                     SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7, SW_SHOWNA = 8, SW_RESTORE = 9;
inline constexpr UINT SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOACTIVATE = 0x10,
                      SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80;
inline constexpr HWND HWND_TOP = 0;
inline constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5;
inline constexpr int GWL_WNDPROC = -4, GWL_HINSTANCE = -6, GWL_HWNDPARENT = -8, GWL_ID = -12, GWL_STYLE = -16,
                     GWL_EXSTYLE = -20, GWL_USERDATA = -21;
inline constexpr int GWLP_WNDPROC = GWL_WNDPROC, GWLP_HWNDPARENT = GWL_HWNDPARENT, GWLP_ID = GWL_ID,
                     GWLP_USERDATA = GWL_USERDATA;
// Dialog window values (offsets as on a 64-bit system). DWLP_DLGPROC and DWLP_USER are kept by
// the dialog manager beside the class's own extra bytes.
inline constexpr int DWLP_MSGRESULT = 0, DWLP_DLGPROC = 8, DWLP_USER = 16;
inline constexpr int DLGWINDOWEXTRA = 30;
inline constexpr UINT CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8, CS_GLOBALCLASS = 0x4000;

// Standard dialog command ids.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7, IDHELP = 9;
inline constexpr UINT DM_GETDEFID = WM_USER + 0, DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;
// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x1, DLGC_WANTTAB = 0x2, DLGC_WANTALLKEYS = 0x4, DLGC_HASSETSEL = 0x8,
                         DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20, DLGC_RADIOBUTTON = 0x40,
                         DLGC_WANTCHARS = 0x80, DLGC_STATIC = 0x100, DLGC_BUTTON = 0x2000;

// Message-filter hook.
inline constexpr int WH_MSGFILTER = -1;
inline constexpr int MSGF_DIALOGBOX = 0, MSGF_MESSAGEBOX = 1, MSGF_MENU = 2;

// PeekMessage flags.
inline constexpr UINT PM_NOREMOVE = 0x0, PM_REMOVE = 0x1;

// System metrics.
inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CYBORDER = 6,
                     SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYMENU = 15, SM_CXMINTRACK = 34, SM_CYMINTRACK = 35;

}  // namespace win
