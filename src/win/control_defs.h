// Class names, styles, messages, notification codes and structures of the standard and common
// controls, with their classic values.
//
//   1. class names   2. button   3. edit   4. static   5. list box   6. combo box
//   7. list view     8. tab      9. date-time picker   10. status bar, progress bar
#pragma once

#include "win/messages.h"

namespace win {

// ---- 1. Class names ------------------------------------------------------------------------
inline constexpr const char* WC_BUTTON = "Button";
// Class names are matched as strings when a window or template item names its class.
inline constexpr const char* WC_EDIT = "Edit";
inline constexpr const char* WC_STATIC = "Static";
inline constexpr const char* WC_LISTBOX = "ListBox";
inline constexpr const char* WC_SCROLLBAR = "ScrollBar";
inline constexpr const char* WC_COMBOBOX = "ComboBox";
// The common-control classes use their classic registered names.
inline constexpr const char* WC_LISTVIEW = "SysListView32";
inline constexpr const char* WC_TABCONTROL = "SysTabControl32";
inline constexpr const char* DATETIMEPICK_CLASS = "SysDateTimePick32";
inline constexpr const char* STATUSCLASSNAME = "msctls_statusbar32";
inline constexpr const char* PROGRESS_CLASS = "msctls_progress32";
inline constexpr const char* WC_DIALOG = "#32770";

// WM_COMMAND notifications travel as MAKEWPARAM(id, code) with the control in lParam.
// ---- 2. Button -------------------------------------------------------------------------------
inline constexpr DWORD BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
                       BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5, BS_AUTO3STATE = 0x6, BS_GROUPBOX = 0x7,
                       BS_USERBUTTON = 0x8, BS_AUTORADIOBUTTON = 0x9, BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF,
                       BS_LEFTTEXT = 0x20, BS_ICON = 0x40, BS_BITMAP = 0x80, BS_LEFT = 0x100, BS_RIGHT = 0x200,
                       BS_CENTER = 0x300, BS_PUSHLIKE = 0x1000, BS_MULTILINE = 0x2000, BS_NOTIFY = 0x4000,
                       BS_FLAT = 0x8000;
// Messages sent to a button to read or change its check state, highlight and style, or to simulate
// a click.
inline constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
                      BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5;
// The check values 0 to 2 sit apart from the single bits BST_PUSHED (4) and BST_FOCUS (8), so a
// state can carry a check value and these bits together.
inline constexpr WPARAM BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4, BST_FOCUS = 8;
// Button notification codes, sent in the high word of WM_COMMAND's wParam.
inline constexpr WORD BN_CLICKED = 0, BN_PAINT = 1, BN_HILITE = 2, BN_UNHILITE = 3, BN_DISABLE = 4,
                      BN_DOUBLECLICKED = 5, BN_SETFOCUS = 6, BN_KILLFOCUS = 7;
// ODT_ names the control type in an owner-draw structure, ODA_ the drawing action, and the ODS_
// single bits are combined in itemState.
inline constexpr UINT ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5,
                      ODA_DRAWENTIRE = 1, ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_CHECKED = 8,
                      ODS_FOCUS = 0x10;
// Set or get the image of a BS_ICON or BS_BITMAP button.
inline constexpr UINT BM_GETIMAGE = 0x00F6, BM_SETIMAGE = 0x00F7;
inline constexpr UINT WM_GETICON = 0x007F, WM_SETICON = 0x0080;
// The wParam of WM_GETICON and WM_SETICON, choosing the small or large icon.
inline constexpr WPARAM ICON_SMALL = 0, ICON_BIG = 1;
// WM_MEASUREITEM: the owner sets the height (and width) of an owner-drawn item.
struct MEASUREITEMSTRUCT {
  // itemID selects the list or combo item being measured. itemHeight and itemWidth are the values
  // the owner writes back.
  UINT CtlType = 0, CtlID = 0, itemID = 0, itemWidth = 0, itemHeight = 0;
  UINT_PTR itemData = 0;
};
// rcItem is the area to paint in hDC, and itemState combines ODS_ bits.
struct DRAWITEMSTRUCT {
  UINT CtlType = 0, CtlID = 0, itemID = 0, itemAction = 0, itemState = 0;
  HWND hwndItem = 0;
  HDC hDC = 0;
  RECT rcItem;
  UINT_PTR itemData = 0;
};

// ---- 3. Edit ---------------------------------------------------------------------------------
inline constexpr DWORD ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_UPPERCASE = 0x8,
                       ES_LOWERCASE = 0x10, ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80,
                       ES_NOHIDESEL = 0x100, ES_OEMCONVERT = 0x400, ES_READONLY = 0x800, ES_WANTRETURN = 0x1000,
                       ES_NUMBER = 0x2000;
// EM_LIMITTEXT and EM_SETLIMITTEXT share 0x00C5, so they are one message and cannot be separate
// case labels in a single switch.
inline constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_SCROLLCARET = 0x00B7, EM_GETMODIFY = 0x00B8,
                      EM_SETMODIFY = 0x00B9, EM_GETLINECOUNT = 0x00BA, EM_LINEINDEX = 0x00BB, EM_LINELENGTH = 0x00C1,
                      EM_REPLACESEL = 0x00C2, EM_GETLINE = 0x00C4, EM_LIMITTEXT = 0x00C5, EM_SETLIMITTEXT = 0x00C5,
                      EM_CANUNDO = 0x00C6, EM_UNDO = 0x00C7, EM_SETPASSWORDCHAR = 0x00CC, EM_EMPTYUNDOBUFFER = 0x00CD,
                      EM_SETREADONLY = 0x00CF, EM_GETPASSWORDCHAR = 0x00D2, EM_GETLIMITTEXT = 0x00D5;
// Edit notifications, sent in the high word of WM_COMMAND's wParam.
inline constexpr WORD EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
                      EN_ERRSPACE = 0x0500, EN_MAXTEXT = 0x0501;

// ---- 4. Static -------------------------------------------------------------------------------
inline constexpr DWORD SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3, SS_BLACKRECT = 0x4,
                       SS_GRAYRECT = 0x5, SS_WHITERECT = 0x6, SS_BLACKFRAME = 0x7, SS_GRAYFRAME = 0x8,
                       SS_WHITEFRAME = 0x9, SS_SIMPLE = 0xB, SS_LEFTNOWORDWRAP = 0xC, SS_OWNERDRAW = 0xD,
                       SS_BITMAP = 0xE, SS_ETCHEDHORZ = 0x10, SS_ETCHEDVERT = 0x11, SS_ETCHEDFRAME = 0x12,
                       SS_TYPEMASK = 0x1F, SS_NOPREFIX = 0x80, SS_NOTIFY = 0x100, SS_CENTERIMAGE = 0x200,
                       SS_SUNKEN = 0x1000;
// Set or get the image of a static control created with SS_ICON or SS_BITMAP.
inline constexpr UINT STM_SETICON = 0x0170, STM_GETICON = 0x0171, STM_SETIMAGE = 0x0172, STM_GETIMAGE = 0x0173;
// Static notifications, sent only when the control has SS_NOTIFY.
inline constexpr WORD STN_CLICKED = 0, STN_DBLCLK = 1;

// ---- 5. List box -----------------------------------------------------------------------------
inline constexpr DWORD LBS_NOTIFY = 0x1, LBS_SORT = 0x2, LBS_MULTIPLESEL = 0x8, LBS_HASSTRINGS = 0x40,
                       LBS_NOINTEGRALHEIGHT = 0x100, LBS_EXTENDEDSEL = 0x800;
// List box messages. Indexes are 0-based, and failures return LB_ERR.
inline constexpr UINT LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
                      LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185, LB_SETCURSEL = 0x0186, LB_GETSEL = 0x0187,
                      LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B,
                      LB_SELECTSTRING = 0x018C, LB_GETTOPINDEX = 0x018E, LB_FINDSTRING = 0x018F,
                      LB_GETSELCOUNT = 0x0190, LB_GETSELITEMS = 0x0191, LB_SETTOPINDEX = 0x0197,
                      LB_GETITEMDATA = 0x0199, LB_SETITEMDATA = 0x019A, LB_FINDSTRINGEXACT = 0x01A2;
// Negative, so it is told apart from every valid 0-based index.
inline constexpr LRESULT LB_ERR = -1;
// List box notifications in WM_COMMAND's high word. Most require LBS_NOTIFY on the list.
inline constexpr WORD LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;

// ---- 6. Combo box ----------------------------------------------------------------------------
inline constexpr DWORD CBS_SIMPLE = 0x1, CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3, CBS_OWNERDRAWFIXED = 0x10,
                       CBS_AUTOHSCROLL = 0x40, CBS_SORT = 0x100, CBS_HASSTRINGS = 0x200;
// Combo box messages. CBS_DROPDOWNLIST is 3, the bits of CBS_SIMPLE and CBS_DROPDOWN combined, so
// styles are compared as (style & 3) == CBS_DROPDOWNLIST: a test such as style & CBS_DROPDOWN is
// also true for a drop-down list.
inline constexpr UINT CB_GETEDITSEL = 0x0140, CB_LIMITTEXT = 0x0141, CB_SETEDITSEL = 0x0142, CB_ADDSTRING = 0x0143,
                      CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148,
                      CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B,
                      CB_FINDSTRING = 0x014C, CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E, CB_SHOWDROPDOWN = 0x014F,
                      CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151, CB_GETDROPPEDSTATE = 0x0157,
                      CB_FINDSTRINGEXACT = 0x0158;
// Returned by combo messages that fail. CB_GETCURSEL also returns it when nothing is selected.
inline constexpr LRESULT CB_ERR = -1;
// Combo notifications in WM_COMMAND's high word, with the combo's id in the low word.
inline constexpr WORD CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
                      CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;

// ---- WM_NOTIFY codes shared by the common controls -----------------------------------------
inline constexpr UINT NM_OUTOFMEMORY = static_cast<UINT>(-1), NM_CLICK = static_cast<UINT>(-2),
                      NM_DBLCLK = static_cast<UINT>(-3), NM_RETURN = static_cast<UINT>(-4),
                      NM_RCLICK = static_cast<UINT>(-5), NM_SETFOCUS = static_cast<UINT>(-7),
                      NM_KILLFOCUS = static_cast<UINT>(-8);

// ---- 7. List view ----------------------------------------------------------------------------
inline constexpr DWORD LVS_ICON = 0x0, LVS_REPORT = 0x1, LVS_SMALLICON = 0x2, LVS_LIST = 0x3, LVS_TYPEMASK = 0x3,
                       LVS_SINGLESEL = 0x4, LVS_SHOWSELALWAYS = 0x8, LVS_SORTASCENDING = 0x10,
                       LVS_SORTDESCENDING = 0x20, LVS_OWNERDATA = 0x1000, LVS_NOCOLUMNHEADER = 0x4000;
// Extended list view styles, set through LVM_SETEXTENDEDLISTVIEWSTYLE rather than the window
// style.
inline constexpr DWORD LVS_EX_GRIDLINES = 0x1, LVS_EX_CHECKBOXES = 0x4, LVS_EX_TRACKSELECT = 0x8,
                       LVS_EX_HEADERDRAGDROP = 0x10, LVS_EX_FULLROWSELECT = 0x20, LVS_EX_ONECLICKACTIVATE = 0x40;
// List view messages are offsets from this base. For example, LVM_INSERTITEMA is 0x1007. DTM_FIRST
// has the same value, so the meaning depends on the receiving control's class.
inline constexpr UINT LVM_FIRST = 0x1000;
// LVS_TYPEMASK (3) extracts the view from the style: a style of 0x0015 gives 1, LVS_REPORT.
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4, LVM_GETITEMA = LVM_FIRST + 5, LVM_SETITEMA = LVM_FIRST + 6,
                      LVM_INSERTITEMA = LVM_FIRST + 7, LVM_DELETEITEM = LVM_FIRST + 8,
                      LVM_DELETEALLITEMS = LVM_FIRST + 9, LVM_GETNEXTITEM = LVM_FIRST + 12,
                      LVM_ENSUREVISIBLE = LVM_FIRST + 19, LVM_REDRAWITEMS = LVM_FIRST + 21,
                      LVM_GETCOLUMNA = LVM_FIRST + 25, LVM_SETCOLUMNA = LVM_FIRST + 26,
                      LVM_INSERTCOLUMNA = LVM_FIRST + 27, LVM_DELETECOLUMN = LVM_FIRST + 28,
                      LVM_GETCOLUMNWIDTH = LVM_FIRST + 29, LVM_SETCOLUMNWIDTH = LVM_FIRST + 30,
                      LVM_GETTOPINDEX = LVM_FIRST + 39, LVM_GETCOUNTPERPAGE = LVM_FIRST + 40,
                      LVM_SETITEMSTATE = LVM_FIRST + 43, LVM_GETITEMSTATE = LVM_FIRST + 44,
                      LVM_GETITEMTEXTA = LVM_FIRST + 45, LVM_SETITEMTEXTA = LVM_FIRST + 46,
                      LVM_SETITEMCOUNT = LVM_FIRST + 47, LVM_GETSELECTEDCOUNT = LVM_FIRST + 50,
                      LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54, LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55,
                      LVM_GETSELECTIONMARK = LVM_FIRST + 66, LVM_SETSELECTIONMARK = LVM_FIRST + 67;
// Mask bits saying which LVITEMA fields a message reads or fills.
inline constexpr UINT LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8;
// State bits of an item, used in state and stateMask.
inline constexpr UINT LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2;
// Search flags for LVM_GETNEXTITEM. LVNI_ALL is 0, meaning no restriction.
inline constexpr UINT LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2;
// Mask bits saying which LVCOLUMNA fields are valid.
inline constexpr UINT LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8;
inline constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2;
// Notification codes are negative values cast to UINT and compared with NMHDR's code. Each family
// has its own range, so list view (-100 and below), tab (-550 and below) and date-time (-753 and
// below) codes never collide with the NM_ codes from -1 to -8.
inline constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100), LVN_ITEMCHANGED = static_cast<UINT>(-101),
                      LVN_INSERTITEM = static_cast<UINT>(-102), LVN_DELETEITEM = static_cast<UINT>(-103),
                      LVN_DELETEALLITEMS = static_cast<UINT>(-104), LVN_COLUMNCLICK = static_cast<UINT>(-108),
                      LVN_ODCACHEHINT = static_cast<UINT>(-113), LVN_ITEMACTIVATE = static_cast<UINT>(-114),
                      LVN_GETDISPINFOA = static_cast<UINT>(-150), LVN_KEYDOWN = static_cast<UINT>(-155);
