// Number pictures and the date-time picker's display format.
//
// A number picture is one letter of convention: "$n" currency with n decimals and thousands
// separators, "%n" a percentage with n decimals, otherwise the number of decimals the picture
// begins with (separators whenever the picture is not empty). Negative values are shown in
// parentheses. An "@" prefix of form flags is skipped as for the date pictures.
#pragma once

#include <string>
#include <string_view>

namespace varo {

// The display text of a number by its picture. Decimals are capped at kMaxPictureDecimals.
std::string FormatNumber(double value, std::string_view picture);
inline constexpr int kMaxPictureDecimals = 100;

// Thousands separators in the integer part of a formatted number ("($1234.50)" -> "($1,234.50)").
std::string InsertThousandsSeparators(std::string_view formatted);

// The format string of the date-and-time picker for a picture: day and year letters lower-cased,
// M m h H t s kept, every other run of characters quoted ("DD/MM/YYYY" -> "dd'/'MM'/'yyyy").
// An empty picture gives "dd'/'MM'/'yyyy".
std::string PickerFormat(std::string_view picture);

}  // namespace varo
