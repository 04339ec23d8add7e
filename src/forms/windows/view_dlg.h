// TViewDlg: the view window. It lists all records of an entity, or the records related to one
// record through a relationship, and lets the user add, edit and delete them.
#pragma once

#include "forms/windows/list_window.h"

namespace varo {

class TViewDlg : public TRecListWindow {
 public:
  // With a relationship and its parent record: the related records; otherwise all records of
  // `entity`, or the records of the query the caller loaded `list` with when `listLoaded` is set.
  // The window keeps `list` (may be null) for its list box.
  TViewDlg(const Relationship* relationship, TDBRecord* parent, std::unique_ptr<TDBRecList> list,
           Entity* entity = nullptr, bool listLoaded = false);

  const Relationship* GetRelationship() const { return relationship_; }
  TDBRecord* ParentRecord() const { return parent_; }
  bool ListDependsOn(const Entity& changed) const override;
  void OnAdd(win::HWND hwnd) override;
  void OnEdit(win::HWND hwnd) override;

 protected:
  std::unique_ptr<TPartialRecListBox> MakeListBox(win::HWND listView) override;
  std::string Title() const override;
  Entity& ListEntity() const override;
  const std::vector<std::pair<int, const char*>>& Hints() const override;
  std::string ListHint() const override;
  void OpenForm(win::HWND hwnd, std::unique_ptr<TDBRecord> record, int mode, int position) override;

 private:
  // A new record of the list's entity whose foreign keys lead to the parent record.
  std::unique_ptr<TDBRecord> NewPrefilledRecord() const;
  const Relationship* relationship_;
  TDBRecord* parent_;
  Entity* entity_;
  bool listLoaded_;
};

// Opens a view window modeless (tag -1) over `owner`; 0 when it could not be opened.
win::HWND OpenViewWindow(win::HWND owner, const Relationship* relationship, TDBRecord* parent,
                         std::unique_ptr<TDBRecList> list, Entity* entity = nullptr, bool listLoaded = false);

}  // namespace varo
