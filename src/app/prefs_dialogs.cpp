// The preferences dialog (TPreferencesDlg) and the colours dialog (TChangeColorsDlg). Both work on
// copies: nothing changes until the preferences dialog ends with OK or Save.
#include <cstddef>
#include <string>

#include "app/app_resources.h"
#include "app/app_state.h"
#include "app/login.h"
#include "app/frame_dialogs.h"
#include "app/main_window.h"
#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/dialogs/window_manager.h"
#include "model/model.h"
#include "records/preferences_table.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;
using win::HWND;

// A check box and a pointer to the int flag it shows, so one loop can both read and write all
// seven flags.
struct FlagControl {
  int id;
  int Preferences::*flag;
};
constexpr FlagControl kFlags[] = {
    {resid::kPrefAutoFind, &Preferences::autoFind},
    {resid::kPrefAutoRecalc, &Preferences::autoRecalc},
    {resid::kPrefCascadeUpdates, &Preferences::allowCascadedUpdates},
    {resid::kPrefPromptUpdate, &Preferences::promptBeforeUpdate},
    {resid::kPrefPromptDelete, &Preferences::promptBeforeDelete},
    {resid::kPrefSkipFind, &Preferences::skipListBoxIfSingleFind},
    {resid::kPrefSkipView, &Preferences::skipListBoxIfSingleView},
};

// The radio buttons of a mode preference and the mode each stands for.
template <class Mode>
struct ModeRadio {
  int id;
  Mode mode;
};
constexpr ModeRadio<AutoCloseMode> kCloseRadios[] = {{resid::kPrefCloseNever, AutoCloseMode::kNever},
                                                     {resid::kPrefCloseList, AutoCloseMode::kFromList},
                                                     {resid::kPrefCloseAlways, AutoCloseMode::kAlways}};
// Only two of the find warnings have a button: "also unindexed" (set in the file) checks none and
// is kept.
constexpr ModeRadio<FindWarning> kWarnRadios[] = {{resid::kPrefWarnNever, FindWarning::kNever},
                                                  {resid::kPrefWarnBlank, FindWarning::kAllBlank}};
constexpr ModeRadio<KeysChangedMode> kKeysRadios[] = {{resid::kPrefKeysInsert, KeysChangedMode::kInsert},
                                                      {resid::kPrefKeysUpdate, KeysChangedMode::kUpdate},
                                                      {resid::kPrefKeysAskInsert, KeysChangedMode::kAskInsert},
                                                      {resid::kPrefKeysAskUpdate, KeysChangedMode::kAskUpdate}};
constexpr ModeRadio<BackgroundMode> kBackgroundRadios[] = {{resid::kColBackSystem, BackgroundMode::kSystem},
                                                           {resid::kColBackWhite, BackgroundMode::kWhite},
                                                           {resid::kColBackGrey, BackgroundMode::kLightGrey}};
constexpr ModeRadio<MandatoryColouringMode> kMandatoryRadios[] = {
    {resid::kColMandOff, MandatoryColouringMode::kOff},
    {resid::kColMand1, MandatoryColouringMode::kLabels},
    {resid::kColMand2, MandatoryColouringMode::kLabelsBold},
    {resid::kColMand3, MandatoryColouringMode::kLabelsAndFields}};

// Checks the button of `mode`; a mode without a button checks none.
template <class Mode, std::size_t N>
void CheckMode(HWND hwnd, const ModeRadio<Mode> (&radios)[N], Mode mode) {
  // It only sets a check and clears no other button of the group.
  for (const ModeRadio<Mode>& r : radios)
    if (r.mode == mode) CheckDlgButton(hwnd, r.id, BST_CHECKED);
}

// The value of the checked button; `none` when no button of the group is checked.
template <class Mode, std::size_t N>
int CheckedMode(HWND hwnd, const ModeRadio<Mode> (&radios)[N], int none) {
  // The first checked button in array order wins; its mode is stored as its preference value.
  for (const ModeRadio<Mode>& r : radios)
    if (IsDlgButtonChecked(hwnd, r.id) == BST_CHECKED) return PreferenceValue(r.mode);
  return none;
}

