// YAML model source, driven by the tag tables so that every stored field has exactly one name.
//
// Contents: reading (scalars with their checks, records, lists) · writing (records, derived fields).
#include "model/model_source.h"

#include <yaml-cpp/yaml.h>

#include <climits>
#include <cstdint>
#include <set>

#include "model/model_format.h"

namespace varo {
namespace {

// ---------------------------------------------------------------- reading

struct SourceError {
  // Already carries the "line N: " prefix, which ParseModelSource returns as is.
  std::string message;
};

// yaml-cpp marks count lines from zero, hence the +1. The throw unwinds to the catch in
// ParseModelSource.
[[noreturn]] void Fail(const YAML::Node& node, const std::string& message) {
  throw SourceError{"line " + std::to_string(node.Mark().line + 1) + ": " + message};
}

// A key with no value reads as empty text; maps and lists are refused.
std::string ScalarText(const YAML::Node& node, const std::string& key) {
  if (node.IsNull()) return {};
  if (!node.IsScalar()) Fail(node, "'" + key + "' must be a text");
  return node.Scalar();
}

// A key with no value reads as 0. The whole text must be a base-10 number: "12abc" stops stoll
// after 2 of 5 characters and fails. Text stoll cannot convert at all leaves used at 0 and fails
// the same way.
int SmallNumber(const YAML::Node& node, const std::string& key) {
  if (node.IsNull()) return 0;
  const std::string text = node.IsScalar() ? node.Scalar() : std::string();
  size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(text, &used, 10);
  } catch (...) { used = 0; }
  if (!node.IsScalar() || text.empty() || used != text.size()) { Fail(node, "'" + key + "' must be a whole number"); }
  // Numbers are kept to the 16-bit range the model file stores, so "40000" passes the parse but
  // fails here.
  if (value < INT16_MIN || value > INT16_MAX) { Fail(node, "'" + key + "' = " + text + " is outside -32768..32767"); }
  return static_cast<int>(value);
}

// A key with no value reads as false. Any other text must be a boolean spelling that yaml-cpp's
// own conversion accepts.
bool Flag(const YAML::Node& node, const std::string& key) {
  if (node.IsNull()) return false;
  bool value = false;
  if (!node.IsScalar() || !YAML::convert<bool>::decode(node, value)) {
    Fail(node, "'" + key + "' must be true or false");
  }
  return value;
}

// Keys that a resolved dump adds; accepted and ignored when read back.
const std::set<std::string>& DerivedKeys() {
  // Built once on first use and shared by every ReadRecord call.
  static const std::set<std::string> keys = {
      "typeCode",  "typeLength",    "typeScale",           "notNull",          "realAttribute", "recalcTrigger",
      "pageCount", "templateCount", "recalcRelationships", "dependentEntities"};
  return keys;
}

// Reads the fields of one record from a map; `lists` names the keys the caller reads itself.
template <class R>
void ReadRecord(const YAML::Node& map, FieldTable<R> table, R& record, const char* what,
                const std::set<std::string>& lists = {}) {
  // Keys missing from the map leave the record's fields untouched. For records made by ReadList or
  // the reset model, those fields therefore keep their defaults.
  if (!map.IsMap()) Fail(map, std::string(what) + " must be a map of fields");
  for (const auto& entry : map) {
    const std::string key = entry.first.as<std::string>();
    // Skipped keys are never checked against the table, so a derived key or a list key is accepted
    // here whatever its value.
    if (lists.count(key) || DerivedKeys().count(key)) continue;
    const FieldDef<R>* f = FindFieldByName(table, key);
    if (!f) Fail(entry.first, "unknown key '" + key + "' in " + what);
    // A field definition is filled through whichever of its member pointers are set, each with its
    // own check.
    if (f->str) record.*(f->str) = ScalarText(entry.second, key);
    if (f->num) record.*(f->num) = SmallNumber(entry.second, key);
    if (f->flag) record.*(f->flag) = Flag(entry.second, key);
  }
}

template <class T, class Each>
void ReadList(const YAML::Node& parent, const char* key, std::vector<T>& items, Each each) {
  const YAML::Node list = parent[key];
  if (!list || list.IsNull()) return;
  if (!list.IsSequence()) Fail(list, std::string("'") + key + "' must be a list");
  // The limit matches the 16-bit counts of the model file.
  if (list.size() > static_cast<size_t>(INT16_MAX)) Fail(list, std::string("too many ") + key);
  items.reserve(list.size());
  for (const auto& node : list) {
    // Each element is default-constructed in place and then filled, so `each` sees a record whose
    // unread fields hold their defaults.
    items.emplace_back();
    each(node, items.back());
  }
}

// ---------------------------------------------------------------- writing

template <class R>
void WriteFields(YAML::Emitter& out, FieldTable<R> table, const R& record) {
  // One default-constructed record per type; only fields that differ from it are written. Reading
  // leaves missing keys at their defaults, so a dump read back gives the same fields.
  static const R defaults{};
  for (const FieldDef<R>& f : table) {
    if (!f.name) continue;
    // The chain writes at most one value per definition, trying text, then number, then flag.
    if (f.str && record.*(f.str) != defaults.*(f.str)) {
      out << YAML::Key << f.name << YAML::Value << record.*(f.str);
    } else if (f.num && record.*(f.num) != defaults.*(f.num)) {
      out << YAML::Key << f.name << YAML::Value << record.*(f.num);
    } else if (f.flag && record.*(f.flag) != defaults.*(f.flag)) {
      out << YAML::Key << f.name << YAML::Value << record.*(f.flag);
    }
  }
}

template <class T, class Each>
void WriteList(YAML::Emitter& out, const char* key, const std::vector<T>& items, Each each) {
  // An empty list writes no key at all, which ReadList reads back as an empty list.
  if (items.empty()) return;
  out << YAML::Key << key << YAML::Value << YAML::BeginSeq;
  for (const T& item : items) {
    out << YAML::BeginMap;
    each(item);
    out << YAML::EndMap;
  }
  out << YAML::EndSeq;
}

template <class T, class Name>
void WriteNames(YAML::Emitter& out, const char* key, const std::vector<T*>& refs, Name name) {
  if (refs.empty()) return;
  // Names go out in flow style, such as [Orders, Lines], taken from the pointed-to objects.
  out << YAML::Key << key << YAML::Value << YAML::Flow << YAML::BeginSeq;
  for (const T* ref : refs) out << name(*ref);
  out << YAML::EndSeq;
}

}  // namespace

