// Column texts of record list boxes.
#include "forms/lists/list_columns.h"

#include <algorithm>
#include <cctype>

#include "model/model.h"
#include "values/sql_type.h"
#include "values/storage_text.h"

namespace varo {
namespace {

bool StartsWithOrderBy(std::string_view text) {
  // Only these three spellings count: "Order by" or "ORDER by" is not taken for an ORDER BY
  // clause.
  for (std::string_view spelling : {"ORDER BY", "order by", "Order By"}) {
    if (text.substr(0, spelling.size()) == spelling) return true;
  }
  return false;
}

// Only flags that are exactly "noshow" mark the attribute.
bool IsNoShow(const Attribute& a) { return a.flags == "noshow"; }

// Reads a quoted header starting at `at` (the opening quote); a doubled quote stands for one.
// Leaves `at` after the closing quote.
std::string ReadQuoted(std::string_view text, size_t& at) {
  // The opening character, ' or ", is also the closing one: 'It''s' reads as It's. Without a
  // closing quote, reading runs to the end of the text.
  const char quote = text[at++];
  std::string out;
  while (at < text.size()) {
    const char c = text[at++];
    if (c != quote) {
      out += c;
    } else if (at < text.size() && text[at] == quote) {
      out += quote;
      ++at;
    } else {
      break;
    }
  }
  return out;
}

struct ColumnItem {
  std::string name;
  bool hasHeader = false;
  std::string header;
  int width = 0;
};

// Splits the column text into its items, stopping at the first blank outside brackets.
std::vector<ColumnItem> SplitItems(std::string_view text) {
  // The list starts with one empty item so that the name before the first comma has somewhere to
  // go.
  std::vector<ColumnItem> items(1);
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    // A blank ends the column list, and whatever follows it is not read as columns.
    if (c == ' ' || c == '\t') break;
    if (c == ',') {
      items.emplace_back();
      ++at;
      continue;
    }
    if (c != '[') {
      items.back().name += c;
      ++at;
      continue;
    }
    // "[" header "," width "]"; either part may be missing.
    ++at;
    while (at < text.size() && text[at] == ' ') ++at;
    // A header is taken only when a quote is the first non-blank after '['; anything else before
    // the comma is skipped.
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
      items.back().header = ReadQuoted(text, at);
      items.back().hasHeader = true;
    }
    while (at < text.size() && text[at] != ',' && text[at] != ']') ++at;
    if (at < text.size() && text[at] == ',') {
      ++at;
      items.back().width = IntegerAt(text, at);
    }
    while (at < text.size() && text[at] != ']') ++at;
    if (at < text.size()) ++at;  // the "]"
  }
  // Only text with no name at all gives no columns; "a,," still gives two nameless items after a.
  if (items.size() == 1 && items[0].name.empty()) items.clear();
  return items;
}

ListColumn MakeColumn(const Entity& entity, int index, const std::string* header, int width, bool automatic) {
  const Attribute& a = entity.attributes[static_cast<size_t>(index)];
  ListColumn column;
  column.attribute = index;
  column.header = header ? *header : a.label;
  column.noShow = IsNoShow(a);
  // An explicit width wins. Hidden attributes get 0 only in automatic columns. Otherwise the
  // header or the value decides, whichever is wider: header "Name" with display width 30 gives 30.
  if (width >= 1) {
    column.width = width;
  } else if (automatic && a.hidden) {
    column.width = 0;
  } else {
    column.width = std::max(static_cast<int>(column.header.size()), ValueDisplayWidth(a));
  }
  return column;
}

}  // namespace

std::vector<ListColumn> ParseColumnSpec(const Entity& entity, std::string_view spec, const Relationship* leaveOut) {
  std::vector<ListColumn> columns;
  if (entity.attributes.empty()) return columns;
  // The columns are automatic when the text is empty, starts with a blank, or starts with ORDER
  // BY.
  const bool automatic = spec.empty() || spec[0] == ' ' || StartsWithOrderBy(spec);
  if (automatic) {
    const Relationship* reverse = leaveOut ? leaveOut->reverse : nullptr;
    for (size_t i = 0; i < entity.attributes.size(); ++i) {
      const Attribute& a = entity.attributes[i];
      if (a.shadow) continue;
      // Attributes that belong to the reverse of the listed relationship are left out.
      if (reverse && a.foreignRelationship == reverse) continue;
      columns.push_back(MakeColumn(entity, static_cast<int>(i), nullptr, 0, true));
    }
    return columns;
  }
  for (const ColumnItem& item : SplitItems(spec)) {
    const Attribute* a = FindAttribute(entity, item.name);
    // An unknown name gives a column of attribute 0; the empty-entity return above guarantees that
    // attribute exists.
    const int index = a ? entity.AttributeIndex(a) : 0;
    columns.push_back(MakeColumn(entity, index, item.hasHeader ? &item.header : nullptr, item.width, false));
  }
  return columns;
}

int ColumnPixels(const ListColumn& column) {
  if (column.width == 0) return 0;
  // 7 pixels per character, with 40 at least: a width of 3 gives 21, so 40; a width of 20 gives
  // 140.
  return std::max(40, 7 * std::max(column.width, static_cast<int>(column.header.size())));
}

int ValueDisplayWidth(const Attribute& a) {
  // Editable means the flags start with '@' and have an 'E' before the first blank: "@E" counts,
  // "@X E" does not.
  const bool editable =
      !a.flags.empty() && a.flags[0] == '@' && a.flags.find('E') < std::min(a.flags.find(' '), a.flags.size());
  if (a.codeList && !editable) {
    int widest = 0;
    for (const CodeItem& item : a.codeList->items)
      widest = std::max(widest, static_cast<int>((item.text.empty() ? item.code : item.text).size()));
    return widest;
  }
  return a.displayLength;
}

const std::string& EntityOrderText(const Entity& entity) { return entity.viewClause; }
const std::string& EntityColumnText(const Entity& entity) { return entity.text174; }

std::string EntityOrderColumns(const Entity& entity) {
  const std::string& order = EntityOrderText(entity);
  // The order text is used when it is set; otherwise the column text is used.
  return std::string(OrderByColumns(order.empty() ? EntityColumnText(entity) : order));
}

int LookupType(const Relationship& relationship) {
  const int kind = relationship.placement % 10;
  // C++ % keeps the sign of the dividend, so -13 % 10 is -3, and the type is 3.
  return kind < 0 ? -kind : kind;
}

std::string RelationshipOrderColumns(const Relationship& relationship) {
  std::string_view text = relationship.text88;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Leading blanks are dropped; an ORDER BY text is cut down to its columns, and any other text is
  // used as it is.
  if (StartsWithOrderBy(text)) text = OrderByColumns(text);
  return std::string(text);
}

std::string DoubleQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    // Only single quotes are doubled, so that "it's" becomes "it''s"; every other character is
    // copied unchanged.
    if (c == '\'') out += '\'';
  }
  return out;
}

}  // namespace varo
