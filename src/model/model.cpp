// Lookups by name and the small operations on model objects.
#include "model/model.h"

#include <algorithm>

namespace varo {

// Names are compared with ASCII case folding, as the C locale does; the fold is written out because
// name lookups are hot during model resolution and the library call is not inlined.
bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

namespace {
template <class Vec>
auto FindByName(Vec& items, std::string_view name) -> decltype(&items[0]) {
  for (auto& item : items) {
    if (NamesEqual(item.name, name)) return &item;
  }
  return nullptr;
}
}  // namespace

DataModel& GlobalModel() {
  static DataModel model;
  return model;
}

Entity* FindEntity(DataModel& model, std::string_view name) { return FindByName(model.entities, name); }
const Entity* FindEntity(const DataModel& model, std::string_view name) {
  return FindByName(model.entities, name);
}
CodeList* FindCodeList(DataModel& model, std::string_view name) {
  return FindByName(model.codeLists, name);
}
const ModelOption* FindOption(const DataModel& model, std::string_view name) {
  return FindByName(model.options, name);
}
Attribute* FindAttribute(Entity& entity, std::string_view name) {
  return FindByName(entity.attributes, name);
}
const Attribute* FindAttribute(const Entity& entity, std::string_view name) {
  return FindByName(entity.attributes, name);
}
Relationship* FindRelationship(Entity& entity, std::string_view name) {
  return FindByName(entity.relationships, name);
}
const Relationship* FindRelationship(const Entity& entity, std::string_view name) {
  return FindByName(entity.relationships, name);
}

void Entity::AddRecalcRelationship(Relationship* r) {
  if (std::find(recalcRelationships.begin(), recalcRelationships.end(), r) ==
      recalcRelationships.end()) {
    recalcRelationships.push_back(r);
  }
}

void Entity::AddDependentEntity(Entity* e) {
  if (e == this) return;
  if (std::find(dependentEntities.begin(), dependentEntities.end(), e) == dependentEntities.end()) {
    dependentEntities.push_back(e);
  }
}

void ResetModel(DataModel& model) { model = DataModel{}; }

}  // namespace varo
