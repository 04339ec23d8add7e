// TFindDlg: the find window, which lists the records that match an edit form's example record and
// fills the form with the one the user picks.
#pragma once

#include "forms/windows/list_window.h"

namespace varo {

class TFindDlg : public TRecListWindow {
 public:
  // The window keeps `list` (may be null) for its list box.
  TFindDlg(TDBRecord* example, std::unique_ptr<TDBRecList> list);

  TDBRecord* ExampleRecord() const { return example_; }
  bool ListDependsOn(const Entity& changed) const override;
  void OnAdd(win::HWND hwnd) override;
  void OnEdit(win::HWND hwnd) override;
  win::INT_PTR OnOK(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;

 protected:
  std::unique_ptr<TPartialRecListBox> MakeListBox(win::HWND listView) override;
  std::string Title() const override;
  Entity& ListEntity() const override;
  const std::vector<std::pair<int, const char*>>& Hints() const override;
  std::string ListHint() const override;
  bool FocusFirstRow() const override { return true; }

 private:
  TDBRecord* example_;
};

// Opens a find window modeless (tag -1) over the form window `form`; 0 when it could not be opened.
win::HWND OpenFindWindow(win::HWND form, TDBRecord* example, std::unique_ptr<TDBRecList> list);

}  // namespace varo
