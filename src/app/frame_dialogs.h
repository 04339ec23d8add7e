// The main window's dialogs: About, the Error Summary window (TErrorsDlg), the preferences
// dialog (TPreferencesDlg) and the colours dialog (TChangeColorsDlg).
#pragma once

#include "config/preferences.h"
#include "win/types.h"

namespace varo {

void ShowAboutDialog(win::HWND owner);
// The modeless Error Summary window (one at a time).
win::HWND ShowErrorSummary(win::HWND owner);
// The texts the Error Summary shows, in field order ("No error" for an empty record).
void ErrorSummaryTexts(std::string out[4]);

// The preferences dialog: 0 cancelled, 1 OK, 2 saved for the user.
int ShowPreferencesDialog(win::HWND owner);

// The copies the colours dialog edits.
struct ColourChoices {
  long windowBackground = 2;
  int mandatoryFieldsColoring = 1;
  win::COLORREF colours[3] = {};  // special fields, error messages, information messages
};
// The colours dialog over `choices`; true (and the choices changed) on OK.
bool ShowColoursDialog(win::HWND owner, ColourChoices& choices);

}  // namespace varo
