// Lookups by name and the small operations on model objects.
#include "model/model.h"

#include "sys/text_compare.h"

#include <algorithm>

namespace varo {

bool NamesEqual(std::string_view a, std::string_view b) { return sys::EqualsNoCase(a, b); }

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
  // Constructed on the first call and kept until the program ends; every caller gets the same
  // object.
  static DataModel model;
  return model;
}

Entity* FindEntity(DataModel& model, std::string_view name) { return FindByName(model.entities, name); }
const Entity* FindEntity(const DataModel& model, std::string_view name) { return FindByName(model.entities, name); }
CodeList* FindCodeList(DataModel& model, std::string_view name) { return FindByName(model.codeLists, name); }
const ModelOption* FindOption(const DataModel& model, std::string_view name) { return FindByName(model.options, name); }
Attribute* FindAttribute(Entity& entity, std::string_view name) { return FindByName(entity.attributes, name); }
const Attribute* FindAttribute(const Entity& entity, std::string_view name) {
  return FindByName(entity.attributes, name);
}
Relationship* FindRelationship(Entity& entity, std::string_view name) { return FindByName(entity.relationships, name); }
const Relationship* FindRelationship(const Entity& entity, std::string_view name) {
  return FindByName(entity.relationships, name);
}

void Entity::AddRecalcRelationship(Relationship* r) {
  // The linear search keeps the list free of duplicates, so adding the same relationship twice
  // leaves one entry.
  if (std::find(recalcRelationships.begin(), recalcRelationships.end(), r) == recalcRelationships.end()) {
    recalcRelationships.push_back(r);
  }
}

void Entity::AddDependentEntity(Entity* e) {
  // An entity is never recorded as depending on itself.
  if (e == this) return;
  if (std::find(dependentEntities.begin(), dependentEntities.end(), e) == dependentEntities.end()) {
    dependentEntities.push_back(e);
  }
}

// Assigning a fresh model frees every array, so pointers taken earlier into entities, attributes
// or relationships no longer point at live objects.
void ResetModel(DataModel& model) { model = DataModel{}; }

}  // namespace varo
