// The preferences: compiled defaults, the configuration file's section, the user's rows in
// User_Preferences (read and written with bound parameters), and the colour texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include "config/preferences.h"
#include "edit_fixture.h"
#include "records/preferences_table.h"
#include "support/backend_suite.h"

namespace varo::testing {
namespace {

// Both macros expand to the backend-qualified suite name, so the fixture class and its tests share
// one name.
#define PREF_SUITE VARO_BACKEND_SUITE(Preferences)
#define PREF_TEST(name) TEST_F(PREF_SUITE, name)

// The table has the name the program uses; on the shared PostgreSQL database each test process
// works with users of its own.
class PREF_SUITE : public EditFormTest {
 protected:
  // The result of CREATE TABLE IF NOT EXISTS is ignored, since the table may already be there from
  // another run.
  void SetUp() override {
    EditFormTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    TSqlStatement st(*conn_);
    (void)st.ExecDirect(
        "CREATE TABLE IF NOT EXISTS User_Preferences (USER_ID VARCHAR(30), Pref_Name VARCHAR(60), Pref_Setting "
        "VARCHAR(255))");
    // The process id makes the user ids unique per process, so tests running in parallel on one
    // database don't read each other's rows.
    user_ = "u" + std::to_string(getpid());
    other_ = "o" + std::to_string(getpid());
  }
  void TearDown() override {
    // Only this process's two users are removed; conn_ is checked because SetUp can return before
    // a connection exists.
    if (conn_) Run("DELETE FROM User_Preferences WHERE USER_ID IN ('" + user_ + "', '" + other_ + "')");
    EditFormTest::TearDown();
  }
  std::string user_, other_;
};

PREF_TEST(DefaultsWithoutSectionOrRows) {
  Preferences p;
  // Without a section or rows, every value comes from the compiled defaults; the default
  // background ignores the 0x123456 passed in.
  ReadPreferences(dir_.File("missing.ini"), user_, p);
  EXPECT_EQ(p.ifKeysAreChanged, 2);
  EXPECT_EQ(WindowBackgroundColour(p, 0x123456), 0xC0C0C0u);
  EXPECT_EQ(p.specialFieldsColor, 0xFF0000u);
  EXPECT_EQ(p.mandatoryFieldsColoring, 1);
}

PREF_TEST(UserRowsOverrideTheConfigurationFileForThatUserOnly) {
  // The file sets Auto_Close and a green Special_Fields_Color; user_'s rows then override the
  // colour and Auto_Find.
  const std::string ini = dir_.Write("shop.ini", "[Preferences]\nAuto_Close=1\nSpecial_Fields_Color=00FF00\n");
  ASSERT_TRUE(WriteUserPreference(user_, "Special_Fields_Color", "FF"));
  // "1 (on)" is read as 1: the number at the front of the text counts.
  ASSERT_TRUE(WriteUserPreference(user_, "Auto_Find", "1 (on)"));
  Preferences mine, theirs;
  ReadPreferences(ini, user_, mine);
  ReadPreferences(ini, other_, theirs);
  EXPECT_EQ(mine.specialFieldsColor, 0x0000FFu);  // red: red is the low byte
  EXPECT_EQ(mine.autoFind, 1);
  EXPECT_EQ(mine.autoClose, 1);
  EXPECT_EQ(theirs.specialFieldsColor, 0x00FF00u);
  EXPECT_EQ(theirs.autoFind, 0);
}

// One row per preference key, 16 in all, is written on the first save and updated on later saves,
// so the count stays at 16.
PREF_TEST(SaveWritesSixteenRowsThenUpdatesThem) {
  Preferences p;
  p.warnOnFind = 2;
  p.infoMessagesColor = 0xABCDEF;
  ASSERT_TRUE(SavePreferences(user_, p));
  const std::string count = "SELECT COUNT(*) FROM User_Preferences WHERE USER_ID = '" + user_ + "'";
  EXPECT_EQ(Scalar(count), "16");
  // Colours are stored as hexadecimal text without a prefix.
  EXPECT_EQ(Scalar("SELECT Pref_Setting FROM User_Preferences WHERE USER_ID = '" + user_ +
                   "' AND Pref_Name = 'Info_Messages_Color'"),
            "ABCDEF");
  p.warnOnFind = 0;
  ASSERT_TRUE(SavePreferences(user_, p));
  EXPECT_EQ(Scalar(count), "16");
  Preferences back;
  // An empty file path means the values come only from the defaults and the user's rows.
  ReadPreferences("", user_, back);
  EXPECT_EQ(back.warnOnFind, 0);
  EXPECT_EQ(back.infoMessagesColor, 0xABCDEFu);
  // A name holding a quote is a value like any other.
  ASSERT_TRUE(SetPreferenceText(user_, "Odd'Name", "x' OR '1'='1"));
  // The quote in the name and in the value comes back unchanged; a name with no row returns the
  // given default, 7.
  EXPECT_EQ(GetPreferenceText(user_, "Odd'Name", "none"), "x' OR '1'='1");
  EXPECT_EQ(GetPreferenceInt(user_, "Missing", 7), 7);
}

TEST(PreferenceTexts, ColoursAndNumbers) {
  Preferences p;
  // The lookup by key name ignores case here.
  const PreferenceKey* colour = FindPreferenceKey("special_fields_color");
  ASSERT_NE(colour, nullptr);
  SetPreferenceFromText(*colour, "0x00ff00", p);
  EXPECT_EQ(p.specialFieldsColor, 0x00FF00u);
  SetPreferenceFromText(*colour, "", p);  // empty: unchanged
  EXPECT_EQ(p.specialFieldsColor, 0x00FF00u);
  // The colour is written back as hexadecimal without leading zeros.
  EXPECT_EQ(PreferenceText(*colour, p), "FF00");
  const PreferenceKey* background = FindPreferenceKey("Window_Background");
  SetPreferenceFromText(*background, "-1", p);
  EXPECT_EQ(p.windowBackground, -1);
  // The key table has the same 16 entries that SavePreferences writes.
  EXPECT_EQ(PreferenceKeys().size(), 16u);
}

}  // namespace
}  // namespace varo::testing
