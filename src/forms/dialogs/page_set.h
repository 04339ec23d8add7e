// The page set of an open form with secondary pages: the tab control, the page shown now, and up
// to 20 page windows (page 0 is the main page), each created from its template the first time it
// is needed. The set is attached to the form window, the tab control and every page window (a
// window property), so that any of them finds it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "forms/templates/dlg_template.h"
#include "win/types.h"

namespace varo {

struct Entity;
class TBaseDlg;

class TPageSet {
 public:
  static constexpr int kMaxPages = 20;

  TPageSet(win::HWND form, win::HWND tab, int pageCount);
  ~TPageSet();
  TPageSet(const TPageSet&) = delete;
  TPageSet& operator=(const TPageSet&) = delete;

  // The set attached to a form, its tab control or one of its pages; null for any other window.
  static TPageSet* Of(win::HWND hwnd);

  void SetPage(int n, const DlgTemplate* tmpl, win::DLGPROC proc, TBaseDlg* object);
  void SetDisplayRect(const win::RECT& r) { display_ = r; }
  void SetCurrent(int n) { current_ = n; }
  const win::RECT& DisplayRect() const { return display_; }

  // Creates page n (reserving a window-manager slot: owner the form, tag n) unless it exists.
  // False when n is out of range, no slot is free or the page could not be created.
  [[nodiscard]] bool EnsurePage(int n);
  void ShowPage(int n, int controlId);
  // TCN_SELCHANGE from the tab control: switches to the selected page.
  void OnTabChanged(win::HWND form, bool giveFocus);

  int PageCount() const { return count_; }
  int Current() const { return current_; }
  win::HWND Form() const { return form_; }
  win::HWND Tab() const { return tab_; }
  win::HWND PageWindow(int n) const;  // 0 while the page was never needed
  int PageOf(win::HWND page) const;   // -1 for a window that is not one of the pages
  TBaseDlg* PageObject(int n) const;

  // Controls of page n (each creates the page first).
  win::HWND Control(int n, int id);
  bool SetText(int n, int id, const std::string& text);
  std::string GetText(int n, int id);
  bool Enable(int n, int id, bool enable);
  win::LRESULT Send(int n, int id, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
  win::UINT IsChecked(int n, int id);
  bool CheckRadio(int n, int firstId, int lastId, int checkId);
  bool SetCheck(int n, int id, int state);  // 0 unchecked, 1 checked, 2 indeterminate
  bool SetDateFormat(int n, int id, const std::string& format);
  bool SetDateTime(int n, int id, const win::SYSTEMTIME* time);  // null: no date
  win::LRESULT GetDateTime(int n, int id, win::SYSTEMTIME* time);

  // Called by a page's procedure at WM_INITDIALOG: the page moves to the display rectangle and
  // takes the set.
  static void InitPageWindow(win::HWND page);

 private:
  struct Page {
    win::HWND window = 0;
    const DlgTemplate* tmpl = nullptr;
    win::DLGPROC proc = nullptr;
    TBaseDlg* object = nullptr;
  };
  void Attach(win::HWND hwnd);
  win::HWND form_, tab_;
  int count_;
  int current_ = -1;
  int creating_ = -1;  // the page whose window is being created
  win::RECT display_{};
  std::array<Page, kMaxPages> pages_{};
};

// Sets up the pages of an opening form (entity with secondary pages): creates the set, attaches
// it, adds one tab per page, gives each page its template from the catalogue with `pageProc` and
// `object`, fits the tab control around the largest page and shows page 0 without moving the focus.
std::unique_ptr<TPageSet> SetUpFormPages(win::HWND form, const Entity& entity, win::DLGPROC pageProc, TBaseDlg* object);

// A page procedure for forms whose pages only show their controls: it places the page, colours
// its statics like the form and forgets the page when it is destroyed.
win::INT_PTR PlainPageProc(win::HWND page, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace varo
