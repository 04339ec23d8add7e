// The texts of a record list's cells (see list_cells.h).
#include "records/list_cells.h"

#include <cerrno>
#include <cstdlib>

#include "model/model.h"
#include "records/record.h"
#include "sys/text_compare.h"
#include "values/number_picture.h"
#include "values/picture.h"
#include "values/sql_type.h"

namespace varo {
namespace {

bool IsCharacterType(int type) { return type == sqltype::kChar || type == sqltype::kVarChar; }

bool IsNumberType(int type) {
  switch (type) {
    case sqltype::kNumeric:
    case sqltype::kDecimal:
    case sqltype::kInteger:
    case sqltype::kSmallInt:
    case sqltype::kFloat:
    case sqltype::kReal:
    case sqltype::kDouble:
    case sqltype::kTinyInt: return true;
    default: return false;
  }
}

// The "E" flag of a picture's "@" prefix: the form shows the code list in an editable combo box,
// whose text is the value itself.
bool EditableCombo(const Attribute& a) {
  if (a.flags.empty() || a.flags[0] != '@') return false;
  for (size_t i = 1; i < a.flags.size() && a.flags[i] != ' '; ++i)
    if (a.flags[i] == 'E') return true;
  return false;
}

// The code item a value chooses, as the form reads it: a non-character value is the item's index,
// a character value its code (trailing blanks and letter case aside). Null when none.
const CodeItem* ChosenItem(const Attribute& a, const std::string& value) {
  const auto& items = a.codeList->items;
  if (value.empty()) return nullptr;
  if (!IsCharacterType(a.typeCode)) {
    char* end = nullptr;
    const long k = std::strtol(value.c_str(), &end, 10);
    if (!end || *end != '\0' || k < 0 || k >= static_cast<long>(items.size())) return nullptr;
    return &items[static_cast<size_t>(k)];
  }
  std::string trimmed = value;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  for (const CodeItem& item : items)
    if (sys::EqualsNoCase(item.code, trimmed)) return &item;
  return nullptr;
}

// A stored number as a whole text ("12.5", "-3", "1e3"); anything else is shown as it is.
bool ReadNumber(const std::string& value, double& out) {
  if (value.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(value.c_str(), &end);
  return end && *end == '\0' && errno != ERANGE;
}

}  // namespace

std::string ListCellText(TDBRecord& record, const Attribute& a, int index) {
  const std::string value = record.Value(FieldRef(index));
  if (a.codeList) {
    // As the form shows it: the chosen item's text (a radio button's or a drop-down's entry).
    if (!EditableCombo(a))
      if (const CodeItem* item = ChosenItem(a, value)) return item->text.empty() ? item->code : item->text;
    return value;
  }
  switch (a.typeCode) {
    case sqltype::kBit:
      if (value.empty()) return {};
      return std::strtod(value.c_str(), nullptr) != 0 ? "Y" : "N";
    case sqltype::kDate: return SqlDateToDisplay(value, a.flags);
    case sqltype::kTime: return SqlTimeToDisplay(value, a.flags);
    case sqltype::kTimestamp: return SqlTimestampToDisplay(value, a.flags);
    default: break;
  }
  if (sys::EqualsNoCase(a.flags, "@PASSWORD")) return std::string(value.size(), '*');
  if (IsNumberType(a.typeCode)) {
    // The number picture: "2" shows 4850 as 4,850.00 and 12.5 as 12.50. A picture of form flags
    // only ("@!") or "noshow" has no number picture.
    const std::string_view picture = StripPicturePrefix(a.flags);
    double number = 0;
    if (!picture.empty() && !sys::EqualsNoCase(picture, "noshow") && ReadNumber(value, number))
      return FormatNumber(number, picture);
  }
  return value;
}

std::vector<std::string> RowCellTexts(TDBRecord& record, const Entity& entity, const std::vector<int>& attributes) {
  std::vector<std::string> texts;
  texts.reserve(attributes.size());
  for (int index : attributes) {
    texts.push_back(ListCellText(record, entity.attributes[static_cast<size_t>(index)], index));
  }
  return texts;
}

}  // namespace varo
