// The edit form's control access, the value helpers its parts share (edit_values.h), and the
// hand-over of the record <-> controls steps to its fields (form_fields.cpp).
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "forms/edit/edit_dlg.h"
#include "forms/edit/edit_values.h"
#include "forms/templates/attribute_layout.h"
#include "records/record.h"
#include "sys/text_compare.h"
#include "values/number_picture.h"
#include "values/picture.h"
#include "values/storage_text.h"
#include "win/win.h"

namespace varo {

// ---- Control access --------------------------------------------------------------------------

win::HWND TEditDlg::Control(int page, int id) const {
  // Without a window there are no controls. With pages, a negative page means page 0. A control
  // not found on the page is looked up on the dialog itself.
  if (!hwnd_) return 0;
  if (pages_) {
    if (win::HWND h = pages_->Control(page < 0 ? 0 : page, id)) return h;
    return win::GetDlgItem(hwnd_, id);
  }
  return win::GetDlgItem(hwnd_, id);
}

std::string TEditDlg::ControlText(win::HWND control) const {
  return control ? win::GetWindowTextString(control) : std::string();
}

// ---- Helpers ---------------------------------------------------------------------------------

namespace edit {

bool IsCharacterType(const Attribute& a) { return a.typeCode == 1 || a.typeCode == 12 || a.typeCode == -1; }

std::string ClassOf(win::HWND h) {
  // The zeroed buffer makes a null handle give an empty class name.
  char name[64] = {0};
  if (h) win::GetClassNameA(h, name, sizeof name);
  return name;
}

bool IsDatePicker(win::HWND h) { return sys::EqualsNoCase(ClassOf(h), "SysDateTimePick32"); }

// The low two style bits hold the combo box kind, so only a true drop-down list matches.
bool IsDropList(win::HWND combo) { return (win::GetWindowLongA(combo, win::GWL_STYLE) & 0x3) == win::CBS_DROPDOWNLIST; }

// For example, "(1,234.50)" drops its comma and parentheses and is marked negative, giving
// "-1234.50". "$" alone becomes "", and "12abc" fails the `strtod` check and comes back unchanged.
std::string NormaliseNumber(std::string_view text) {
  std::string out;
  bool negative = false;
  for (char c : text) {
    if (c == '(' || c == ')')
      negative = negative || c == '(';
    else if (c == ',' || c == '$' || c == '%' || c == ' ' || c == '\t')
      continue;
    else
      out += c;
  }
  if (out.empty()) return out;
  char* end = nullptr;
  std::strtod(out.c_str(), &end);
  if (!end || *end != '\0') return std::string(text);  // not a number: validation reports it
  // A minus already typed is not doubled: "(-5)" gives "-5".
  if (negative && out[0] != '-') out.insert(out.begin(), '-');
  return out;
}

// Type code 10 (a time, as in `KindOfType`) reads hours, minutes and seconds, and keeps the
// default date parts. Code 11 needs the three date fields, and any missing time parts stay 0.
// Every other code reads a date.
bool StorageToSystemTime(std::string_view value, int typeCode, win::SYSTEMTIME& st) {
  int y = 1901, mo = 1, d = 1, h = 0, mi = 0, s = 0;
  std::string v(value);
  bool ok = false;
  if (typeCode == 10)
    ok = std::sscanf(v.c_str(), "%d:%d:%d", &h, &mi, &s) == 3;
  else if (typeCode == 11)
    ok = std::sscanf(v.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3;
  else
    ok = std::sscanf(v.c_str(), "%d-%d-%d", &y, &mo, &d) == 3;
  if (!ok) return false;
  // The structure is zeroed, so the fields not set here, such as milliseconds and weekday, are 0.
  st = win::SYSTEMTIME{};
  st.wYear = static_cast<win::WORD>(y), st.wMonth = static_cast<win::WORD>(mo), st.wDay = static_cast<win::WORD>(d);
  st.wHour = static_cast<win::WORD>(h), st.wMinute = static_cast<win::WORD>(mi), st.wSecond = static_cast<win::WORD>(s);
  return true;
}

std::string SystemTimeToStorage(const win::SYSTEMTIME& st, int typeCode) {
  char buf[40];
  if (typeCode == 10)
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", st.wHour, st.wMinute, st.wSecond);
  else if (typeCode == 11)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                  st.wSecond);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
  return buf;
}

const char* BlankEntryText(int displayLength) {
  switch (displayLength) {
    case 1: return "-";
    case 2: return "()";
    case 3: return "(-)";
    case 4: return "(--)";
    case 5: return "(---)";
    default: return "(None)";  // 6 or more, and 0 (no length given)
  }
}

// Numeric types use `atoi`, so text that is no number selects index 0. Character values drop
// trailing blanks and match a code case-insensitively. Without a code list, or with no match, the
// result is -1.
int RadioIndexOf(const Attribute& a, std::string_view value) {
  if (value.empty()) return -1;
  if (!IsCharacterType(a)) return std::atoi(std::string(value).c_str());
  std::string trimmed(value);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (a.codeList)
    for (size_t k = 0; k < a.codeList->items.size(); ++k)
      if (sys::EqualsNoCase(a.codeList->items[k].code, trimmed)) return static_cast<int>(k);
  return -1;
}

std::string TimePickerFormat(std::string_view picture) {
  std::string out;
  bool quoted = false;
  // `field` closes an open quoted run before a picker field; `literal` opens one, so consecutive
  // literals share one pair of quotes. For example, "HH24:MI" becomes HH':'mm.
  auto field = [&](const char* f) {
    if (quoted) out += '\'';
    quoted = false;
    out += f;
  };
  auto literal = [&](char c) {
    if (!quoted) out += '\'';
    quoted = true;
    if (c == '\'') out += '\'';  // a quote inside a quoted run is written twice
    out += c;
  };
  auto at = [&](size_t i, std::string_view token) {
    // The length check stops a token from being compared past the end of the picture.
    if (picture.size() - i < token.size()) return false;
    for (size_t k = 0; k < token.size(); ++k)
      if (std::toupper(static_cast<unsigned char>(picture[i + k])) != token[k]) return false;
    return true;
  };
  size_t i = 0;
  while (i < picture.size()) {
    // Longer tokens are tried before their prefixes (HH24 before HH, YYYY before YY). Since `at`
    // ignores case, a lowercase "mm" is caught first as minutes; only other spellings of MM reach
    // the month.
    if (at(i, "HH24"))
      field("HH"), i += 4;
    else if (at(i, "HH12"))
      field("hh"), i += 4;
    else if (at(i, "HH"))
      field("hh"), i += 2;
    else if (at(i, "MI") || picture.substr(i, 2) == "mm")
      field("mm"), i += 2;
    else if (at(i, "SS"))
      field("ss"), i += 2;
    else if (at(i, "AM") || at(i, "PM") || at(i, "TT"))
      field("tt"), i += 2;
    else if (at(i, "A.M") || at(i, "P.M"))
      field("tt"), i += 3;
    else if (at(i, "YYYY"))
      field("yyyy"), i += 4;
    else if (at(i, "YY"))
      field("yy"), i += 2;
    else if (at(i, "MM"))
      field("MM"), i += 2;
    else if (at(i, "DD"))
      field("dd"), i += 2;
    else if (picture[i] == '"') {
      // A quoted literal of the picture, a doubled quote standing for one.
      for (++i; i < picture.size(); ++i) {
        // The run ends at a quote not followed by another. A doubled quote skips one and writes
        // one, so "a""b" yields 'a"b'.
        if (picture[i] == '"' && !(i + 1 < picture.size() && picture[i + 1] == '"')) break;
        if (picture[i] == '"') ++i;
        literal(picture[i]);
      }
      // Steps past the closing quote. An unclosed literal ends the loop with `i` past the end.
      ++i;
    } else {
      literal(picture[i++]);
    }
  }
  // A literal at the very end still gets its closing quote.
  if (quoted) out += '\'';
  return out;
}

PictureKind KindOfType(int typeCode) {
  return typeCode == 9 ? PictureKind::Date : typeCode == 10 ? PictureKind::Time : PictureKind::Timestamp;
}

}  // namespace edit

// ---- The record and the controls ------------------------------------------------------------

bool TEditDlg::ReadRecord() {
  fields_->Read(0);
  return true;
}

void TEditDlg::InitControls() {
  // The fields are prepared with the reverse of the relationship this form was opened through, or
  // null when it was opened without one. The related lists are then created.
  fields_->Prepare(openerRelationship_ ? openerRelationship_->reverse : nullptr);
  lists_->Create();
}

}  // namespace varo
