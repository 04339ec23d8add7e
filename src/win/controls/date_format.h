// Internal: the date-time picker's format strings: formatting with the position of each field in
// the text, parsing text typed in the same format, and stepping one field.
// Format letters: d dd ddd dddd M MM MMM MMMM y yy yyyy h hh H HH m mm s ss t tt, 'quoted' text.
#pragma once

#include <string>
#include <vector>

#include "win/control_defs.h"

namespace win::detail {

struct DateField {
  char letter = 0;            // d M y h H m s t
  size_t count = 0;           // letters in the format ("dd" is 2)
  size_t start = 0, end = 0;  // its place in the formatted text (bytes)
};

std::string FormatDateTime(const SYSTEMTIME& t, const std::string& format, std::vector<DateField>* fields);
// Reads text written in the format (numbers may have fewer digits, a two-digit year is taken in
// 1930-2029, names of months match in full or by their first three letters, any separator
// matches a separator). Also takes "yyyy-mm-dd [hh:mm[:ss]]" and "hh:mm[:ss]". False when the
// text does not fit or the date is not valid.
[[nodiscard]] bool ParseDateTime(const std::string& text, const std::string& format, const SYSTEMTIME& base,
                                 SYSTEMTIME* out);
// Adds delta to one field, wrapping inside its range (the day stays within its month).
void StepDateField(SYSTEMTIME& t, char letter, int delta);
bool ValidDateTime(const SYSTEMTIME& t);
int DayOfWeek(int y, int m, int d);
int DaysInMonth(int y, int m);

}  // namespace win::detail
