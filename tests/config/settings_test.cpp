// Settings: the screen-design key order, the model option rules and field help.
#include "config/settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/model_options.h"
#include "model/model.h"

namespace varo {
namespace {

// Each key entry must name a distinct string and point at a distinct ScreenDesign member, so that
// no two keys read or write the same field; the name set and the offset set must both end up as
// large as the key list.
TEST(ScreenDesignKeys, EveryMetricHasOneKeyInReadingOrder) {
  std::set<std::string> names;
  std::set<int> offsets;  // where each member points, within one ScreenDesign
  ScreenDesign probe;
  for (const ScreenDesignKey& k : ScreenDesignKeys()) {
    ASSERT_NE(k.key, nullptr);
    names.insert(k.key);
    // Applying the pointer-to-member to one probe object and subtracting the object's address
    // gives the member's byte offset; two keys sharing a member collapse into one set entry and
    // make the size check below fail.
    offsets.insert(
        static_cast<int>(reinterpret_cast<const char*>(&(probe.*(k.member))) - reinterpret_cast<const char*>(&probe)));
  }
  EXPECT_EQ(names.size(), ScreenDesignKeys().size());
  EXPECT_EQ(offsets.size(), ScreenDesignKeys().size());
  EXPECT_STREQ(ScreenDesignKeys().front().key, "Init_Dlg_X");
  // Entries 0 to 26 are the left column in reading order, so inserting or moving a key before this
  // point shifts every later index used here.
  EXPECT_STREQ(ScreenDesignKeys()[27].key, "Label_Y_Off") << "the right column starts here";
  EXPECT_STREQ(ScreenDesignKeys().back().key, "Inter_VCR_Butt_Gap");
  ScreenDesign d;
  // A default-constructed ScreenDesign holds 360 in the member at index 22, which the message
  // names Norm_Dlg_Width.
  EXPECT_EQ(d.*(ScreenDesignKeys()[22].member), 360) << "Norm_Dlg_Width";
}

// Each call starts from a default Settings and a model that carries only the given options, so
// every assertion sees exactly one ApplyModelOptions pass and no state from another call.
Settings Apply(std::initializer_list<ModelOption> options) {
  DataModel m;
  m.options = options;
  Settings s;
  ApplyModelOptions(m, s);
  return s;
}

// True values seen here are "yes", "1", "T", "t" and "Y"; "no" and "" give false.
// ODBC_TRUNC_SPACES stores 4 for true. Numeric options read the leading number, so "250 rows"
// gives 250 and "10pt" gives 10.
TEST(ApplyModelOptions, ValuesAndTheirRules) {
  EXPECT_TRUE(Apply({{"ODBC_LOGIN", "yes"}}).odbcLogin);
  EXPECT_TRUE(Apply({{"ODBC_LOGIN", "1"}}).odbcLogin);
  EXPECT_FALSE(Apply({{"ODBC_LOGIN", "no"}}).odbcLogin);
  EXPECT_FALSE(Apply({{"ODBC_LOGIN", ""}}).odbcLogin);
  EXPECT_FALSE(Apply({{"odbc_login", "T"}}).odbcLogin) << "names are compared exactly";
  // Pairs are applied in list order, so "F" after "T" leaves the flag false.
  EXPECT_FALSE(Apply({{"ODBC_LOGIN", "T"}, {"ODBC_LOGIN", "F"}}).odbcLogin) << "later pair wins";
  EXPECT_EQ(Apply({{"ODBC_TRUNC_SPACES", "true"}}).odbcTruncSpaces, 4);
  EXPECT_EQ(Apply({{"ODBC_TRUNC_SPACES", "false"}}).odbcTruncSpaces, 0);
  for (const char* v : {"Multi", "m", "ALL", "a"}) {
    EXPECT_TRUE(Apply({{"MULTI_PART_INDEXES", v}}).multiPartIndexes) << v;
  }
  EXPECT_FALSE(Apply({{"MULTI_PART_INDEXES", "Yes"}}).multiPartIndexes);
  EXPECT_EQ(Apply({{"RECLIST_CACHE_SIZE", "250 rows"}}).recListCacheSize, 250);
  EXPECT_EQ(Apply({{"DATE_FORMAT", "YYYY-MM-DD"}}).dateFormat, "YYYY-MM-DD");
  // An empty DATE_FORMAT leaves the default picture "DD/MM/YY" in place instead of clearing it.
  EXPECT_EQ(Apply({{"DATE_FORMAT", ""}}).dateFormat, "DD/MM/YY") << "empty keeps the picture";
  EXPECT_EQ(Apply({{"TIMESTAMP_FORMAT", "X"}}).timeStampFormat, "X");
  EXPECT_EQ(Apply({{"FONT_NAME", "Verdana"}, {"FONT_SIZE", "10pt"}}).fontName, "Verdana");
  EXPECT_EQ(Apply({{"FONT_SIZE", "10pt"}}).fontSize, 10);
  EXPECT_TRUE(Apply({{"USE_FOR_UPDATE_CLAUSE", "t"}}).useForUpdateClause);
  EXPECT_TRUE(Apply({{"DISABLE_RESET_AFTER_STORE", "Y"}}).disableResetAfterStore);
  EXPECT_TRUE(Apply({{"ORDER_BY_IN_MEMORY", "1"}}).orderByInMemory);
}

TEST(ApplyModelOptions, FieldHelpSwitchesButtonClassesAndDialogNames) {
  Settings off = Apply({{"FIELD_HELP", "N"}});
  EXPECT_FALSE(off.fieldHelp);
  EXPECT_EQ(off.DialogName(NamedDialog::Find), "FindDlg");
  EXPECT_EQ(std::get<unsigned>(off.ClassFor(ControlRole::PushButton)), 0x80u);

  // The first pair turns field help on and the empty second pair does not turn it off again.
  Settings on = Apply({{"FIELD_HELP", "Y"}, {"FIELD_HELP", ""}});
  EXPECT_TRUE(on.fieldHelp) << "an empty value leaves field help as it was";
  for (ControlRole r :
       {ControlRole::PushButton, ControlRole::CheckBox, ControlRole::RadioButton, ControlRole::GroupBox}) {
    EXPECT_EQ(std::get<std::string>(on.ClassFor(r)), "TAVButton");
  }
  // Only push buttons, check boxes, radio buttons and group boxes switch to the "TAVButton" class;
  // other buttons and edits keep their numeric classes.
  EXPECT_EQ(std::get<unsigned>(on.ClassFor(ControlRole::OtherButton)), 0x80u);
  EXPECT_EQ(std::get<unsigned>(on.ClassFor(ControlRole::Edit)), 0x81u);
  // With field help on, dialog names gain a trailing "S".
  EXPECT_EQ(on.DialogName(NamedDialog::About), "AboutDlgS");
  EXPECT_EQ(on.DialogName(NamedDialog::ChangeColors), "ChangeColorsDlgS");

  // A class already named "button" (any case) is replaced too; an About name ending in B keeps all
  // names.
  DataModel m;
  m.options = {{"FIELD_HELP", "1"}};
  Settings s;
  // A preset string class "Button" is replaced as well, because string classes are matched against
  // "button" without regard to case.
  s.controlClasses[static_cast<int>(ControlRole::CheckBox)] = std::string("Button");
  // An About name ending in lowercase "b" stops the "S" suffix for every dialog, as the View check
  // below shows.
  s.dialogNames[static_cast<int>(NamedDialog::About)] = "AboutDlgb";
  ApplyModelOptions(m, s);
  EXPECT_EQ(std::get<std::string>(s.ClassFor(ControlRole::CheckBox)), "TAVButton");
  EXPECT_EQ(s.DialogName(NamedDialog::About), "AboutDlgb");
  EXPECT_EQ(s.DialogName(NamedDialog::View), "ViewDlg");
}

}  // namespace
}  // namespace varo
