// The colour chooser (ChooseColorA): sixteen basic colours, the caller's sixteen custom colours and,
// unless the caller prevents it, a part where a colour is defined by its red, green and blue values
// and added to the custom colours. Every swatch is a static control painted through
// WM_CTLCOLORSTATIC, so every display draws the colours; a click on a swatch chooses it.
#pragma once

#include "win/common_dialogs.h"

namespace win {

using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORA {
  DWORD lStructSize = 0;  // sizeof(CHOOSECOLORA) (or the classic 36)
  HWND hwndOwner = 0;
  HWND hInstance = 0;
  COLORREF rgbResult = 0;            // in with CC_RGBINIT: the initial colour; out: the chosen one
  COLORREF* lpCustColors = nullptr;  // 16 colours, read and (on OK) written back
  DWORD Flags = 0;
  LPARAM lCustData = 0;
  LPCCHOOKPROC lpfnHook = nullptr;
  const char* lpTemplateName = nullptr;
};

inline constexpr DWORD CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2, CC_PREVENTFULLOPEN = 0x4, CC_SHOWHELP = 0x8,
                       CC_ENABLEHOOK = 0x10, CC_ENABLETEMPLATE = 0x20, CC_ENABLETEMPLATEHANDLE = 0x40,
                       CC_SOLIDCOLOR = 0x80, CC_ANYCOLOR = 0x100;

// Control ids of the colour chooser.
inline constexpr int kColorBasicFirst = 0x02D0;    // 16 basic swatches: 0x2D0 .. 0x2DF
inline constexpr int kColorCustomFirst = 0x02E0;   // 16 custom swatches: 0x2E0 .. 0x2EF
inline constexpr int kColorDefineButton = 0x02C8;  // "&Define Custom Colors >>"
inline constexpr int kColorSample = 0x02C9;        // the chosen colour
inline constexpr int kColorText = 0x02CA;          // "Red 255, Green 0, Blue 0"
inline constexpr int kColorRedEdit = 0x02C2, kColorGreenEdit = 0x02C3, kColorBlueEdit = 0x02C4;
inline constexpr int kColorAddButton = 0x02C5;  // "&Add to Custom Colors"

// The sixteen basic colours in swatch order.
inline constexpr COLORREF kBasicColors[16] = {
    RGB(0, 0, 0),     RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),  RGB(0, 0, 128), RGB(128, 0, 128),
    RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0),    RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),   RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};

// Runs the chooser modally. TRUE with rgbResult set (and lpCustColors updated); FALSE on cancel
// (CommDlgExtendedError 0) or failure (CDERR_STRUCTSIZE, CDERR_INITIALIZATION without
// lpCustColors).
BOOL ChooseColorA(CHOOSECOLORA* cc);

}  // namespace win