struct HelpLine {
  int id;
  const char* text;
};
// Status lines for focused controls, found by id in a linear search.
constexpr HelpLine kPrefHelp[] = {
    {resid::kPrefCloseNever, "Don't close an 'Edit' window automatically after a record is entered"},
    {resid::kPrefCloseList, "Only close an 'Edit' window automatically if the form was opened from a list box"},
    {resid::kPrefCloseAlways, "Always an 'Edit' window automatically after a record is entered"},
    {resid::kPrefWarnNever, "Don't prompt if pressing the Find button could start a long search"},
    {resid::kPrefWarnBlank, "Warn if there are no indexed fields filled out or all records will be found (blank form)"},
    {resid::kPrefKeysInsert, "Always insert as a new record if the user has changed the keys before pressing Store"},
    {resid::kPrefKeysUpdate, "Always modify the existing record (including the keys) if the user has changed the keys"},
    {resid::kPrefKeysAskInsert, "Always give user the choice with a message box (making Insert the default)"},
    {resid::kPrefKeysAskUpdate, "Always give user the choice with a message box (making Update the default)"},
    {resid::kPrefAutoFind,
     "Automatically bring up the record details (if the record) exists after the keys are filled out"},
    {resid::kPrefAutoRecalc, "Automatically recalculate calculation fields as necessary as you move between fields"},
    {resid::kPrefCascadeUpdates, "Allow the cascading of a database update operation (if needed)"},
    {resid::kPrefCascadeDeletes, "Allow the cascading of a database delete operation (if needed)"},
    {resid::kPrefPromptUpdate, "Prompt before updating a record (NOTE: cascading operations are always prompted)"},
    {resid::kPrefPromptDelete, "Prompt before deleting a record (NOTE: cascading operations are always prompted)"},
    {resid::kPrefSkipView, "Skip intermediate 'View' window if there is only one (or zero) record(s) to view"},
    {resid::kPrefSkipFind, "Skip intermediate 'Found' window if there is only one record found"},
    {resid::kPrefColours, "Bring up dialog box where you can change the colouring of all the dialog boxes"},
    {IDOK, "Use these Preferences settings for now"},
    {IDCANCEL, "Close the window without changing the Preference settings"},
    {resid::kPrefHelp, "Bring up the help topic for this window"},
};

class TPreferencesDlg : public TBaseDlg {
 public:
  // Proc handles the Save, Colours and Help clicks itself and hands every other message to
  // BaseDlgProc.
  TPreferencesDlg() { dlgProc_ = &TPreferencesDlg::Proc; }

