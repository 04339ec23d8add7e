// Process-wide settings with their compiled defaults.
//
// Precedence, lowest first: the compiled defaults below, the model's option pairs
// (ApplyModelOptions), the configuration file (read by the application), the user's preferences.
// Everything runs on the user-interface thread, so the settings are a plain global object.
#pragma once

#include <array>
#include <string>
#include <variant>

#include "config/security_settings.h"

namespace varo {

// The "Screen Design" metrics of the form layout, in dialog units.
struct ScreenDesign {
  int initDlgX = 30, initDlgY = 20, secPageCascadeXOff = 4;
  int interLblCtrlGap = 4, interCtrlCtrlGap = 4, interCtrlButtGap = 4, interPageButtGap = 4;
  int interCtrlHeight = 2, interRadioButtGap = 2, interRadioButtHeight = 0;
  int thinGroupBoxHeight = 24;
  int leftGap = 4, rightGap = 4, topGap = 2, bottomGap = 2;
  int defLabelWidth = 60, defAEDButtWidth = 32, firstBoolGap = 4;
  int smallListBoxHeight = 60, largeListBoxHeight = 112;
  int smallInterButtHeight = 4, largeInterButtHeight = 12;
  int normDlgWidth = 360, secPageDlgWidth = 60, normHeight = 12, comboBoxHeight = 60, labelHeight = 8;
  int labelYOff = 2, viewCol1Off = 50, viewButtWidth = 110, viewLabelWidth = 80;
  int runCol1Off = 120, runButtWidth = 110, runLabelWidth = 60;
  int expandButtWidth = 16, popupButtWidth = 12, toOneButtWidth = 12, pageButtWidth = 12, openUpButtWidth = 16;
  int bottomButtWidth = 30, bottomButtHeight = 12, msgYOff = 2;
  int beforeDivLineHeight = 4, afterDivLineHeight = 3, leftDivLineGap = 4, rightDivLineGap = 4;
  int groupYOff = 0, firstRadioButtXOff = 4, firstRadioButtYOff = 10;
  int normChWidth = 4, radioButtChExtra = 4, editCtrlChExtra = 2, edtblComboBoxChExtra = 6, checkBoxChExtra = 4;
  int vcrButtWidth = 12, vcrButtHeight = 12, interVcrButtGap = 2;
  // The width of the "Browse" button and the extra characters of a drop-list combo box have no
  // key; the drop-list gets the editable combo box's default room for its arrow.
  int browseButtWidth = 48;
  int comboBoxChExtra = 6;
};

// One "Screen Design" key and the metric it sets, in the order the keys are read.
struct ScreenDesignKey {
  const char* key;
  int ScreenDesign::*member;
};
inline constexpr int kScreenDesignKeyCount = 57;
const std::array<ScreenDesignKey, kScreenDesignKeyCount>& ScreenDesignKeys();

// A window class as the dialog templates name it: a predefined class atom (0x80..0x85) or a name.
using ControlClass = std::variant<unsigned, std::string>;

// The classes the generated forms use, indexed by role rather than spelled at each call.
enum class ControlRole {
  PushButton,
  CheckBox,
  RadioButton,
  GroupBox,
  OtherButton,
  Edit,
  Static,
  ListBox,
  ScrollBar,
  ComboBox,
  DatePicker,
  EditName,
  EditName2,
  IntegerEdit,
  RealEdit,
  Count
};
inline constexpr int kControlRoleCount = static_cast<int>(ControlRole::Count);

// The named dialogs whose template names change with field help.
enum class NamedDialog { About, Errors, View, Lookup0, Lookup3, Find, Expand, Preferences, ChangeColors, Count };
inline constexpr int kNamedDialogCount = static_cast<int>(NamedDialog::Count);

struct Settings {
  // "General"
  int recListCacheSize = 1024;
  int show = 0;
  int loginTimeOut = 60;  // minutes
  std::string dateFormat = "DD/MM/YY";
  std::string timeFormat = "HH24:MI:SS";
  std::string timeStampFormat = "DD/MM/YY:HH24:MI:SS";
  // "VELLUM": the external report program
  std::string vellumFilename = "VELLUMW.EXE";
  std::string vellumOptions;
  int vellumShow = 1;
  std::string vellumVersion = "32";
  // "Run"
  int runShow = 1;
  // "Screen Design"
  ScreenDesign screen;
  // "Security"
  SecuritySettings security;

  // Model options
  bool useForUpdateClause = false;
  bool odbcLogin = false;
  int odbcTruncSpaces = 0;  // 4 or 0; kept, not consulted
  bool orderByInMemory = false;
  bool disableResetAfterStore = false;
  bool multiPartIndexes = false;
  std::string fontName = "MS Sans Serif";
  int fontSize = 8;
  bool fieldHelp = false;

  // Classes of the generated forms' controls, and the template names of the named dialogs.
  std::array<ControlClass, kControlRoleCount> controlClasses = DefaultControlClasses();
  std::array<std::string, kNamedDialogCount> dialogNames = DefaultDialogNames();

  const ControlClass& ClassFor(ControlRole role) const { return controlClasses[static_cast<int>(role)]; }
  const std::string& DialogName(NamedDialog d) const { return dialogNames[static_cast<int>(d)]; }

  static std::array<ControlClass, kControlRoleCount> DefaultControlClasses();
  static std::array<std::string, kNamedDialogCount> DefaultDialogNames();
};

// The one settings object of the process.
Settings& GlobalSettings();
// Restores every setting to its compiled default (tests, and the start of a run).
void ResetSettings();

// True when a model option value means yes: its first character is T, t, Y, y or 1.
bool OptionIsTrue(const std::string& value);
// The whole number made of the text's leading digits (0 when there are none).
int LeadingNumber(const std::string& text);

}  // namespace varo
