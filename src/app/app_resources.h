// The application's named dialog resources, compiled into templates at start-up: login, database
// connection, script progress, script runner, about, error summary, preferences and colours.
#pragma once

namespace varo {

// Control identifiers the frame's dialogs share with their procedures.
namespace resid {
// LoginDlg
inline constexpr int kLoginUser = 100, kLoginPassword = 101, kMessageLine = 140;
// DATABASECONNECTION
inline constexpr int kConnServer = 100, kConnUser = 101, kConnPassword = 102, kConnTrusted = 103;
// PROCESSING
inline constexpr int kProcHeading = 100, kProcLine = 101, kProcProgress = 102;
// RunScript
inline constexpr int kScriptName = 200, kScriptSelect = 201, kScriptList = 202, kScriptPreview = 203;
// AboutDlg
inline constexpr int kAboutTitle = 100, kAboutMaker = 101, kAboutReport = 103;
// ErrorsDlg
inline constexpr int kErrDb = 121, kErrExpr = 123, kErrRecord = 125, kErrList = 127, kErrRecalc = 105, kErrHelp = 106,
                     kErrClose = 107;
// PreferencesDlg
inline constexpr int kPrefCloseNever = 161, kPrefCloseList = 162, kPrefCloseAlways = 163, kPrefWarnNever = 165,
                     kPrefWarnBlank = 166, kPrefKeysInsert = 169, kPrefKeysUpdate = 170, kPrefKeysAskInsert = 171,
                     kPrefKeysAskUpdate = 172, kPrefAutoFind = 173, kPrefAutoRecalc = 174, kPrefCascadeUpdates = 178,
                     kPrefPromptUpdate = 180, kPrefPromptDelete = 181, kPrefColours = 182, kPrefSkipFind = 183,
                     kPrefSkipView = 184, kPrefSave = 185, kPrefHelp = 106;
// The cascaded deletes' check box: the dialog has none (no delete flow cascades), but its hint is
// kept under its id.
inline constexpr int kPrefCascadeDeletes = 179;
// ChangeColorsDlg
inline constexpr int kColBackSystem = 187, kColBackWhite = 188, kColBackGrey = 189, kColMandOff = 191, kColMand1 = 192,
                     kColMand2 = 193, kColMand3 = 194, kColList = 196, kColChange = 197, kColSample = 198,
                     kColHelp = 106;
}  // namespace resid

// Topics of the help file the application's own dialogs open.
namespace helptopic {
inline constexpr int kErrors = 102, kPrintSetup = 106, kPreferences = 105, kColours = 155;
}  // namespace helptopic

// Registers every resource once (the plain and the "S" names of the named dialogs alike).
void RegisterAppResources();

}  // namespace varo
