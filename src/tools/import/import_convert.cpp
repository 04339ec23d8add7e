// Conversions of imported texts by the attribute's type.
#include "tools/import/import_convert.h"

#include "model/model.h"
#include "values/calendar.h"
#include "values/picture.h"
#include "values/sql_type.h"
#include "values/storage_text.h"

namespace varo {
namespace {

bool ConvertDateTime(const Attribute& a, std::string_view text, std::string& out, std::string& problem) {
  if (text.empty()) {
    out.clear();
    return true;
  }
  PictureKind kind = PictureKind::Timestamp;
  const char* storagePicture = "YYYY-MM-DD HH24:MI:SS";
  const char* what = "date and time";
  if (a.typeCode == sqltype::kDate) {
    kind = PictureKind::Date;
    storagePicture = "YYYY-MM-DD";
    what = "date";
  } else if (a.typeCode == sqltype::kTime) {
    kind = PictureKind::Time;
    storagePicture = "HH24:MI:SS";
    what = "time";
  }
  DateTime dt;
  const bool read = ParseDateTime(text, a.flags, dt, kind) || ParseDateTime(text, storagePicture, dt, kind);
  // The reader checks each part's range alone; 31/02 must not become a date that does not exist.
  if (!read || dt.day > DaysInMonth(dt.year, dt.month)) {
    problem = "Invalid Field Data : " + a.label + ": \"" + std::string(text) + "\" is not a " + what;
    return false;
  }
  if (kind == PictureKind::Date)
    out = DateText(dt);
  else if (kind == PictureKind::Time)
    out = TimeText(dt);
  else
    out = DateText(dt) + " " + TimeText(dt);
  return true;
}

// The byte length of the first `limit` characters of a UTF-8 text (the whole text when shorter).
size_t Utf8Prefix(std::string_view text, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (characters++ == limit) return i;
  }
  return text.size();
}

bool IsNumericType(int typeCode) {
  switch (typeCode) {
    case sqltype::kNumeric:
    case sqltype::kDecimal:
    case sqltype::kInteger:
    case sqltype::kSmallInt:
    case sqltype::kFloat:
    case sqltype::kReal:
    case sqltype::kDouble:
    case sqltype::kTinyInt:
    case sqltype::kBit:
    case -5:  // BIGINT
      return true;
  }
  return false;
}

// A decimal number: an optional sign, digits with at most one point, an optional exponent.
bool IsNumber(std::string_view t) {
  size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9')
      ++digits;
    else if (t[i] == '.' && !point)
      point = true;
    else
      break;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    const size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == start) return false;
  }
  return i == t.size();
}

std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

}  // namespace

bool IsNumericSqlType(int typeCode) { return IsNumericType(typeCode); }
bool IsNumberText(std::string_view text) { return IsNumber(text); }

bool ConvertImportText(const Attribute& a, std::string_view text, std::string& out, std::string& problem) {
  switch (a.typeCode) {
    case sqltype::kDate:
    case sqltype::kTime:
    case sqltype::kTimestamp: return ConvertDateTime(a, text, out, problem);
    case sqltype::kChar:
    case sqltype::kVarChar:
      if (a.displayLength > 0) text = text.substr(0, Utf8Prefix(text, static_cast<size_t>(a.displayLength)));
      out.assign(text);
      return true;
    default: break;
  }
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 0 && c == '(') {
      out.push_back('-');
      continue;
    }
    if (c == '$' || c == ',' || c == '%' || c == '(' || c == ')') continue;
    out.push_back(c);
  }
  // What is left must be a number: the database would otherwise store some other value (0) or
  // refuse the statement with a message that names no field.
  if (IsNumericType(a.typeCode)) {
    const std::string_view number = TrimBlanks(out);
    if (!number.empty() && !IsNumber(number)) {
      problem = "Invalid Field Data : " + a.label + ": \"" + std::string(text) + "\" is not a number";
      return false;
    }
    out.assign(number);
  }
  return true;
}

}  // namespace varo
