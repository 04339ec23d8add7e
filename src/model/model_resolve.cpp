// Resolution of the model's names, in three passes over the entities.
//
// Pass 1: attribute types, page counts, template counts.
// Pass 2: relationship ends and reverse relationships, where clauses; code lists and foreign keys.
// Pass 3: notNull, validations, shadows' real attributes, defaults, store defaults, dependencies.
//
// The failure texts start with the fixed message; the detail names the object that failed.
#include "model/model_resolve.h"

#include <string>

#include "config/ui_hooks.h"
#include "values/sql_type.h"

namespace varo {
namespace {

// Builds the detail part of a failure text: entity Order, member total and the missing name
// Custmer give ": Custmer (Order.total)".
std::string Where(const Entity& e, const std::string& member, const std::string& missing) {
  return ": " + missing + " (" + e.name + "." + member + ")";
}

// Derives each entity's page count and parses every attribute's SQL type into its code, length and
// scale. It only adds onto model.templateCount, so the caller must zero it first.
void PassOne(DataModel& model) {
  for (Entity& e : model.entities) {
    e.pageCount = 0;
    for (Attribute& a : e.attributes) {
      if (a.page > e.pageCount) e.pageCount = a.page;
      auto type = ParseSqlType(a.sqlType);
      if (!type) FatalError("Invalid SQL data type encountered", Where(e, a.name, a.sqlType));
      a.typeCode = type->code;
      a.typeLength = type->length;
      a.typeScale = type->scale;
    }
    for (const Relationship& r : e.relationships) {
      // Placement carries the page in its tens. Placement 35 is page 3, so attributes on pages 0
      // and 2 plus that relationship give pageCount 3.
      if (r.placement / 10 > e.pageCount) e.pageCount = r.placement / 10;
    }
    // Only entities with an empty formKind count templates: one per page plus the first, and one
    // more for the tab container. So pageCount 3 adds 5 and pageCount 0 adds 1.
    if (e.formKind.empty()) {
      model.templateCount += e.pageCount + 1;
      if (e.pageCount != 0) model.templateCount += 1;  // the tab container of the pages
    }
  }
}

// Within each entity, relationships are resolved before attributes. An attribute's foreign key
// reads primaryEntity from a relationship of the same entity, which the loop above has just
// filled.
void PassTwo(DataModel& model, ModelExpressionCompiler& expressions) {
  for (Entity& e : model.entities) {
    for (Relationship& r : e.relationships) {
      r.withEntity = FindEntity(model, r.withent);
      if (!r.withEntity) FatalError("Could not find entity for withent", Where(e, r.name, r.withent));
      r.primaryEntity = FindEntity(model, r.primaryentname);
      if (!r.primaryEntity) {
        FatalError("Could not find entity for primaryentname", Where(e, r.name, r.primaryentname));
      }
      r.foreignEntity = FindEntity(model, r.foreignentname);
      if (!r.foreignEntity) {
        FatalError("Could not find entity for foreignentname", Where(e, r.name, r.foreignentname));
      }
      // The reverse is looked up by name among the relationships of the entity at the other end.
      // That entity may come later in the list and so may not yet have its own pointers set.
      r.reverse = FindRelationship(*r.withEntity, r.revname);
      if (!r.reverse) FatalError("Could not find relationship for revname", Where(e, r.name, r.revname));
      if (!r.whereClause.empty()) {
        std::string error;
        // The where clause is compiled in the context of the entity at the other end, not of e.
        if (!expressions.Compile(model, *r.withEntity, r.whereClause, r.whereExpr, error)) {
          FatalError("Invalid Validation for where clause of relationship " + r.withEntity->name + ":" + r.name + " ",
                     error);
        }
      }
    }
    for (Attribute& a : e.attributes) {
      if (!a.codelistname.empty()) {
        a.codeList = FindCodeList(model, a.codelistname);
        if (!a.codeList) { FatalError("Could not find code list for codelistname", Where(e, a.name, a.codelistname)); }
      }
      if (!a.foreignrelname.empty()) {
        a.foreignRelationship = FindRelationship(e, a.foreignrelname);
        if (!a.foreignRelationship) {
          FatalError("Could not find relationship for foreignrelname", Where(e, a.name, a.foreignrelname));
        }
        a.primaryAttribute = FindAttribute(*a.foreignRelationship->primaryEntity, a.primattrname);
        if (!a.primaryAttribute) {
          FatalError("Could not find attribute for primattrname", Where(e, a.name, a.primattrname));
        }
      }
    }
  }
}

void PassThree(DataModel& model, ModelExpressionCompiler& expressions) {
  for (Entity& e : model.entities) {
    for (size_t i = 0; i < e.attributes.size(); ++i) {
      Attribute& a = e.attributes[i];
      // Flags E or F override mandatory: flags "AE" with mandatory true give notNull false.
      const bool neverMandatory = a.flags.find_first_of("EF") != std::string::npos;
      a.notNull = neverMandatory ? false : a.mandatory;
      std::string error;
      if (!a.validation.empty() && !expressions.Compile(model, e, a.validation, a.validationExpr, error)) {
        FatalError("Invalid Validation for attribute " + a.name + " of entity " + e.name + ": ", error);
      }
      // Only a shadow without a default gets a real attribute: the first non-shadow attribute of
      // the same entity with an equal name, other than itself. A shadow with a default keeps
      // realAttribute as it was.
      if (a.shadow && a.defaultValue.empty()) {
        a.realAttribute = -1;
        for (size_t j = 0; j < e.attributes.size(); ++j) {
          if (j != i && !e.attributes[j].shadow && NamesEqual(e.attributes[j].name, a.name)) {
            a.realAttribute = static_cast<int>(j);
            break;
          }
        }
        if (a.realAttribute < 0) { FatalError("Real attribute non-existent for shadow attribute: ", a.name); }
      }
      if (!a.defaultValue.empty() && !expressions.Compile(model, e, a.defaultValue, a.defaultExpr, error)) {
        FatalError("Invalid Default Value for attribute " + a.name + " of entity " + e.name + ": ", error);
      }
      if (!a.defaultAtStore.empty() && !expressions.Compile(model, e, a.defaultAtStore, a.defaultAtStoreExpr, error)) {
        FatalError("Invalid Default at Store for attribute " + a.name + " of entity " + e.name + ": ", error);
      }
      // Dependencies are marked only for compiled defaults. They count as a calculation only for
      // calculated attributes that are not shadows.
      if (a.defaultExpr) expressions.MarkDependencies(*a.defaultExpr, a.calculated && !a.shadow);
    }
  }
}

}  // namespace

// templateCount is zeroed here because pass one only adds to it. The first failure met in pass
// order ends resolution, so a bad SQL type is reported before a missing entity.
void ResolveModel(DataModel& model, ModelExpressionCompiler& expressions) {
  model.templateCount = 0;
  PassOne(model);
  PassTwo(model, expressions);
  PassThree(model, expressions);
}

}  // namespace varo