// mask decides which fields are used. A text read must supply pszText with cchTextMax characters
// of room.
struct LVITEMA {
  UINT mask = 0;
  int iItem = 0, iSubItem = 0;
  UINT state = 0, stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
  int iIndent = 0;
};
// cx is the column width. fmt takes an LVCFMT_ value.
struct LVCOLUMNA {
  UINT mask = 0;
  int fmt = 0, cx = 0;
  char* pszText = nullptr;
  int cchTextMax = 0, iSubItem = 0;
};
// iItem defaults to -1, meaning no item, as used by notifications that are not about a single row.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1, iSubItem = 0;
  UINT uNewState = 0, uOldState = 0, uChanged = 0;
  POINT ptAction;
  LPARAM lParam = 0;
};
// Carries the same data as NMLISTVIEW, plus the modifier keys that were down at activation in
// uKeyFlags.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem = -1, iSubItem = 0;
  UINT uNewState = 0, uOldState = 0, uChanged = 0;
  POINT ptAction;
  LPARAM lParam = 0;
  UINT uKeyFlags = 0;
};
// Sent with LVN_GETDISPINFOA, for example by an LVS_OWNERDATA list that asks its owner to fill
// item's requested fields.
struct NMLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
};
// The range of items an LVS_OWNERDATA list is about to show, sent with LVN_ODCACHEHINT.
struct NMLVCACHEHINT {
  NMHDR hdr;
  int iFrom = 0, iTo = 0;
};
// wVKey is the virtual key pressed in the list.
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};

