// The open-file and save-file dialogs (GetOpenFileNameA, GetSaveFileNameA): a folder list to move
// into sub-folders and up, the files of the current folder that match the chosen filter, a file
// name edit and the list of file types. Filters come in the classic double-NUL form
// ("Text\0*.txt\0All\0*.*\0\0") or in the "|" form the application writes
// ("Text(*.txt)|*.txt|All Files(*.*)|*.*||"); patterns are separated by ";" and matched without
// regard to case ("*.*" matches every name). Paths are the system's own ("/" separated).
#pragma once

#include "win/common_dialogs.h"

namespace win {

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize = 0;  // sizeof(OPENFILENAMEA) (or the classic 76 / 88)
  HWND hwndOwner = 0;
  HINSTANCE hInstance = 0;
  const char* lpstrFilter = nullptr;
  char* lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;          // 1-based; in: the filter shown first, out: the one chosen
  char* lpstrFile = nullptr;       // in: initial name (may hold a folder); out: the full path
  DWORD nMaxFile = 0;              // characters, terminator included
  char* lpstrFileTitle = nullptr;  // out: the name without its folder
  DWORD nMaxFileTitle = 0;
  const char* lpstrInitialDir = nullptr;
  const char* lpstrTitle = nullptr;  // null: "Open" / "Save As"
  DWORD Flags = 0;
  WORD nFileOffset = 0;               // out: where the name starts in lpstrFile
  WORD nFileExtension = 0;            // out: where the extension starts (after the dot; 0 when none)
  const char* lpstrDefExt = nullptr;  // appended (with a dot) to a name typed without extension
  LPARAM lCustData = 0;
  LPOFNHOOKPROC lpfnHook = nullptr;
  const char* lpTemplateName = nullptr;
  void* pvReserved = nullptr;
  DWORD dwReserved = 0;
  DWORD FlagsEx = 0;
};

inline constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_NOCHANGEDIR = 0x8,
                       OFN_SHOWHELP = 0x10, OFN_ENABLEHOOK = 0x20, OFN_ENABLETEMPLATE = 0x40,
                       OFN_ENABLETEMPLATEHANDLE = 0x80, OFN_NOVALIDATE = 0x100, OFN_ALLOWMULTISELECT = 0x200,
                       OFN_EXTENSIONDIFFERENT = 0x400, OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000,
                       OFN_CREATEPROMPT = 0x2000, OFN_SHAREAWARE = 0x4000, OFN_NOREADONLYRETURN = 0x8000,
                       OFN_NOTESTFILECREATE = 0x10000, OFN_NONETWORKBUTTON = 0x20000, OFN_NOLONGNAMES = 0x40000,
                       OFN_EXPLORER = 0x80000, OFN_NODEREFERENCELINKS = 0x100000, OFN_LONGNAMES = 0x200000,
                       OFN_ENABLESIZING = 0x800000, OFN_DONTADDTORECENT = 0x2000000, OFN_FORCESHOWHIDDEN = 0x10000000;

// Run the dialog modally over hwndOwner. TRUE with the chosen path in lpstrFile; FALSE on cancel
// (CommDlgExtendedError 0) or failure (CDERR_STRUCTSIZE, CDERR_INITIALIZATION for a missing
// buffer, FNERR_BUFFERTOOSMALL with the needed size in the first two bytes of lpstrFile).
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);

}  // namespace win