  INT_PTR OnInitDialog(HWND hwnd, UINT, WPARAM, LPARAM) override {
    // The colour settings are copied into copies_, so the colours dialog edits copies_ and the
    // preferences change only in Apply.
    const Preferences& p = UserPreferences();
    copies_.windowBackground = p.windowBackground;
    copies_.mandatoryFieldsColoring = p.mandatoryFieldsColoring;
    copies_.colours[0] = p.specialFieldsColor;
    copies_.colours[1] = p.errorMessagesColor;
    copies_.colours[2] = p.infoMessagesColor;
    // The buttons of what the values do: a hand-edited value shows the mode it acts as, so that
    // OK without a change keeps what the forms do.
    CheckMode(hwnd, kCloseRadios, AutoCloseOf(p));
    CheckMode(hwnd, kWarnRadios, FindWarningOf(p));
    CheckMode(hwnd, kKeysRadios, KeysChangedOf(p));
    // Any nonzero flag shows as checked.
    for (const FlagControl& f : kFlags) CheckDlgButton(hwnd, f.id, p.*f.flag ? BST_CHECKED : BST_UNCHECKED);
    return 1;
  }
  INT_PTR OnActivate(HWND, UINT, WPARAM wParam, LPARAM) override {
    // The help context is set again each time the dialog becomes active, for example on return
    // from the colours dialog, and not on deactivation.
    if (LOWORD(wParam) != WA_INACTIVE) SetHelpContext(helptopic::kPreferences);
    return 1;
  }
  INT_PTR OnControlFocus(HWND, UINT, WPARAM wParam, LPARAM) override {
    const int id = LOWORD(wParam);
    if (id == resid::kPrefSave) {
      // The status names the INI file after the global model's name.
      SetStatusText("Save the Preferences settings permanently (in the '%s.INI' file)", GlobalModel().name.c_str());
      return 1;
    }
    for (const HelpLine& h : kPrefHelp) {
      if (h.id == id) {
        SetStatusText("%s", h.text);
        return 1;
      }
    }
    // Controls without a line clear the status bar.
    SetStatusText("%s", "");
    return 1;
  }
  INT_PTR OnOK(HWND hwnd, UINT, WPARAM, LPARAM) override {
    // Applies and ends with 1, which ShowPreferencesDialog passes on as "OK".
    Apply(hwnd);
    EndDialog(hwnd, 1);
    return 1;
  }
  INT_PTR OnCancel(HWND hwnd, UINT, WPARAM, LPARAM) override {
    EndDialog(hwnd, 0);
    return 1;
  }

 private:
  // The controls into the preferences in force, and the copies become current.
  void Apply(HWND hwnd) {
    Preferences& p = UserPreferences();
    auto checked = [hwnd](int id) { return IsDlgButtonChecked(hwnd, id) == BST_CHECKED; };
    // With no close button checked the value becomes kAlways, and with no keys button checked it
    // becomes kAskUpdate. With no warning button checked the current value is kept, which holds
    // the "also unindexed" value.
    p.autoClose = CheckedMode(hwnd, kCloseRadios, PreferenceValue(AutoCloseMode::kAlways));
    p.warnOnFind = CheckedMode(hwnd, kWarnRadios, p.warnOnFind);
    p.ifKeysAreChanged = CheckedMode(hwnd, kKeysRadios, PreferenceValue(KeysChangedMode::kAskUpdate));
    // Flags are stored as 1 or 0 whatever value they held before.
    for (const FlagControl& f : kFlags) p.*f.flag = checked(f.id) ? 1 : 0;
    // The colour copies are written back even when the colours dialog was never opened or was
    // cancelled; they then equal the values read at start.
    p.windowBackground = copies_.windowBackground;
    p.mandatoryFieldsColoring = copies_.mandatoryFieldsColoring;
    p.specialFieldsColor = copies_.colours[0];
    p.errorMessagesColor = copies_.colours[1];
    p.infoMessagesColor = copies_.colours[2];
  }
  void OnSave(HWND hwnd) {
    // Answering No leaves the dialog open with nothing applied.
    if (MessageBoxA(hwnd, "Are you sure you wish to save these Preferences settings permanently?", "Save Preferences",
                    MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return;
    }
    Apply(hwnd);
    if (!SavePreferences(PreferencesUser())) {
      // Applied for this run, but not kept: the dialog stays open for another try or Cancel.
      MessageBoxA(hwnd, "The Preferences settings could not be saved in the database.", "Save Preferences",
                  MB_OK | MB_ICONSTOP);
      return;
    }
    // Result 2 tells the caller that the settings were also saved.
    EndDialog(hwnd, 2);
  }
  static INT_PTR Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      // Only clicks are handled here. Save and Colours need the dialog object that WindowManager
      // holds for hwnd, so without it they fall through to BaseDlgProc; Help does not need the
      // object.
      auto* self = dynamic_cast<TPreferencesDlg*>(WindowManager().ObjectOf(hwnd));
      if (self && LOWORD(wParam) == resid::kPrefSave) {
        self->OnSave(hwnd);
        return 1;
      }
      if (self && LOWORD(wParam) == resid::kPrefColours) {
        // copies_ is passed by reference: OK in the colours dialog overwrites it, and Cancel
        // leaves it as it was.
        ShowColoursDialog(hwnd, self->copies_);
        return 1;
      }
      if (LOWORD(wParam) == resid::kPrefHelp) {
        SetHelpContext(helptopic::kPreferences);
        // The main window shows the topic when it handles the posted message, using the context
        // set just before.
        PostMessageA(MainWindow(), kMsgShowHelp, 0, 0);
        return 1;
      }
    }
    return BaseDlgProc(hwnd, msg, wParam, lParam);
  }

  // The colour settings under edit. colours[0], [1] and [2] are the special-field, error-message
  // and information-message colours, in that order.
  ColourChoices copies_;
};

