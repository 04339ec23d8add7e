// Helpers of the edit form for values and controls (also used by the form's tests).
#pragma once

#include <string>
#include <string_view>

#include "model/model.h"
#include "values/picture.h"
#include "win/types.h"

namespace varo::edit {

bool IsCharacterType(const Attribute& a);
std::string ClassOf(win::HWND h);
bool IsDatePicker(win::HWND h);
bool IsDropList(win::HWND combo);
// A typed number as a plain decimal: thousands separators, currency and percent signs and blanks
// dropped, parentheses made a minus sign. Text that is no number is returned unchanged (the
// record's validation reports it).
std::string NormaliseNumber(std::string_view text);
bool StorageToSystemTime(std::string_view value, int typeCode, win::SYSTEMTIME& st);
std::string SystemTimeToStorage(const win::SYSTEMTIME& st, int typeCode);
// The text of the blank first entry of a nullable drop-list by display length; "(None)" for 6
// or more and for 0 (no length given).
const char* BlankEntryText(int displayLength);
PictureKind KindOfType(int typeCode);
// The date-time picker's format for a time or timestamp picture: HH24 -> HH, HH or HH12 -> hh,
// MI (or mm) -> mm, SS -> ss, AM/PM -> tt, the date parts as the picker writes them, and every
// other character a literal.
std::string TimePickerFormat(std::string_view picture);
// The radio button a value chooses: the item index itself for numeric types; for character types
// the item whose code the value is (codes are what such columns store). -1 for none.
int RadioIndexOf(const Attribute& a, std::string_view value);

}  // namespace varo::edit
