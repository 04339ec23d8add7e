// The edit form's relationship lists: creation, list cells, counts, and telling other windows.
#include "forms/edit/edit_dlg.h"
#include "forms/lists/list_columns.h"
#include "forms/lists/typed_list_boxes.h"
#include "forms/templates/attribute_layout.h"
#include "forms/windows/list_window.h"
#include "forms/dialogs/window_manager.h"
#include "records/record.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo {

bool TEditDlg::IsListRelationship(int r) const {
  if (r < 0 || r >= static_cast<int>(entity_->relationships.size())) return false;
  const Relationship& rel = entity_->relationships[static_cast<size_t>(r)];
  if (rel.primaryEntity != entity_ || !rel.foreignEntity) return false;
  if (rel.foreignEntity == entity_ && !rel.showOnForeignSide) return false;
  const int type = LookupType(rel);
  return type == 2 || type == 3;
}

void TEditDlg::CreateRelatedLists() {
  relatedBoxes_.clear();
  relatedBoxes_.resize(entity_->relationships.size());
  for (size_t r = 0; r < entity_->relationships.size(); ++r) {
    if (!IsListRelationship(static_cast<int>(r))) continue;
    win::HWND view = RelationshipControl(static_cast<int>(r), formid::kRelList);
    if (!view) continue;
    const Relationship& rel = entity_->relationships[r];
    relatedLists_[r] = std::make_unique<TDBRecList>(*rel.foreignEntity);
    relatedBoxes_[r] = std::make_unique<TViewRecListBox>(view, &rel, record_.get(), relatedLists_[r].get());
    // Records fetched later (scrolling, End, the background fetch) show in the count.
    relatedBoxes_[r]->SetOnGrow([this, r] { UpdateListCount(static_cast<int>(r)); });
    UpdateListCount(static_cast<int>(r));
  }
}

void TEditDlg::UpdateListCount(int r) {
  TViewRecListBox* box =
      r >= 0 && r < static_cast<int>(relatedBoxes_.size()) ? relatedBoxes_[static_cast<size_t>(r)].get() : nullptr;
  if (!box) return;
  std::string text;
  box->CountText(text);
  if (win::HWND c = RelationshipControl(r, formid::kListCount)) win::SetWindowTextA(c, text.c_str());
}

void TEditDlg::RefreshListCounts() {
  // The lists follow the record shown: each is read again for it, then counted.
  for (size_t r = 0; r < relatedBoxes_.size(); ++r) {
    if (!relatedBoxes_[r] || !relatedLists_[r]) continue;
    relatedBoxes_[r]->Reload();
    UpdateListCount(static_cast<int>(r));
  }
}

void TEditDlg::FillListCell(int r, win::LPARAM lParam) {
  TViewRecListBox* box =
      r >= 0 && r < static_cast<int>(relatedBoxes_.size()) ? relatedBoxes_[static_cast<size_t>(r)].get() : nullptr;
  if (!box) return;
  AnswerRecListNotify(box, reinterpret_cast<win::NMHDR*>(lParam));
}

TViewRecListBox* TEditDlg::RelatedBox(int r) const {
  return r >= 0 && r < static_cast<int>(relatedBoxes_.size()) ? relatedBoxes_[static_cast<size_t>(r)].get() : nullptr;
}

// ---- Telling other windows -------------------------------------------------------------------

namespace {

// True when `form`'s entity shows `changed` in a list, or refers to it.
bool FormDependsOn(const Entity& form, const Entity& changed) {
  for (const Relationship& rel : form.relationships) {
    const int type = LookupType(rel);
    if (rel.primaryEntity == &form && rel.foreignEntity == &changed && (type == 2 || type == 3)) return true;
  }
  for (const Attribute& a : form.attributes)
    if (a.foreignRelationship && a.foreignRelationship->primaryEntity == &changed) return true;
  return false;
}

}  // namespace

void TEditDlg::NotifyOthers() {
  // A form refreshed by this notice refreshes itself only: a customer form showing orders and an
  // order form referring to customers would otherwise tell each other again without end.
  static bool notifying = false;
  if (notifying) return;
  struct Guard {
    Guard() { notifying = true; }
    ~Guard() { notifying = false; }
  } guard;
  std::vector<win::HWND> forms;
  for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h)) {
    if (h == hwnd_) continue;
    auto* other = dynamic_cast<TEditDlg*>(WindowManager().ObjectOf(h));
    if (!other || other->Window() != h) continue;  // pages share their form's object
    if (FormDependsOn(other->GetEntity(), *entity_)) forms.push_back(h);
  }
  // Refreshing may open or close windows: the forms were collected first.
  for (win::HWND h : forms)
    if (win::IsWindow(h)) win::SendMessageA(h, win::WM_COMMAND, win::MAKEWPARAM(formid::kRefresh, win::BN_CLICKED), 0);
  RecalculateListWindows(*entity_);
}

}  // namespace varo
