// The columns of a record list box: which attributes a list shows, with their headers and widths,
// decided from a column text of the model or, without one, from the entity's attributes.
//
// A column text is a comma-separated list of attribute names that ends at the first blank outside
// brackets (what follows is usually an ORDER BY part). Each name may carry a header and a width in
// brackets: Name['Customer''s name',30] or City["Town",12]; a doubled quote inside the header stands
// for one quote. A name that matches no attribute stands for the entity's first attribute.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varo {

struct Entity;
struct Attribute;
struct Relationship;

struct ListColumn {
  int attribute = 0;    // index into the entity's attributes
  std::string header;   // the given header, else the attribute's label
  int width = 0;        // in characters; 0 keeps the column invisible
  bool noShow = false;  // the attribute's picture is exactly "noshow": no list-view column
};

// The columns for `spec`. An empty text, one that begins with a blank, or one that begins with
// "ORDER BY" (in any of its three spellings) means every attribute of the entity that is not a
// shadow and not a foreign key through the reverse of `leaveOut` (which may be null), in model order.
std::vector<ListColumn> ParseColumnSpec(const Entity& entity, std::string_view spec, const Relationship* leaveOut);

// Pixel width of a column's list-view column: 0 for width 0, else 7 pixels per character of the
// larger of width and header length, at least 40.
int ColumnPixels(const ListColumn& column);

// Width in characters of an attribute's value: the longest item text of its code list for a
// code-list attribute (the text the list shows; not for an editable combo box, whose value is
// shown as stored), otherwise its display length.
int ValueDisplayWidth(const Attribute& attribute);

// The entity's order text is its view clause. Its column text (the columns of its find list and,
// when it has no order text, the ORDER BY of its lists) is the entity's `text174`, the text field
// stored beside the view clause, which nothing else uses.
const std::string& EntityOrderText(const Entity& entity);
const std::string& EntityColumnText(const Entity& entity);
// The columns after "ORDER BY" in the entity's order text or, when that is empty, its column text.
std::string EntityOrderColumns(const Entity& entity);

// The kind of a relationship's placement (0 lookup button, 1 button, 2 small list, 3 large list):
// what the forms call its lookup type.
int LookupType(const Relationship& relationship);

// A relationship's ORDER BY text without a leading "ORDER BY" that the model may already hold.
std::string RelationshipOrderColumns(const Relationship& relationship);

// The text with every single quote doubled, for use inside a quoted SQL literal.
std::string DoubleQuotes(std::string_view text);

}  // namespace varo
