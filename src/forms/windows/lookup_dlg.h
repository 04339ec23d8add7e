// TLookupDlg: the lookup window of a form's "?" button. It lists the records a foreign key may
// refer to, narrowed by what the form already holds, and copies the chosen record's key into the
// form's record.
#pragma once

#include "forms/windows/list_window.h"

namespace varo {

class TLookupDlg : public TRecListWindow {
 public:
  // `relationship` is a relationship of the calling record's entity.
  TLookupDlg(const Relationship& relationship, TDBRecord* calling);

  const Relationship* GetRelationship() const { return relationship_; }
  TDBRecord* CallingRecord() const { return calling_; }
  bool ListDependsOn(const Entity& changed) const override;
  void OnAdd(win::HWND hwnd) override;
  void OnEdit(win::HWND hwnd) override;
  win::INT_PTR OnOK(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  // Copies the marked foreign keys from `chosen` into the calling record.
  void CopyKeysFrom(TDBRecord& chosen);

 protected:
  std::unique_ptr<TPartialRecListBox> MakeListBox(win::HWND listView) override;
  std::string Title() const override;
  Entity& ListEntity() const override;
  const std::vector<std::pair<int, const char*>>& Hints() const override;
  std::string ListHint() const override;
  // Just below the form's "?" button, kept on the desktop.
  void PlaceWindow(win::HWND hwnd) override;
  bool FocusFirstRow() const override { return true; }

 private:
  const Relationship* relationship_;
  TDBRecord* calling_;
};

// Opens the lookup of `relationship` over the form window `form`: modeless from the type-3 resource
// when the relationship's lookup type is 3, otherwise modal from the type-0 resource (tag -1).
// Modeless: the window (0 when none opened); modal: the dialog's result (1 when a record was taken).
win::INT_PTR OpenLookupWindow(win::HWND form, const Relationship& relationship, TDBRecord* calling);

// Where a window of the given size goes under a button whose screen rectangle is `button`, on a
// desktop of the given size: 2 pixels right of its left edge and 2 below its bottom, moved left or
// up as far as needed to stay on the desktop.
win::POINT LookupPosition(const win::RECT& button, int width, int height, int desktopWidth, int desktopHeight);

}  // namespace varo
