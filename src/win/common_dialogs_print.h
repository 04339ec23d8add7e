// The print and print set-up dialogs (PrintDlgA). The destinations are the system's print queues
// (`lpstat -e`), or a single "PDF file" destination when the system has none or no print system.
// The choice travels in the classic blocks: hDevNames (DEVNAMES: driver, device, output names)
// and hDevMode (DEVMODEA: orientation, paper, copies, collation), allocated with GlobalAlloc and
// given back on the next call. PD_RETURNDC / PD_RETURNIC return a printer DC for the choice in
// hDC (printing.h: a PDF spooled to the queue, or kept in a file for "PDF file" and print to file).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/common_dialogs.h"
#include "win/global_memory.h"

namespace win {

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGA {
  DWORD lStructSize = 0;  // sizeof(PRINTDLGA) (or the classic 66)
  HWND hwndOwner = 0;
  HGLOBAL hDevMode = 0;   // DEVMODEA; 0 on the first call, then the block the dialog gave back
  HGLOBAL hDevNames = 0;  // DEVNAMES
  HDC hDC = 0;
  DWORD Flags = 0;
  WORD nFromPage = 0, nToPage = 0, nMinPage = 0, nMaxPage = 0, nCopies = 0;
  HINSTANCE hInstance = 0;
  LPARAM lCustData = 0;
  LPPRINTHOOKPROC lpfnPrintHook = nullptr;
  LPSETUPHOOKPROC lpfnSetupHook = nullptr;
  const char* lpPrintTemplateName = nullptr;
  const char* lpSetupTemplateName = nullptr;
  HGLOBAL hPrintTemplate = 0, hSetupTemplate = 0;
};

inline constexpr DWORD PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4,
                       PD_NOPAGENUMS = 0x8, PD_COLLATE = 0x10, PD_PRINTTOFILE = 0x20, PD_PRINTSETUP = 0x40,
                       PD_NOWARNING = 0x80, PD_RETURNDC = 0x100, PD_RETURNIC = 0x200, PD_RETURNDEFAULT = 0x400,
                       PD_SHOWHELP = 0x800, PD_ENABLEPRINTHOOK = 0x1000, PD_ENABLESETUPHOOK = 0x2000,
                       PD_ENABLEPRINTTEMPLATE = 0x4000, PD_ENABLESETUPTEMPLATE = 0x8000, PD_USEDEVMODECOPIES = 0x40000,
                       PD_USEDEVMODECOPIESANDCOLLATE = 0x40000, PD_DISABLEPRINTTOFILE = 0x80000,
                       PD_HIDEPRINTTOFILE = 0x100000, PD_NONETWORKBUTTON = 0x200000;

inline constexpr int CCHDEVICENAME = 32, CCHFORMNAME = 32;

// The leading part of the classic device mode, in its classic order.
struct DEVMODEA {
  char dmDeviceName[CCHDEVICENAME] = {};
  WORD dmSpecVersion = 0x0401, dmDriverVersion = 0, dmSize = 0, dmDriverExtra = 0;
  DWORD dmFields = 0;
  short dmOrientation = 0, dmPaperSize = 0, dmPaperLength = 0, dmPaperWidth = 0, dmScale = 0, dmCopies = 0,
        dmDefaultSource = 0, dmPrintQuality = 0, dmColor = 0, dmDuplex = 0, dmYResolution = 0, dmTTOption = 0,
        dmCollate = 0;
  char dmFormName[CCHFORMNAME] = {};
};
inline constexpr DWORD DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_COPIES = 0x100, DM_COLLATE = 0x8000,
                       DM_FORMNAME = 0x10000;
inline constexpr short DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
inline constexpr short DMPAPER_LETTER = 1, DMPAPER_LEGAL = 5, DMPAPER_A3 = 8, DMPAPER_A4 = 9, DMPAPER_A5 = 11;
inline constexpr short DMCOLLATE_FALSE = 0, DMCOLLATE_TRUE = 1;

// Offsets (in characters from the start of the block) of three NUL-terminated names that follow.
struct DEVNAMES {
  WORD wDriverOffset = 0, wDeviceOffset = 0, wOutputOffset = 0, wDefault = 0;
};
inline constexpr WORD DN_DEFAULTPRN = 0x1;

// PD_RETURNDEFAULT fills the blocks with the default destination without showing anything.
BOOL PrintDlgA(PRINTDLGA* pd);

// The destination offered when the system has no print queue.
inline constexpr const char* kPdfFileDestination = "PDF file";
// The destinations the dialog offers, the default first.
std::vector<std::string> ListPrintDestinations();
// Replaces how the queues are found (tests, displays that know better); an empty function
// restores `lpstat -e`. The source's list is used as given; an empty list means "PDF file" only.
void SetPrintQueueSource(std::function<std::vector<std::string>()> source);

}  // namespace win
