// The three record list boxes that decide what their list holds:
// * TViewRecListBox: the records related to a parent record through a relationship (an edit
//   form's relationship lists and the view window), or all records of an entity;
// * TLookupRecListBox: the records a foreign key may refer to, narrowed by what is already typed;
// * TFindRecListBox: the records that match an example record.
// Each fills itself when constructed and again on Reload.
#pragma once

#include "forms/lists/rec_list_box.h"

namespace varo {

class TViewRecListBox : public TPartialRecListBox {
 public:
  // With a relationship: the records of its with-entity related to `parent` (the relationship's
  // foreign-key columns are not shown). Without: every record of `entity` (ignored otherwise), or,
  // when `listLoaded` says the caller filled `list` with a query of its own (a menu's where
  // clause), the records of that query.
  TViewRecListBox(win::HWND listView, const Relationship* relationship, TDBRecord* parent, TDBRecList* list,
                  Entity* entity = nullptr, bool listLoaded = false);

  void Reload() override;
  void CountText(std::string& text) override;
  const Relationship* GetRelationship() const { return relationship_; }
  TDBRecord* ParentRecord() const { return parent_; }

  // True when the list view sits in an edit form (its parent or, on a tabbed form, grandparent).
  bool InsideEditForm() const;

 private:
  void Fill();
  const Relationship* relationship_;
  TDBRecord* parent_;
  bool ownQuery_;
};

class TLookupRecListBox : public TPartialRecListBox {
 public:
  // The records of the relationship's with-entity, for the foreign key of `calling` (the record
  // of the form whose "?" button opened the lookup).
  TLookupRecListBox(win::HWND listView, const Relationship& relationship, TDBRecord* calling);

  void Reload() override;
  const Relationship* GetRelationship() const { return relationship_; }
  TDBRecord* CallingRecord() const { return calling_; }
  // The condition on what the calling record already holds, and the relationship's order:
  // "Name LIKE 'AB%' AND Born = '1970-01-01' AND No=12 ORDER BY Name". A value that would change
  // the statement cannot: quotes inside quoted values are doubled, and an unquoted value that is
  // not a number gives no condition.
  void BuildFilter(std::string& text);

 private:
  void Fill();
  const Relationship* relationship_;
  TDBRecord* calling_;
};

class TFindRecListBox : public TPartialRecListBox {
 public:
  // The records of the example's entity that match the example record.
  TFindRecListBox(win::HWND listView, TDBRecord* example, TDBRecList* list);

  void Reload() override;
  TDBRecord* ExampleRecord() const { return example_; }

 private:
  void Fill();
  TDBRecord* example_;
};

// Whether a lookup copies this foreign-key attribute from the chosen record: the model marks such
// an attribute with -1 in its `number73` field (tag 73). Other values copy nothing.
bool CopiedByLookup(const Attribute& attribute);

}  // namespace varo
