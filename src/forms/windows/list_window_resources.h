// The dialog resources of the view, lookup, find and expand windows, kept as tables of controls and
// compiled into dialog templates at start-up. Every resource exists under its plain name and with
// the suffix S (the names the forms use while field help is on); the S variants' buttons are of
// the "TAVButton" class, which reports the focus for the status-line hints.
#pragma once

namespace varo {

// Control ids shared by the four windows.
namespace listwin {
inline constexpr int kOK = 1, kCancel = 2, kDelete = 102, kRecalc = 105, kHelp = 106, kClose = 107, kAdd = 108,
                     kEdit = 109, kReport = 199, kMessage = 140, kList = 141;
inline constexpr int kExpandEdit = 109;
// The second ids OK and Cancel buttons have carried in older dialogs: they get the same hints.
inline constexpr int kOKAlt = 139, kCancelAlt = 138;
}  // namespace listwin

// Registers the resources (once per process; later calls do nothing): "ViewDlg", "Lookup0Dlg",
// "Lookup3Dlg", "FindDlg", "ExpandDlg" and their S variants.
void RegisterListWindowResources();

}  // namespace varo