class TChangeColorsDlg : public TBaseDlg {
 public:
  // owner_ is written only in OnOK; copies_ holds the edits, so Cancel leaves the caller's choices
  // untouched.
  explicit TChangeColorsDlg(ColourChoices& owner) : owner_(owner), copies_(owner) {
    dlgProc_ = &TChangeColorsDlg::Proc;
  }
  ~TChangeColorsDlg() override {
    // Deletes the last sample brush, which is kept until the next paint or until now.
    if (sampleBrush_) DeleteObject(sampleBrush_);
  }
  INT_PTR OnInitDialog(HWND hwnd, UINT, WPARAM, LPARAM) override {
    // The rows are added in the same order as colours[0..2], so a list index is a colour index.
    for (const char* t : {"Mandatory fields", "Error/warning messages", "Information messages"}) {
      SendDlgItemMessageA(hwnd, resid::kColList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    }
    // The first row starts selected, so the sample shows colours[0] at once.
    SendDlgItemMessageA(hwnd, resid::kColList, LB_SETCURSEL, 0, 0);
    // The buttons of what the values do (a hand-edited value shows the mode it acts as).
    Preferences shown;
    shown.windowBackground = copies_.windowBackground;
    shown.mandatoryFieldsColoring = copies_.mandatoryFieldsColoring;
    CheckMode(hwnd, kBackgroundRadios, WindowBackgroundOf(shown));
    CheckMode(hwnd, kMandatoryRadios, MandatoryColouringModeOf(shown));
    return 1;
  }
  INT_PTR OnCtlColorStatic(HWND hwnd, UINT m, WPARAM w, LPARAM l) override {
    if (GetDlgCtrlID(static_cast<HWND>(l)) == resid::kColSample) {
      const LRESULT sel = SendDlgItemMessageA(hwnd, resid::kColList, LB_GETCURSEL, 0, 0);
      // No selection (a negative result) or an index out of range shows white.
      const COLORREF c = sel >= 0 && sel < 3 ? copies_.colours[sel] : 0xFFFFFF;
      if (sampleBrush_) DeleteObject(sampleBrush_);
      sampleBrush_ = CreateSolidBrush(c);
      SetBkColor(static_cast<HDC>(w), c);
      // The brush must outlive this call, because the system paints with it afterwards. It is
      // therefore kept in sampleBrush_ and replaced on the next paint.
      return static_cast<INT_PTR>(sampleBrush_);
    }
    return TBaseDlg::OnCtlColorStatic(hwnd, m, w, l);
  }
  INT_PTR OnControlFocus(HWND, UINT, WPARAM wParam, LPARAM) override {
    switch (LOWORD(wParam)) {
      case resid::kColList:
        SetStatusText("%s", "This list contains the sort of items in the windows which can be specially coloured.");
        break;
      case resid::kColChange:
        SetStatusText("%s", "Bring up a standard Windows Colours dialog box where you can alter a specific colour");
        break;
      case IDOK: SetStatusText("%s", "Use the colour settings which have been made"); break;
      case IDCANCEL: SetStatusText("%s", "Close this window without changing any settings"); break;
      case resid::kColHelp: SetStatusText("%s", "Bring up the help topic for this window"); break;
      default: SetStatusText("%s", ""); break;
    }
    return 1;
  }
  INT_PTR OnOK(HWND hwnd, UINT, WPARAM, LPARAM) override {
    // With no button checked, the defaults are light grey and "labels and fields".
    copies_.windowBackground = CheckedMode(hwnd, kBackgroundRadios, PreferenceValue(BackgroundMode::kLightGrey));
    copies_.mandatoryFieldsColoring =
        CheckedMode(hwnd, kMandatoryRadios, PreferenceValue(MandatoryColouringMode::kLabelsAndFields));
    // The whole copy goes back, including colours changed through Change.
    owner_ = copies_;
    EndDialog(hwnd, 1);
    return 1;
  }
  INT_PTR OnCancel(HWND hwnd, UINT, WPARAM, LPARAM) override {
    EndDialog(hwnd, 0);
    return 1;
  }

 private:
  void OnChangeColour(HWND hwnd) {
    const LRESULT sel = SendDlgItemMessageA(hwnd, resid::kColList, LB_GETCURSEL, 0, 0);
    // With no row selected there is no colour to change.
    if (sel < 0 || sel >= 3) return;
    COLORREF custom[16];
    // The custom colours start white on each call and are not kept between calls.
    for (COLORREF& c : custom) c = 0xFFFFFF;
    CHOOSECOLORA cc;
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = hwnd;
    cc.rgbResult = copies_.colours[sel];
    cc.lpCustColors = custom;
    // CC_RGBINIT opens on the current colour, and CC_PREVENTFULLOPEN disables the custom-colour
    // part of the dialog.
    cc.Flags = CC_RGBINIT | CC_SHOWHELP | CC_PREVENTFULLOPEN;
    // Set before the colour dialog opens, so its Help button leads to the colours topic.
    SetHelpContext(helptopic::kColours);
    if (ChooseColorA(&cc)) {
      copies_.colours[sel] = cc.rgbResult;
      // Repaints the sample, so OnCtlColorStatic draws it in the new colour; a cancelled choice
      // changes nothing.
      InvalidateRect(GetDlgItem(hwnd, resid::kColSample), nullptr, TRUE);
    }
  }
  static INT_PTR Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
      auto* self = dynamic_cast<TChangeColorsDlg*>(WindowManager().ObjectOf(hwnd));
      if (self && LOWORD(wParam) == resid::kColChange && HIWORD(wParam) == BN_CLICKED) {
        self->OnChangeColour(hwnd);
        return 1;
      }
      if (LOWORD(wParam) == resid::kColList && HIWORD(wParam) == LBN_SELCHANGE) {
        // The sample follows the selected row.
        InvalidateRect(GetDlgItem(hwnd, resid::kColSample), nullptr, TRUE);
        return 1;
      }
    }
    return BaseDlgProc(hwnd, msg, wParam, lParam);
  }

  ColourChoices& owner_;
  ColourChoices copies_;
  HBRUSH sampleBrush_ = 0;
};

}  // namespace

int ShowPreferencesDialog(HWND owner) {
  // The application's resources are registered before each dialog is created.
  RegisterAppResources();
  TPreferencesDlg dlg;
  const INT_PTR r =
      DialogBoxFromResource(&dlg, GlobalSettings().DialogName(NamedDialog::Preferences).c_str(), owner, 0, 0);
  // Returns 1 for OK, 2 for Save, and 0 for any other result, including Cancel.
  return r == 1 || r == 2 ? static_cast<int>(r) : 0;
}

bool ShowColoursDialog(HWND owner, ColourChoices& choices) {
  RegisterAppResources();
  TChangeColorsDlg dlg(choices);
  // True only when the dialog ended with OK, which is also the only case in which `choices` is
  // changed.
  return DialogBoxFromResource(&dlg, GlobalSettings().DialogName(NamedDialog::ChangeColors).c_str(), owner, 0, 0) == 1;
}

}  // namespace varo
