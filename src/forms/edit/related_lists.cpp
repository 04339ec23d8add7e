// The edit form's relationship lists: creation, reading for the record shown, counts, list cells.
#include "forms/edit/related_lists.h"

#include <string>

#include "forms/lists/list_columns.h"
#include "forms/lists/typed_list_boxes.h"
#include "forms/templates/attribute_layout.h"
#include "records/record.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo {

namespace {

// True when relationship r of `entity` is shown as a list on its form.
bool ShowsAsList(const Entity& entity, int r) {
  // An index outside the entity's relationships is not a list, so a bad r never reaches the
  // vector.
  if (r < 0 || r >= static_cast<int>(entity.relationships.size())) return false;
  const Relationship& rel = entity.relationships[static_cast<size_t>(r)];
  // Only relationships that this entity owns on the primary side and that name a foreign entity
  // get a list.
  if (rel.primaryEntity != &entity || !rel.foreignEntity) return false;
  // A relationship of the entity with itself is listed only when showOnForeignSide is set.
  if (rel.foreignEntity == &entity && !rel.showOnForeignSide) return false;
  // LookupType takes the last decimal digit of the placement without its sign: placement 23 or -13
  // gives type 3.
  const int type = LookupType(rel);
  return type == 2 || type == 3;
}

}  // namespace

FormRelatedLists::FormRelatedLists(const Entity& entity, TDBRecord& master, const FormControlAccess& form)
    : entity_(entity), master_(master), form_(form) {}

FormRelatedLists::~FormRelatedLists() { Clear(); }

void FormRelatedLists::Create() {
  // The boxes go before any list is replaced below, so that no box is left borrowing a list that
  // is gone.
  boxes_.clear();
  // Both vectors are indexed by relationship number; the entries of relationships without a list
  // stay null, and Box and List return null for them.
  boxes_.resize(entity_.relationships.size());
  lists_.resize(entity_.relationships.size());
  for (size_t r = 0; r < entity_.relationships.size(); ++r) {
    if (!ShowsAsList(entity_, static_cast<int>(r))) continue;
    win::HWND view = RelationshipControlOf(form_, entity_, static_cast<int>(r), formid::kRelList);
    // A list relationship whose list view is not on the form gets neither a list nor a box.
    if (!view) continue;
    const Relationship& rel = entity_.relationships[r];
    lists_[r] = std::make_unique<TDBRecList>(*rel.foreignEntity);
    boxes_[r] = std::make_unique<TViewRecListBox>(view, &rel, &master_, lists_[r].get());
    // Records fetched later (scrolling, End, the background fetch) show in the count.
    boxes_[r]->SetOnGrow([this, r] { UpdateCount(static_cast<int>(r)); });
    // The count is set once here; after that the grow callback and Refresh keep it current.
    UpdateCount(static_cast<int>(r));
  }
}

void FormRelatedLists::UpdateCount(int r) {
  TViewRecListBox* box = Box(r);
  // Non-list relationships and lists dropped with their page have no count to show.
  if (!box) return;
  std::string text;
  box->CountText(text);
  // The count control is optional; without it the text is worked out but shown nowhere.
  if (win::HWND c = RelationshipControlOf(form_, entity_, r, formid::kListCount)) win::SetWindowTextA(c, text.c_str());
}

void FormRelatedLists::Refresh() {
  for (size_t r = 0; r < boxes_.size(); ++r) {
    // Null entries are skipped: non-list relationships and lists whose page was dropped.
    if (!boxes_[r] || !lists_[r]) continue;
    boxes_[r]->Reload();
    UpdateCount(static_cast<int>(r));
  }
}

void FormRelatedLists::Answer(int r, win::LPARAM notice) {
  // The notice is the WM_NOTIFY parameter, which carries the NMHDR of the list view.
  if (TViewRecListBox* box = Box(r)) AnswerRecListNotify(box, reinterpret_cast<win::NMHDR*>(notice));
}

void FormRelatedLists::DropPage(int page) {
  for (size_t r = 0; r < entity_.relationships.size() && r < boxes_.size(); ++r) {
    // The tens of the placement give the page, so placement 23 belongs to page 2. The bound on
    // boxes_ covers a call made before Create.
    if (entity_.relationships[r].placement / 10 != page) continue;
    boxes_[r].reset();  // the box borrows the list
    lists_[r].reset();
  }
}

void FormRelatedLists::Clear() {
  boxes_.clear();  // the boxes borrow the lists
  lists_.clear();
}

TDBRecList* FormRelatedLists::List(int r) const {
  // An out-of-range r gives null rather than an exception.
  return r >= 0 && r < static_cast<int>(lists_.size()) ? lists_[static_cast<size_t>(r)].get() : nullptr;
}

TViewRecListBox* FormRelatedLists::Box(int r) const {
  return r >= 0 && r < static_cast<int>(boxes_.size()) ? boxes_[static_cast<size_t>(r)].get() : nullptr;
}

}  // namespace varo
