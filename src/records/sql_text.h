// Building blocks of the record engine's statements: the attribute lists the texts are made of,
// the separators, the for-update clause, and binding a value with an attribute's type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varo {

struct Entity;
struct Attribute;
class TSqlStatement;

using AttributeList = std::vector<const Attribute*>;

// Key attributes: `key` set and not an alias shadow, in attribute order.
AttributeList KeyAttributes(const Entity& e);
// Stored attributes: not `shadow`, in attribute order (the result columns of every read).
AttributeList StoredAttributes(const Entity& e);
// The `calculated` attributes that are stored.
AttributeList CalculatedAttributes(const Entity& e);

// Names joined by a separator; names each followed by `suffix` (e.g. "=?") joined by a separator.
std::string JoinNames(const AttributeList& list, std::string_view separator, std::string_view suffix = {});
// " FOR UPDATE OF " + the names joined by ",", when `forUpdate`; else nothing.
std::string ForUpdateClause(bool forUpdate, const AttributeList& names);
std::string ForUpdateClause(bool forUpdate, std::string_view name);

// Binds `value` at `index` with the attribute's SQL type, length and scale.
int32_t BindAttribute(TSqlStatement& statement, int index, const Attribute& a, std::string_view value);

// Reading a result column as text, whatever its length (a value read and stored again must not
// lose its tail); empty for a null.
std::string ColumnText(TSqlStatement& statement, int column);

}  // namespace varo