// ---- 8. Tab control --------------------------------------------------------------------------
inline constexpr UINT TCM_FIRST = 0x1300;
// Tab messages are offsets from TCM_FIRST. For example, TCM_SETCURSEL is 0x130C.
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4, TCM_GETITEMA = TCM_FIRST + 5, TCM_SETITEMA = TCM_FIRST + 6,
                      TCM_INSERTITEMA = TCM_FIRST + 7, TCM_DELETEITEM = TCM_FIRST + 8,
                      TCM_DELETEALLITEMS = TCM_FIRST + 9, TCM_GETITEMRECT = TCM_FIRST + 10,
                      TCM_GETCURSEL = TCM_FIRST + 11, TCM_SETCURSEL = TCM_FIRST + 12, TCM_ADJUSTRECT = TCM_FIRST + 40,
                      TCM_GETCURFOCUS = TCM_FIRST + 47, TCM_SETCURFOCUS = TCM_FIRST + 48;
// Mask bits saying which TCITEMA fields are used.
inline constexpr UINT TCIF_TEXT = 0x1, TCIF_IMAGE = 0x2, TCIF_PARAM = 0x8;
// Tab notifications, sent through WM_NOTIFY.
inline constexpr UINT TCN_KEYDOWN = static_cast<UINT>(-550), TCN_SELCHANGE = static_cast<UINT>(-551),
                      TCN_SELCHANGING = static_cast<UINT>(-552);
