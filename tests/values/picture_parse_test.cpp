// ParseDateTime: elements, separators, ranges, the century rule, left-over text or picture.
#include <gtest/gtest.h>

#include "config/settings.h"
#include "values/picture.h"

namespace varo {
namespace {

// expected is compared only when ok says the parse should succeed.
struct ParseRow {
  const char* text;
  const char* picture;
  bool ok;
  DateTime expected;
};

// Passing a fixed year keeps the table's results independent of the real clock, which
// CenturyFollowsTheClock covers instead.
constexpr int kNow = 2026;  // the current year for the century rule

TEST(PictureParse, Table) {
  // Reset so the empty-picture row parses against the standard default date picture.
  ResetSettings();
  // The text's separators need not match the picture's: dashes and tabs match slashes and spaces
  // match dashes, but a dot does not match a dash; days are checked only against 1 to 31; a time
  // alone gets the date 1901-01-01; the AM or PM in the text decides, so 12 am is hour 0.
  const ParseRow rows[] = {
      {"05/03/24", "DD/MM/YY", true, {1924, 3, 5}},
      {"05/03/2024", "DD/MM/YYYY", true, {2024, 3, 5}},
      {"5-3-2024", "DD/MM/YYYY", true, {2024, 3, 5}},
      {"5 3 2024", "DD-MM-YYYY", true, {2024, 3, 5}},
      {"5\t3\t2024", "DD/MM/YYYY", true, {2024, 3, 5}},
      {"31/02/2024", "DD/MM/YYYY", true, {2024, 2, 31}},
      {"14:07:09", "HH24:MI:SS", true, {1901, 1, 1, 14, 7, 9}},
      {"02:07 PM", "HH:MI AM", true, {1901, 1, 1, 14, 7, 0}},
      {"12:30 am", "HH12:MI PM", true, {1901, 1, 1, 0, 30, 0}},
      {"PM 12:30", "AM HH:MI", true, {1901, 1, 1, 12, 30, 0}},
      {"pm 03:00", "AM HH:MI", true, {1901, 1, 1, 15, 0, 0}},
      {"03:00 P.M.", "HH:MI A.M.", true, {1901, 1, 1, 15, 0, 0}},
      {"03:00 a.m", "HH:MI P.M", true, {1901, 1, 1, 3, 0, 0}},
      {"0024-01-01", "YYYY-MM-DD", true, {2024, 1, 1}},
      {"999-01-01", "YYYY-MM-DD", true, {2999, 1, 1}},
      {"024", "YYY", true, {1024, 1, 1}},
      {"7", "Y", true, {1997, 1, 1}},
      {"5 march 2024", "DD MONTH YYYY", true, {2024, 3, 5}},
      {"5 SEP 2024", "DD MON YYYY", true, {2024, 9, 5}},
      {"5 September 2024", "DD MONTH YYYY", true, {2024, 9, 5}},
      {"2024.03.05", "YYYY.MM.DD", true, {2024, 3, 5}},
      {"05/03/2024 14:07", "DD/MM/YYYY HH24:MI", true, {2024, 3, 5, 14, 7, 0}},
      {"050324", "DDMMYY", true, {1924, 3, 5}},
      {"", "", false, {}},  // the default picture is left over
      // Failures.
      {"05/03", "DD/MM/YYYY", false, {}},
      {"05/03/2024 x", "DD/MM/YYYY", false, {}},
      {"32/01/2024", "DD/MM/YYYY", false, {}},
      {"00/01/2024", "DD/MM/YYYY", false, {}},
      {"01/13/2024", "DD/MM/YYYY", false, {}},
      {"01/00/2024", "DD/MM/YYYY", false, {}},
      {"24:00", "HH24:MI", false, {}},
      {"13:00", "HH:MI", false, {}},
      {"00:00", "HH12:MI", false, {}},
      {"10:60", "HH24:MI", false, {}},
      {"10:10:60", "HH24:MI:SS", false, {}},
      {"10:10 XM", "HH:MI AM", false, {}},
      {"5 Mars 2024", "DD MONTH YYYY", false, {}},  // a whole name is needed
      {"2024.03.05", "YYYY-MM-DD", false, {}},
      {"5 Smarch 2024", "DD MONTH YYYY", false, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "'" << r.text << "' by '" << r.picture << "'");
    // out starts with marker values so that a failed parse can be shown to write nothing.
    DateTime out{1, 2, 3, 4, 5, 6};
    const bool ok = ParseDateTime(r.text, r.picture, out, PictureKind::Date, kNow);
    EXPECT_EQ(ok, r.ok);
    // A mismatch in ok is already reported above, so fields are compared only when both agree on
    // success.
    if (r.ok && ok) {
      EXPECT_EQ(out, r.expected);
    } else if (!ok) {
      EXPECT_EQ(out, (DateTime{1, 2, 3, 4, 5, 6}));  // untouched on failure
    }
  }
}

TEST(PictureParse, DefaultsAndPrefix) {
  ResetSettings();
  DateTime out;
  // An empty picture parses with the default date picture, and with kNow 2026 the year 24 again
  // becomes 1924.
  ASSERT_TRUE(ParseDateTime("05/03/24", "", out, PictureKind::Date, kNow));
  EXPECT_EQ(out, (DateTime{1924, 3, 5}));
  // A bare @Z prefix falls back to the default time picture.
  ASSERT_TRUE(ParseDateTime("14:07:09", "@Z", out, PictureKind::Time, kNow));
  EXPECT_EQ(out, (DateTime{1901, 1, 1, 14, 7, 9}));
  ASSERT_TRUE(ParseDateTime("05/03/24:14:07:09", "", out, PictureKind::Timestamp, kNow));
  EXPECT_EQ(out, (DateTime{1924, 3, 5, 14, 7, 9}));
  // The prefix and the space after it are skipped before YYYY.
  ASSERT_TRUE(ParseDateTime("2024", "@M YYYY", out, PictureKind::Date, kNow));
  EXPECT_EQ(out.year, 2024);
}

TEST(PictureParse, CenturyFollowsTheClock) {
  DateTime out;
  // Without the year argument the century comes from LocalNow, so only the century and the last
  // two digits are checked.
  ASSERT_TRUE(ParseDateTime("0024-01-01", "YYYY-MM-DD", out, PictureKind::Date));
  EXPECT_EQ(out.year / 100, LocalNow().year / 100);
  EXPECT_EQ(out.year % 100, 24);
}

TEST(PictureParse, IntoSystemTimeKeepsWeekdayAndMilliseconds) {
  // The weekday and milliseconds are set beforehand to show that parsing leaves them alone.
  SystemTime st;
  st.dayOfWeek = 6;
  st.milliseconds = 321;
  ASSERT_TRUE(ParseToSystemTime("05/03/2024 14:07:09", "DD/MM/YYYY HH24:MI:SS", st));
  EXPECT_EQ(st.year, 2024);
  EXPECT_EQ(st.month, 3);
  EXPECT_EQ(st.day, 5);
  EXPECT_EQ(st.hour, 14);
  EXPECT_EQ(st.minute, 7);
  EXPECT_EQ(st.second, 9);
  EXPECT_EQ(st.dayOfWeek, 6);
  EXPECT_EQ(st.milliseconds, 321);
  // A failed parse keeps the fields from the earlier successful one.
  EXPECT_FALSE(ParseToSystemTime("bad", "DD/MM/YYYY", st));
  EXPECT_EQ(st.year, 2024);
}

// What the formatter writes with a numeric picture, the parser reads back.
TEST(PictureParse, RoundTripsNumericPictures) {
  const char* pictures[] = {"DD/MM/YYYY HH24:MI:SS", "YYYY-MM-DD", "DD MONTH YYYY HH:MI AM",
                            "DD-MON-YYYY HH12:MI:SS PM", "MM/DD/YYYY"};
  const DateTime dates[] = {{2024, 3, 5, 14, 7, 9}, {1999, 12, 31, 0, 0, 0}, {2000, 2, 29, 12, 59, 59}};
  // Every pairing of picture and date is formatted and then parsed back.
  for (const char* picture : pictures) {
    for (const DateTime& dt : dates) {
      DateTime out;
      const std::string text = FormatDateTime(picture, dt);
      // Parsing as a timestamp reads both the date and the time elements.
      ASSERT_TRUE(ParseDateTime(text, picture, out, PictureKind::Timestamp, kNow)) << text;
      DateTime expected = dt;
      // Parts the picture cannot carry come back as 0: MM/DD/YYYY turns 2000-02-29 12:59:59 into
      // 2000-02-29 00:00:00, and a picture without SS loses only the seconds.
      if (std::string_view(picture).find("SS") == std::string_view::npos) expected.second = 0;
      if (std::string_view(picture).find("HH") == std::string_view::npos) expected.hour = expected.minute = 0;
      EXPECT_EQ(out, expected) << picture << " " << text;
    }
  }
}

}  // namespace
}  // namespace varo
