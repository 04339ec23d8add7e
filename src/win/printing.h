// Printing: a printer device context draws onto the pages of a PDF (cairo); EndDoc hands the PDF to
// the print queue (`lp -d QUEUE`, started without a shell) or keeps it in the file the document
// names (DOCINFOA::lpszOutput), or for the "PDF file" destination and print-to-file, in the file
// the user chooses in a save dialog. The painting calls (paint.h) draw on it; coordinates are
// device pixels at 300 per inch from the page's top-left corner.
#pragma once

#include <functional>
#include <string>

#include "win/common_dialogs_print.h"
#include "win/paint.h"

namespace win {

struct DOCINFOA {
  int cbSize = sizeof(DOCINFOA);
  const char* lpszDocName = nullptr;
  const char* lpszOutput = nullptr;  // a file to keep the PDF in (instead of the queue)
  const char* lpszDatatype = nullptr;
  DWORD fwType = 0;
};

inline constexpr int TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14,
                     NUMCOLORS = 24, LOGPIXELSX = 88, LOGPIXELSY = 90, PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111,
                     PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113;
inline constexpr int DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
inline constexpr int SP_ERROR = -1, SP_USERABORT = -3;

// driver "lp" (device: the queue) or "pdf" (the "PDF file" destination); output "FILE:" prints
// to a file. The device mode gives paper, orientation and copies (A4 portrait, 1 copy without).
HDC CreateDCA(const char* driver, const char* device, const char* output, const DEVMODEA* mode);
int StartDocA(HDC dc, const DOCINFOA* doc);  // a job id > 0, or SP_ERROR / SP_USERABORT
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);                    // finishes the PDF and spools or keeps it; SP_ERROR when that failed
int AbortDoc(HDC dc);                  // drops the document
int GetDeviceCaps(HDC dc, int index);  // printer DCs; a window DC answers as a 96 dpi screen

// Replaces how a finished PDF reaches a queue (tests); an empty function restores `lp`. The
// spooler gets the queue, the PDF's path (removed afterwards) and the copies; true when queued.
void SetPrintSpooler(std::function<bool(const std::string& queue, const std::string& pdf, int copies)> spooler);

}  // namespace win