// iImage defaults to -1, meaning no image.
struct TCITEMA {
  UINT mask = 0;
  DWORD dwState = 0, dwStateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0, iImage = -1;
  LPARAM lParam = 0;
};

// ---- 9. Date-time picker ---------------------------------------------------------------------
inline constexpr DWORD DTS_SHORTDATEFORMAT = 0x0, DTS_UPDOWN = 0x1, DTS_SHOWNONE = 0x2, DTS_LONGDATEFORMAT = 0x4,
                       DTS_TIMEFORMAT = 0x9, DTS_APPCANPARSE = 0x10, DTS_RIGHTALIGN = 0x20;
// The same base as LVM_FIRST, so DTM_ values repeat LVM_ values and are understood only by a
// date-time picker.
inline constexpr UINT DTM_FIRST = 0x1000;
// DTM_SETSYSTEMTIME and DTM_GETSYSTEMTIME pass a SYSTEMTIME through lParam.
inline constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1, DTM_SETSYSTEMTIME = DTM_FIRST + 2,
                      DTM_GETRANGE = DTM_FIRST + 3, DTM_SETRANGE = DTM_FIRST + 4, DTM_SETFORMATA = DTM_FIRST + 5;
// Results of DTM_GETSYSTEMTIME. GDT_NONE reports the unchecked "no date" state of a DTS_SHOWNONE
// picker.
inline constexpr LRESULT GDT_ERROR = -1, GDT_VALID = 0, GDT_NONE = 1;
// Date-time notifications, sent through WM_NOTIFY.
inline constexpr UINT DTN_DATETIMECHANGE = static_cast<UINT>(-759), DTN_DROPDOWN = static_cast<UINT>(-754),
                      DTN_CLOSEUP = static_cast<UINT>(-753);
