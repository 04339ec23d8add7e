// FormatDateTime element by element, the default pictures and the storage-text display helpers.
#include <gtest/gtest.h>

#include "config/settings.h"
#include "values/picture.h"

namespace varo {
namespace {

class PictureFormat : public testing::Test {
 protected:
  // The settings are global and PrefixAndDefaults changes dateFormat, so resetting before and
  // after each test keeps the default pictures predictable.
  void SetUp() override { ResetSettings(); }
  void TearDown() override { ResetSettings(); }
};

struct FormatRow {
  const char* picture;
  DateTime dt;
  const char* expected;
};

// 5 March 2024 at 14:07:09 is a Tuesday and day 65 of the year.
const DateTime kTuesday{2024, 3, 5, 14, 7, 9};

TEST_F(PictureFormat, Elements) {
  // Upper-case DAY and MONTH are padded to nine characters; FM toggles, so a second FM brings
  // padding and leading zeros back, as FMDD/FMMM gives 5/03; an element's letter case sets its
  // output's case, TH suffix included, as Th gives Rd.
  const FormatRow rows[] = {
      {"DD/MM/YY", kTuesday, "05/03/24"},
      {"FMDD/MM/YYYY", kTuesday, "5/3/2024"},
      {"FMDD/FMMM/YYYY", kTuesday, "5/03/2024"},
      {"DAY, DDTH MONTH YYYY", kTuesday, "TUESDAY  , 05TH MARCH     2024"},
      {"FMDAY, DDth MONTH", kTuesday, "TUESDAY, 5th MARCH"},
      {"Day month Month", kTuesday, "Tuesday   march     March    "},
      {"Dy Mon", kTuesday, "Tue Mar"},
      {"DY dy MON mon", kTuesday, "TUE tue MAR mar"},
      {"HH12:MI AM", kTuesday, "02:07 PM"},
      {"hh:mi am|tt|Am|A.M.|a.m", kTuesday, "02:07 pm|pm|Pm|P.M.|p.m"},
      {"HH:MI PM", {2024, 3, 5, 9, 5, 0}, "09:05 AM"},
      {"HH12 HH", {2024, 3, 5, 0, 0, 0}, "12 12"},
      {"HH12", {2024, 3, 5, 12, 0, 0}, "12"},
      {"HH24:MI:SS", kTuesday, "14:07:09"},
      {"HH24:mm:SS", kTuesday, "14:07:09"},
      {"YYYY", kTuesday, "2024"},
      {"Y,YYY", kTuesday, "2,024"},
      {"Y,YYY", {999, 1, 1}, "0,999"},
      {"FMY,YYY", {999, 1, 1}, "999"},
      {"FMY,YYY", {2005, 1, 1}, "2,5"},
      {"YYY YY Y", kTuesday, "024 24 4"},
      {"CC", kTuesday, "21"},
      {"Q", kTuesday, "1"},
      {"Q", {2024, 12, 1}, "4"},
      {"DDD", kTuesday, "065"},
      {"D", kTuesday, "3"},
      {"WW W", {2024, 3, 15}, "11 3"},
      {"FMWW", {2024, 1, 8}, "2"},
      {"DDTH", {2024, 3, 1}, "01ST"},
      {"DDth", {2024, 3, 2}, "02nd"},
      {"DDTh", {2024, 3, 3}, "03Rd"},
      {"DDTH", {2024, 3, 11}, "11TH"},
      {"DDTH", {2024, 3, 12}, "12TH"},
      {"DDTH", {2024, 3, 21}, "21ST"},
      {"DDTH", {2024, 3, 23}, "23RD"},
      {"TH", kTuesday, "TH"},  // no number written yet: the last number is 0
      {"\"Day \"DD", kTuesday, "Day 05"},
      {"\"a \"\"q\"\" b\"|", kTuesday, "a \"q\" b|"},
      {"\"unterminated DD", kTuesday, "unterminated DD"},
      {"Date: DD", kTuesday, "3ate: 05"},  // unquoted letters are elements
      {"mM", kTuesday, "mM"},
      {"MONTH", {2024, 13, 1}, "?        "},
      {"MON", {2024, 0, 1}, "???"},
      {"FMMONTH", {2024, 9, 1}, "SEPTEMBER"},
  };
  // In "Date: DD" the leading D is the weekday with Sunday as 1, hence 3; HH without 12 or 24 is a
  // 12-hour clock, so midnight prints 12; FM on Y,YYY drops the zeros of 005, giving 2,5.
  for (const auto& r : rows) EXPECT_EQ(FormatDateTime(r.picture, r.dt), r.expected) << r.picture;
}

TEST_F(PictureFormat, PrefixAndDefaults) {
  // An empty picture takes the default for its kind, and a timestamp joins the date and time
  // defaults with a colon.
  EXPECT_EQ(FormatDateTime("", kTuesday, PictureKind::Date), "05/03/24");
  EXPECT_EQ(FormatDateTime("", kTuesday, PictureKind::Time), "14:07:09");
  EXPECT_EQ(FormatDateTime("", kTuesday, PictureKind::Timestamp), "05/03/24:14:07:09");
  // The @Z prefix and the spaces after it are skipped, and a prefix with nothing after it falls
  // back to the default.
  EXPECT_EQ(FormatDateTime("@Z  YYYY", kTuesday, PictureKind::Date), "2024");
  EXPECT_EQ(FormatDateTime("@Z", kTuesday, PictureKind::Date), "05/03/24");
  // Changing the setting changes the default date picture; the fixture restores it afterwards.
  GlobalSettings().dateFormat = "YYYY-MM-DD";
  EXPECT_EQ(FormatDateTime("", kTuesday, PictureKind::Date), "2024-03-05");
  // This overload takes the parts as separate numbers.
  EXPECT_EQ(FormatDateTime("DD.MM.YYYY", 2024, 3, 5, 0, 0, 0), "05.03.2024");
}

// Long pictures of repeated names must simply produce long texts.
TEST_F(PictureFormat, LongPicturesHaveNoLimit) {
  std::string picture;
  for (int i = 0; i < 2000; ++i) picture += "MONTH";
  const std::string out = FormatDateTime(picture, kTuesday);
  // Each MONTH gives "MARCH" padded to 9 characters, so 2000 copies make exactly 18000.
  EXPECT_EQ(out.size(), 2000u * 9);
  EXPECT_EQ(out.substr(0, 9), "MARCH    ");
}

TEST_F(PictureFormat, StorageTextsToDisplay) {
  EXPECT_EQ(SqlDateToDisplay("2024-03-05", ""), "05/03/24");
  EXPECT_EQ(SqlDateToDisplay("2024-03-05", "DD MONTH YYYY"), "05 MARCH     2024");
  // An empty storage text stays empty and ? passes through unchanged.
  EXPECT_EQ(SqlDateToDisplay("", "YYYY"), "");
  EXPECT_EQ(SqlDateToDisplay("?", "YYYY"), "?");
  // A date text holding only a year formats the missing month and day as 00.
  EXPECT_EQ(SqlDateToDisplay("2024", "YYYY-MM-DD"), "2024-00-00");

  EXPECT_EQ(SqlTimeToDisplay("14:07:09", ""), "14:07:09");
  EXPECT_EQ(SqlTimeToDisplay("14:07:09", "HH:MI AM"), "02:07 PM");
  // A time text such as 7:05 does not parse and yields ?.
  EXPECT_EQ(SqlTimeToDisplay("7:05", ""), "?");
  EXPECT_EQ(SqlTimeToDisplay("", ""), "");

  EXPECT_EQ(SqlTimestampToDisplay("2024-03-05 14:07:09", ""), "05/03/24:14:07:09");
  EXPECT_EQ(SqlTimestampToDisplay("2024-03-05 14:07:09", "YYYY DD HH24"), "2024 05 14");
  // A timestamp text without its time part also yields ?.
  EXPECT_EQ(SqlTimestampToDisplay("2024-03-05", ""), "?");
  EXPECT_EQ(SqlTimestampToDisplay("", ""), "");
}

}  // namespace
}  // namespace varo
