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
  if (kind == PictureKind::Date) out = DateText(dt);
  else if (kind == PictureKind::Time) out = TimeText(dt);
  else out = DateText(dt) + " " + TimeText(dt);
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

}  // namespace

bool ConvertImportText(const Attribute& a, std::string_view text, std::string& out, std::string& problem) {
  switch (a.typeCode) {
    case sqltype::kDate:
    case sqltype::kTime:
    case sqltype::kTimestamp:
      return ConvertDateTime(a, text, out, problem);
    case sqltype::kChar:
    case sqltype::kVarChar:
      if (a.displayLength > 0) text = text.substr(0, Utf8Prefix(text, static_cast<size_t>(a.displayLength)));
      out.assign(text);
      return true;
    default:
      break;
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
  return true;
}

}  // namespace varo
