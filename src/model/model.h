// The data model: entities, attributes, relationships, code lists and options, as loaded from the
// model file, plus the fields derived by name resolution and the few run-time lists that the
// expression language fills.
//
// Objects are created only while loading; their arrays are reserved to the counts announced in the
// file and never grow past them, so pointers between model objects stay valid for the whole run.
// Texts are std::string (the empty string is the shared empty text). Field order follows the stored
// layout. Fields whose meaning the file does not name are called after their file tag (text17,
// flag35, ...); most are only kept and written back, and those that do carry behaviour say so
// below: the font and style texts, the lookup's copy marker, the code item's second text, the
// relationship's related-check and cascade flags, list rows and ORDER BY, and the entity's column
// text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varo {

struct TExpression;  // a compiled expression (expression language)
struct Entity;
struct Relationship;
struct CodeList;

struct CodeItem {
  std::string code;    // the stored code
  std::string text;    // shown on radio buttons and in combo boxes
  std::string text28;  // shown after `text` in the status-line hint of its radio button
};

struct CodeList {
  std::string name;
  std::vector<CodeItem> items;  // reserved to the announced count
};

struct ModelOption {
  std::string name;
  std::string value;
};

struct Attribute {
  std::string name;
  std::string label;
  std::string sqlType;
  int typeCode = 0, typeLength = 0, typeScale = 0;  // derived from sqlType
  int displayLength = 0;
  std::string helpText;
  std::string text49;
  std::string flags;  // style letters and keywords; also the display picture
  std::string codelistname;
  CodeList* codeList = nullptr;  // resolved
  std::string foreignrelname;
  Relationship* foreignRelationship = nullptr;  // resolved: the attribute is a foreign key
  std::string primattrname;
  Attribute* primaryAttribute = nullptr;  // resolved in the primary entity
  int ctrlX = 0, ctrlY = 0, ctrlWidth = 0, labelX = 0, labelY = 0, labelWidth = 0;
  bool keptOnReset = false;
  int page = 0;
  int ctrlHeight = 0;
  bool mandatory = false;
  bool key = false;
  bool flag57 = false, hidden = false, flag59 = false;
  bool calculated = false;
  bool flag71 = false;
  bool shadow = false;
  std::string validation, defaultValue, defaultAtStore;                          // expression texts
  std::shared_ptr<TExpression> validationExpr, defaultExpr, defaultAtStoreExpr;  // derived
  std::string text72;
  int number73 = 0;            // -1: a lookup copies this foreign key from the chosen record
  int number74 = 0;            // the font size of value and label on the edit form, points (0: 8)
  int realAttribute = -1;      // derived for shadows: index of the real attribute, or -1
  bool recalcTrigger = false;  // set by the expression language's dependency marking
  bool notNull = false;        // derived: mandatory unless flags hold E or F
  std::string text122;         // the font face of value and label on the edit form (empty: MS Sans Serif)
  std::string text123;         // the value's font style letters (docs/forms.md)
  std::string ctrlTextColour, labelTextColour;
  std::string text153;  // the label's font style letters (docs/forms.md)
  std::string text156;
  std::string ctrlBackColour, labelBackColour;
  int runtime1 = 0, runtime2 = 0;  // owned by the edit form
};

struct Relationship {
  std::string name;
  std::string withent;
  Entity* withEntity = nullptr;
  std::string caption;
  std::string text79, text80;
  std::string revname;
  Relationship* reverse = nullptr;
  std::string primaryentname;
  Entity* primaryEntity = nullptr;  // the one side
  std::string foreignentname;
  Entity* foreignEntity = nullptr;  // the many side
  bool showOnForeignSide = false;   // also: the expression language reads it as to-many
  bool flag85 = false;              // the related check runs even when every foreign-key field is empty
  bool flag86 = false;              // kept out of cascades: rows here refuse a change of the primary key
  int placement = 0;                // 10 x page + kind
  std::string text137;              // its leading number: the rows of the related list on the form (0: default)
  std::string text88;               // the ORDER BY text of the related records
  int number89 = 0;
  std::string whereClause;
  std::shared_ptr<TExpression> whereExpr;  // derived
  std::string listColumns;
};

struct Entity {
  std::string name;
  std::string title;
  std::string listTitle;
  std::string text32;
  std::string dumpFile;
  bool notInMenus = false;
  bool flag35 = false, flag37 = false;
  int number36 = 0;
  std::string viewClause;
  std::string text174;  // the column text: the find list's columns, and ORDER BY without viewClause
  int number139 = 0, number38 = 0, number39 = 0;
  bool flag118 = false;
  std::string text115;
  bool flag119 = false;
  std::string text116;
  bool flag120 = false;
  std::string formKind;                     // empty: the entity gets generated edit forms
  std::vector<Attribute> attributes;        // reserved to the announced count
  std::vector<Relationship> relationships;  // reserved to the announced count
  int pageCount = 0;                        // derived: number of secondary pages
  // Run-time lists filled by the expression language; no duplicates, never this entity itself.
  std::vector<Relationship*> recalcRelationships;
  std::vector<Entity*> dependentEntities;
  std::string colour;
  bool pinProtected = false;

  int AttributeIndex(const Attribute* a) const { return static_cast<int>(a - attributes.data()); }
  int RelationshipIndex(const Relationship* r) const { return static_cast<int>(r - relationships.data()); }
  void AddRecalcRelationship(Relationship* r);
  void AddDependentEntity(Entity* e);
};

struct DataModel {
  std::string name;
  std::string title;
  std::string text17;
  std::string reportDatabase;
  int number18 = 0;
  bool flag12 = false;
  bool useTransactions = false;
  std::string defaultUser;
  std::string defaultPassword;
  std::string text99;
  std::string text100;
  std::vector<CodeList> codeLists;   // reserved to the announced count
  std::vector<Entity> entities;      // in file order
  std::vector<ModelOption> options;  // in file order
  int templateCount = 0;             // derived: edit-form templates the forms build
};

// The one model of the running program.
DataModel& GlobalModel();

// Lookups: first match in array order, names compared without regard to letter case.
Entity* FindEntity(DataModel& model, std::string_view name);
const Entity* FindEntity(const DataModel& model, std::string_view name);
CodeList* FindCodeList(DataModel& model, std::string_view name);
const ModelOption* FindOption(const DataModel& model, std::string_view name);
Attribute* FindAttribute(Entity& entity, std::string_view name);
const Attribute* FindAttribute(const Entity& entity, std::string_view name);
Relationship* FindRelationship(Entity& entity, std::string_view name);
const Relationship* FindRelationship(const Entity& entity, std::string_view name);

// Empties the model: all texts empty, no arrays, counts 0.
void ResetModel(DataModel& model);

// Case-insensitive equality of two names.
bool NamesEqual(std::string_view a, std::string_view b);

}  // namespace varo
