// The settings object, the order of the screen-design keys, and small option helpers.
#include "config/settings.h"

#include <cctype>
#include <climits>

namespace varo {

// `ClassFor` indexes this array by the `ControlRole` value, so the order must follow the enum.
// There are fifteen entries for fifteen roles, and the first five share one atom.
std::array<ControlClass, kControlRoleCount> Settings::DefaultControlClasses() {
  return {
      ControlClass{0x80u},
      ControlClass{0x80u},
      ControlClass{0x80u},
      ControlClass{0x80u},
      ControlClass{0x80u},  // push, check, radio, group, other button
      ControlClass{0x81u},  // edit
      ControlClass{0x82u},  // static
      ControlClass{0x83u},  // list box
      ControlClass{0x84u},  // scroll bar
      ControlClass{0x85u},  // combo box
      ControlClass{std::string("SysDateTimePick32")},
      ControlClass{std::string("Edit")},
      ControlClass{std::string("Edit")},
      ControlClass{std::string("IntegerEdit")},
      ControlClass{std::string("RealEdit")},
  };
}

// Nine names in `NamedDialog` order, because `DialogName` indexes by the enum's value.
std::array<std::string, kNamedDialogCount> Settings::DefaultDialogNames() {
  return {"AboutDlg", "ErrorsDlg", "ViewDlg",        "Lookup0Dlg",     "Lookup3Dlg",
          "FindDlg",  "ExpandDlg", "PreferencesDlg", "ChangeColorsDlg"};
}

// Built once, on the first call. Each metric is written through its member pointer, so every name
// must stay paired with the member it names. The 57 entries fill the array exactly.
const std::array<ScreenDesignKey, kScreenDesignKeyCount>& ScreenDesignKeys() {
  using S = ScreenDesign;
  // Down the left column of the metrics table, then down the right one.
  static const std::array<ScreenDesignKey, kScreenDesignKeyCount> keys = {{
      {"Init_Dlg_X", &S::initDlgX},
      {"Init_Dlg_Y", &S::initDlgY},
      {"Sec_Page_Cascade_X_Off", &S::secPageCascadeXOff},
      {"Inter_Lbl_Ctrl_Gap", &S::interLblCtrlGap},
      {"Inter_Ctrl_Ctrl_Gap", &S::interCtrlCtrlGap},
      {"Inter_Ctrl_Butt_Gap", &S::interCtrlButtGap},
      {"Inter_Page_Butt_Gap", &S::interPageButtGap},
      {"Inter_Ctrl_Height", &S::interCtrlHeight},
      {"Inter_Radio_Butt_Gap", &S::interRadioButtGap},
      {"Inter_Radio_Butt_Height", &S::interRadioButtHeight},
      {"Thin_Group_Box_Height", &S::thinGroupBoxHeight},
      {"Left_Gap", &S::leftGap},
      {"Right_Gap", &S::rightGap},
      {"Top_Gap", &S::topGap},
      {"Bottom_Gap", &S::bottomGap},
      {"Def_Label_Width", &S::defLabelWidth},
      {"Def_AED_Butt_Width", &S::defAEDButtWidth},
      {"First_Bool_Gap", &S::firstBoolGap},
      {"Small_List_Box_Height", &S::smallListBoxHeight},
      {"Large_List_Box_Height", &S::largeListBoxHeight},
      {"Small_Inter_Butt_Height", &S::smallInterButtHeight},
      {"Large_Inter_Butt_Height", &S::largeInterButtHeight},
      {"Norm_Dlg_Width", &S::normDlgWidth},
      {"Sec_Page_Dlg_Width", &S::secPageDlgWidth},
      {"Norm_Height", &S::normHeight},
      {"Combo_Box_Height", &S::comboBoxHeight},
      {"Label_Height", &S::labelHeight},
      {"Label_Y_Off", &S::labelYOff},
      {"View_Col1_Off", &S::viewCol1Off},
      {"View_Butt_Width", &S::viewButtWidth},
      {"View_Label_Width", &S::viewLabelWidth},
      {"Run_Col1_Off", &S::runCol1Off},
      {"Run_Butt_Width", &S::runButtWidth},
      {"Run_Label_Width", &S::runLabelWidth},
      {"Expand_Butt_Width", &S::expandButtWidth},
      {"Popup_Butt_Width", &S::popupButtWidth},
      {"To_One_Butt_Width", &S::toOneButtWidth},
      {"Page_Butt_Width", &S::pageButtWidth},
      {"Open_Up_Butt_Width", &S::openUpButtWidth},
      {"Bottom_Butt_Width", &S::bottomButtWidth},
      {"Bottom_Butt_Height", &S::bottomButtHeight},
      {"Msg_Y_Off", &S::msgYOff},
      {"Before_Div_Line_Height", &S::beforeDivLineHeight},
      {"After_Div_Line_Height", &S::afterDivLineHeight},
      {"Left_Div_Line_Gap", &S::leftDivLineGap},
      {"Right_Div_Line_Gap", &S::rightDivLineGap},
      {"Group_Y_Off", &S::groupYOff},
      {"First_Radio_Butt_X_Off", &S::firstRadioButtXOff},
      {"First_Radio_Butt_Y_Off", &S::firstRadioButtYOff},
      {"Norm_Ch_Width", &S::normChWidth},
      {"Radio_Butt_Ch_Extra", &S::radioButtChExtra},
      {"Edit_Ctrl_Ch_Extra", &S::editCtrlChExtra},
      {"Edtbl_Combo_Box_Ch_Extra", &S::edtblComboBoxChExtra},
      {"Check_Box_Ch_Extra", &S::checkBoxChExtra},
      {"VCR_Butt_Width", &S::vcrButtWidth},
      {"VCR_Butt_Height", &S::vcrButtHeight},
      {"Inter_VCR_Butt_Gap", &S::interVcrButtGap},
  }};
  return keys;
}

// Constructed on the first call; every caller shares this one object.
Settings& GlobalSettings() {
  static Settings settings;
  return settings;
}

// Assigning a fresh `Settings` restores every member through its default initializer, including
// the control classes, dialog names and security settings.
void ResetSettings() { GlobalSettings() = Settings{}; }

// Only the first character is examined. "Yes", "true" and "10" are true; "No", "0", " Y" with a
// leading blank, and an empty value are false.
bool OptionIsTrue(const std::string& value) {
  if (value.empty()) return false;
  switch (value[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
    case '1': return true;
    default: return false;
  }
}

// No blank or sign is skipped, so "-5" and " 5" give 0, while "12px" gives 12.
int LeadingNumber(const std::string& text) {
  long long n = 0;
  for (char c : text) {
    // The cast to unsigned char keeps `isdigit` defined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    n = n * 10 + (c - '0');
    // Checked after each digit, while n was at most `INT_MAX` before the step, so the long long
    // never overflows. For example, "99999999999" returns `INT_MAX`.
    if (n > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(n);
}

}  // namespace varo