// dwFlags holds GDT_VALID or GDT_NONE. st is meaningful only when it is GDT_VALID.
struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags = 0;
  SYSTEMTIME st;
};

// ---- 10. Status bar and progress bar --------------------------------------------------------
inline constexpr DWORD SBARS_SIZEGRIP = 0x100;
// Status bar messages are WM_USER-based and overlap the progress bar's. For example, SB_SETTEXTA
// and PBM_SETRANGE are both WM_USER + 1, so the target's class decides the meaning.
inline constexpr UINT SB_SETTEXTA = WM_USER + 1, SB_GETTEXTA = WM_USER + 2, SB_GETTEXTLENGTHA = WM_USER + 3,
                      SB_SETPARTS = WM_USER + 4, SB_GETPARTS = WM_USER + 6, SB_SIMPLE = WM_USER + 9;
// Drawing flags for SB_SETTEXTA's wParam. SB_SIMPLEID (0xFF) addresses the single part shown in
// simple mode.
inline constexpr WPARAM SBT_NOBORDERS = 0x100, SBT_POPOUT = 0x200, SB_SIMPLEID = 0xFF;
// Progress bar styles: continuous fill and vertical orientation.
inline constexpr DWORD PBS_SMOOTH = 0x1, PBS_VERTICAL = 0x4;
// PBM_SETRANGE packs its limits into 16 bits, while PBM_SETRANGE32 takes full ints in wParam and
// lParam.
inline constexpr UINT PBM_SETRANGE = WM_USER + 1, PBM_SETPOS = WM_USER + 2, PBM_DELTAPOS = WM_USER + 3,
                      PBM_SETSTEP = WM_USER + 4, PBM_STEPIT = WM_USER + 5, PBM_SETRANGE32 = WM_USER + 6,
                      PBM_GETRANGE = WM_USER + 7, PBM_GETPOS = WM_USER + 8;

}  // namespace win
