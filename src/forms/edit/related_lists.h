// FormRelatedLists: the relationship lists of one edit form. Each relationship shown as a list
// (lookup type 2 or 3, on the primary side) gets a record list of the related entity and an
// owner-data list box over it, read for the form's record; the count beside each list follows
// what the list holds. The lists belong to the form; the boxes borrow them.
#pragma once

#include <memory>
#include <vector>

#include "forms/edit/form_fields.h"
#include "model/model.h"
#include "win/types.h"

namespace varo {

class TDBRecord;
class TDBRecList;
class TViewRecListBox;

class FormRelatedLists {
 public:
  FormRelatedLists(const Entity& entity, TDBRecord& master, const FormControlAccess& form);
  ~FormRelatedLists();
  FormRelatedLists(const FormRelatedLists&) = delete;
  FormRelatedLists& operator=(const FormRelatedLists&) = delete;

  // Makes a list and its box for every list relationship whose list view the form has.
  void Create();
  // Each list read again for the record shown, then counted.
  void Refresh();
  // Answers the list view's notice (cells, cache hints, keys) for list r.
  void Answer(int r, win::LPARAM notice);
  // The lists shown on `page` go with it (the page window is being destroyed).
  void DropPage(int page);
  // Every list and box goes (the form window is being destroyed).
  void Clear();

  TDBRecList* List(int r) const;
  TViewRecListBox* Box(int r) const;

 private:
  // The count beside list r, as its box words it.
  void UpdateCount(int r);

  const Entity& entity_;
  TDBRecord& master_;
  const FormControlAccess& form_;
  std::vector<std::unique_ptr<TDBRecList>> lists_;
  std::vector<std::unique_ptr<TViewRecListBox>> boxes_;  // declared after the lists: they go first
};

}  // namespace varo
