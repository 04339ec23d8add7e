// The common dialogs: open and save file names, colour chooser and print set-up, each built as an
// ordinary modal dialog of the layer (so every display shows it). This header holds what they
// share: the extended error codes of CommDlgExtendedError, the help message they send to their
// owner and the control ids common to all of them. Each dialog has its own header:
// common_dialogs_file.h, common_dialogs_color.h, common_dialogs_print.h.
#pragma once

#include "win/messages.h"

namespace win {

// ---- Extended errors (CommDlgExtendedError) --------------------------------------------------
// 0 after a successful call and after a plain cancel; otherwise the reason the call failed.
inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF, CDERR_GENERALCODES = 0x0000, CDERR_STRUCTSIZE = 0x0001,
                       CDERR_INITIALIZATION = 0x0002, CDERR_NOTEMPLATE = 0x0003, CDERR_NOHINSTANCE = 0x0004,
                       CDERR_LOADSTRFAILURE = 0x0005, CDERR_FINDRESFAILURE = 0x0006, CDERR_LOADRESFAILURE = 0x0007,
                       CDERR_LOCKRESFAILURE = 0x0008, CDERR_MEMALLOCFAILURE = 0x0009, CDERR_MEMLOCKFAILURE = 0x000A,
                       CDERR_NOHOOK = 0x000B, CDERR_REGISTERMSGFAIL = 0x000C;
inline constexpr DWORD PDERR_PRINTERCODES = 0x1000, PDERR_SETUPFAILURE = 0x1001, PDERR_PARSEFAILURE = 0x1002,
                       PDERR_RETDEFFAILURE = 0x1003, PDERR_LOADDRVFAILURE = 0x1004, PDERR_GETDEVMODEFAIL = 0x1005,
                       PDERR_INITFAILURE = 0x1006, PDERR_NODEVICES = 0x1007, PDERR_NODEFAULTPRN = 0x1008,
                       PDERR_DNDMMISMATCH = 0x1009, PDERR_CREATEICFAILURE = 0x100A, PDERR_PRINTERNOTFOUND = 0x100B,
                       PDERR_DEFAULTDIFFERENT = 0x100C;
inline constexpr DWORD FNERR_FILENAMECODES = 0x3000, FNERR_SUBCLASSFAILURE = 0x3001, FNERR_INVALIDFILENAME = 0x3002,
                       FNERR_BUFFERTOOSMALL = 0x3003;
inline constexpr DWORD CCERR_CHOOSECOLORCODES = 0x5000;

// The error of the last common dialog call on this (the UI) thread.
DWORD CommDlgExtendedError();

// The message a common dialog sends to its owner's window procedure when its Help button is
// pressed (RegisterWindowMessageA of this name; wParam the dialog, lParam the caller's structure).
inline constexpr const char* HELPMSGSTRINGA = "commdlg_help";

// Control ids of the common dialogs (the classic ones). The file dialog: edt1 file name, lst1 the
// files of the current folder that match the filter, lst2 the folders (".." then the sub-folders),
// stc1 the current folder, cmb1 the file types, chx1 "Read only". The print dialogs: cmb4 the
// printer, cmb2 the paper size, rad1/rad2 portrait/landscape (set-up) or all/selection (print),
// rad3 pages, edt1/edt2 from/to page, edt3 copies, chx1 print to file, chx2 collate.
inline constexpr int chx1 = 0x0410, chx2 = 0x0411, pshHelp = 0x040E, rad1 = 0x0420, rad2 = 0x0421, rad3 = 0x0422,
                     stc1 = 0x0440, lst1 = 0x0460, lst2 = 0x0461, cmb1 = 0x0470, cmb2 = 0x0471, cmb4 = 0x0473,
                     edt1 = 0x0480, edt2 = 0x0481, edt3 = 0x0482;

namespace detail {
// Shared by the common dialogs' sources.
void SetCommDlgError(DWORD code);
// True when a structure size is ours or the classic 32-bit size callers may still write.
bool CommDlgSizeOk(DWORD given, DWORD ours, DWORD classic32);
// Sends the registered help message to the owner.
void SendCommDlgHelp(HWND owner, HWND dialog, const void* caller);
}  // namespace detail

}  // namespace win