bool ParseModelSource(const std::string& text, DataModel& model, std::string& magic, std::string& error) {
  // The model is reset first, so fields absent from the source hold defaults. After a failure it
  // keeps whatever was read before the error.
  model = DataModel{};
  magic = std::string(kModelMagics[0]);
  try {
    const YAML::Node root = YAML::Load(text);
    // An empty document is a valid, empty model with the default magic.
    if (root.IsNull()) return true;
    if (!root.IsMap()) Fail(root, "the model source must be a map");
    if (const YAML::Node m = root["magic"]) {
      magic = ScalarText(m, "magic");
      bool known = false;
      for (std::string_view k : kModelMagics) known = known || k == magic;
      if (!known) Fail(m, "magic must be one of KXDM1., KXDM2., QZDM3., VJDM1.");
    }
    // magic and the four lists are read separately, so the header record must skip them.
    ReadRecord(root, HeaderFields(), model, "the model", {"magic", "codeLists", "entities", "options"});
    ReadList(root, "codeLists", model.codeLists, [](const YAML::Node& n, CodeList& list) {
      ReadRecord(n, CodeListFields(), list, "code list", {"items"});
      ReadList(n, "items", list.items,
               [](const YAML::Node& i, CodeItem& item) { ReadRecord(i, CodeItemFields(), item, "code item"); });
    });
    ReadList(root, "entities", model.entities, [](const YAML::Node& n, Entity& e) {
      ReadRecord(n, EntityFields(), e, "entity", {"attributes", "relationships"});
      ReadList(n, "attributes", e.attributes, [](const YAML::Node& a, Attribute& attribute) {
        ReadRecord(a, AttributeFields(), attribute, "attribute");
      });
      ReadList(n, "relationships", e.relationships, [](const YAML::Node& r, Relationship& rel) {
        ReadRecord(r, RelationshipFields(), rel, "relationship");
      });
    });
    ReadList(root, "options", model.options,
             [](const YAML::Node& n, ModelOption& option) { ReadRecord(n, OptionFields(), option, "option"); });
  } catch (const SourceError& e) {
    error = e.message;
    return false;
  } catch (const YAML::Exception& e) {
    error = "line " + std::to_string(e.mark.line + 1) + ": " + e.msg;
    return false;
  }
  return true;
}

std::string DumpModelSource(const DataModel& model, const std::string& magic, bool resolved) {
  YAML::Emitter out;
  out << YAML::BeginMap;
  // The default magic is left out, matching the default ParseModelSource assumes when the key is
  // absent.
  if (magic != kModelMagics[0]) out << YAML::Key << "magic" << YAML::Value << magic;
  WriteFields(out, HeaderFields(), model);
  // Derived fields are written after the stored ones; DerivedKeys lets them be read back and
  // discarded.
  if (resolved) out << YAML::Key << "templateCount" << YAML::Value << model.templateCount;
  WriteList(out, "codeLists", model.codeLists, [&](const CodeList& list) {
    WriteFields(out, CodeListFields(), list);
    WriteList(out, "items", list.items, [&](const CodeItem& item) { WriteFields(out, CodeItemFields(), item); });
  });
  WriteList(out, "entities", model.entities, [&](const Entity& e) {
    WriteFields(out, EntityFields(), e);
    if (resolved) {
      out << YAML::Key << "pageCount" << YAML::Value << e.pageCount;
      WriteNames(out, "recalcRelationships", e.recalcRelationships, [&](const Relationship& r) { return r.name; });
      WriteNames(out, "dependentEntities", e.dependentEntities, [](const Entity& d) { return d.name; });
    }
    WriteList(out, "attributes", e.attributes, [&](const Attribute& a) {
      WriteFields(out, AttributeFields(), a);
      if (resolved) {
        out << YAML::Key << "typeCode" << YAML::Value << a.typeCode;
        out << YAML::Key << "typeLength" << YAML::Value << a.typeLength;
        out << YAML::Key << "typeScale" << YAML::Value << a.typeScale;
        out << YAML::Key << "notNull" << YAML::Value << a.notNull;
        out << YAML::Key << "realAttribute" << YAML::Value << a.realAttribute;
        // Only a set recalcTrigger is written, unlike the other derived attribute fields, which
        // always appear in a resolved dump.
        if (a.recalcTrigger) out << YAML::Key << "recalcTrigger" << YAML::Value << true;
      }
    });
    WriteList(out, "relationships", e.relationships,
              [&](const Relationship& r) { WriteFields(out, RelationshipFields(), r); });
  });
  WriteList(out, "options", model.options, [&](const ModelOption& o) { WriteFields(out, OptionFields(), o); });
  out << YAML::EndMap;
  return std::string(out.c_str()) + "\n";
}

}  // namespace varo
