// The form previewer: opens the generated edit forms of a model without a database, so that model
// authors can look at their layout. The controls stay empty, the record buttons do nothing, tabs
// switch pages, and "Cancel" or the close box closes a form; closing the last one ends the loop.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/page_set.h"
#include "model/model.h"

namespace varo {

class TPreviewForm : public TBaseDlg {
 public:
  explicit TPreviewForm(const Entity& entity);
  ~TPreviewForm() override;
  win::INT_PTR OnInitDialog(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnDestroy(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  const Entity& GetEntity() const { return entity_; }
  TPageSet* Pages() const { return pages_.get(); }
  static win::INT_PTR PreviewDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  static int OpenCount();

 private:
  const Entity& entity_;
  std::unique_ptr<TPageSet> pages_;
};

// Opens the forms of every entity that has generated forms (or only `entityName`), tiling them
// across the screen. The catalogue must have been built. Returns the number of forms opened; an
// unknown entity or one without generated forms is reported in *error.
[[nodiscard]] int OpenPreviewForms(const DataModel& model, std::string_view entityName, std::string* error);

// The live previewer: opens the edit forms of every entity with generated forms (or only
// `entityName`) on a blank record of the database the work connections reach, tiled like the
// previewer's forms. The list windows open edit forms through the same forms. Returns the number
// of forms opened; *error as for OpenPreviewForms.
[[nodiscard]] int OpenLiveForms(const DataModel& model, std::string_view entityName, std::string* error);

// A plain-text account of every open window and its controls (class, id, position in dialog
// units, text), pages included: what the previewer shows without a browser.
void DescribeWindows(std::ostream& out);

}  // namespace varo
