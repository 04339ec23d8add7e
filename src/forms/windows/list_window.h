// TRecListWindow: what the view, lookup and find windows share. Each shows a record list box on
// its list view (id 141) with the count text on its message line (id 140) and a row of buttons; it
// cannot be made smaller than it opened, lays its controls out again when resized, answers the
// list view's owner-data requests, shows status-line hints, and recalculates its list when an edit
// form reports a change of records its list depends on.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/dialogs/base_dlg.h"
#include "forms/lists/typed_list_boxes.h"
#include "forms/windows/list_window_resources.h"

namespace varo {

struct Entity;

class TRecListWindow : public TBaseDlg {
 public:
  ~TRecListWindow() override;

  TPartialRecListBox* ListBox() const { return box_.get(); }
  // The size the window opened with: it cannot be made smaller.
  int MinimumWidth() const { return minWidth_; }
  int MinimumHeight() const { return minHeight_; }
  // Reloads the list and shows its count text.
  void Recalculate(win::HWND hwnd);
  // True when a store or delete of records of `changed` may change what this window lists.
  virtual bool ListDependsOn(const Entity& changed) const = 0;

  // The window's dialog procedure (then the base dialog's).
  static win::INT_PTR ListWindowProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

  win::INT_PTR OnInitDialog(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnDestroy(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnActivate(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnCtlColorStatic(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnControlFocus(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;

  // The buttons shared by the windows.
  virtual void OnAdd(win::HWND hwnd) = 0;
  virtual void OnEdit(win::HWND hwnd) = 0;
  virtual void OnDelete(win::HWND hwnd);
  virtual void OnRecalc(win::HWND hwnd);
  virtual void OnReport(win::HWND hwnd);

  // Lays the controls out for a client area of the given size (pixels).
  void Layout(win::HWND hwnd, int width, int height);

 protected:
  explicit TRecListWindow(DialogKind kind);
  // Creates the window's list box on its list view.
  virtual std::unique_ptr<TPartialRecListBox> MakeListBox(win::HWND listView) = 0;
  virtual std::string Title() const = 0;
  // The entity the list shows.
  virtual Entity& ListEntity() const = 0;
  // Status-line hints by control id, and the hint of the list view.
  virtual const std::vector<std::pair<int, const char*>>& Hints() const = 0;
  virtual std::string ListHint() const = 0;
  // Places the window before its size is remembered (the lookup goes under its button).
  virtual void PlaceWindow(win::HWND) {}
  // Opens an edit form on `record` (mode 0 add, 1 edit), which is at `position` of the window's
  // list (-1: a new record). Without an opener the form belongs to the main window, so it stays
  // open when this window closes.
  virtual void OpenForm(win::HWND hwnd, std::unique_ptr<TDBRecord> record, int mode, int position);
  // Closes the window: a modal one ends with `result`, a modeless one is destroyed.
  void CloseWindow(win::HWND hwnd, int result);
  void ShowCountText(win::HWND hwnd);
  // A copy of the selected record, or null when none is selected.
  std::unique_ptr<TDBRecord> CopyOfSelected();
  // The find and lookup windows open with their first row selected and focused, so that Enter
  // takes it.
  virtual bool FocusFirstRow() const { return false; }

  int minWidth_ = 400, minHeight_ = 160;
  std::unique_ptr<TDBRecList> list_;         // the list the window was given (view, find)
  std::unique_ptr<TPartialRecListBox> box_;  // goes before the list it may show

 private:
  void ApplyRights(win::HWND hwnd);
};

// Recalculates every open view, lookup and find window whose list depends on `changed` (an edit
// form's NotifyOthers after a store or delete).
void RecalculateListWindows(const Entity& changed);

// The help context of a list window: 400 + the position of its entity in the model.
int ListWindowHelpContext(const Entity& entity);

}  // namespace varo
