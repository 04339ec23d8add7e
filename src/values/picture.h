// Pictures of dates, times and time stamps: the display text of a date-time and its reading back.
//
// A picture is a short text of format elements in the manner of SQL date format models (YYYY,
// MONTH, DD, HH24, MI, SS, AM, ...). A picture that begins with "@" carries a prefix of form flags:
// the picture proper is what follows its first blank (leading blanks skipped). An empty picture
// means the default picture of its kind, taken from the settings (Date_Format, Time_Format,
// TimeStamp_Format). Results are owned strings of any length; no picture or text can make the
// formatter or the parser read or write outside its input and output.
#pragma once

#include <string>
#include <string_view>

#include "values/calendar.h"

namespace varo {

enum class PictureKind { Date, Time, Timestamp };

// The picture proper: without an "@" prefix, and the kind's default when empty.
std::string EffectivePicture(std::string_view picture, PictureKind kind);
// The picture without an "@" prefix (no default applied): the number pictures have none.
std::string_view StripPicturePrefix(std::string_view picture);

// Name tables: index 0 is a placeholder, then 1..12 (months) or 1..7 (days, 1 = Sunday).
extern const char* const kMonthNames[13];
extern const char* const kMonthAbbreviations[13];
extern const char* const kDayNames[8];
extern const char* const kDayAbbreviations[8];

// The display text of a date-time by a picture. An empty picture means the default of `kind`.
std::string FormatDateTime(std::string_view picture, const DateTime& dt, PictureKind kind = PictureKind::Timestamp);
std::string FormatDateTime(std::string_view picture, int year, int month, int day, int hour, int minute, int second);

// Reads `text` by the picture into `out`. Reading starts from 1901-01-01 00:00:00; a year below
// 1000 at the end gets the current century. Fails (false, `out` untouched) on a value out of range,
// a literal or AM/PM or month name that does not match, or text or picture left over.
[[nodiscard]] bool ParseDateTime(std::string_view text, std::string_view picture, DateTime& out,
                                 PictureKind kind = PictureKind::Timestamp);
// The same with an explicit current year for the century rule (tests).
[[nodiscard]] bool ParseDateTime(std::string_view text, std::string_view picture, DateTime& out, PictureKind kind,
                                 int currentYear);
// ParseDateTime into a control's date-time record: year, month, day, hour, minute and second are
// written on success; the day of the week and the milliseconds are left as they were.
[[nodiscard]] bool ParseToSystemTime(std::string_view text, std::string_view picture, SystemTime& st,
                                     PictureKind kind = PictureKind::Timestamp);

// Storage texts shown through pictures. The empty text gives the empty text; a TIME text that is
// not 8 characters long, or a TIMESTAMP text not 19 long, gives "?".
std::string SqlDateToDisplay(std::string_view storage, std::string_view picture);
std::string SqlTimeToDisplay(std::string_view storage, std::string_view picture);
std::string SqlTimestampToDisplay(std::string_view storage, std::string_view picture);

}  // namespace varo
