// How commands open the forms' windows.
#include "app/form_openers.h"

#include <memory>

#include "expr/evaluator.h"
#include "expr/expression.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/form_preview.h"
#include "model/model.h"
#include "records/record.h"
#include "win/win.h"

namespace varo {
namespace {

// The generated form without its record behaviour, for builds that do not have the edit form:
// it shows the entity's layout and closes without ending the program.
class TLayoutForm : public TPreviewForm {
 public:
  using TPreviewForm::TPreviewForm;
  win::INT_PTR OnDestroy(win::HWND hwnd, win::UINT m, win::WPARAM w, win::LPARAM l) override {
    return TBaseDlg::OnDestroy(hwnd, m, w, l);
  }
};

}  // namespace

bool OpenEntityEditForm(win::HWND owner, Entity& entity) {
  auto* form = new TLayoutForm(entity);
  form->SetDeleteWithWindow(true);
  const win::INT_PTR h = OpenEntityForm(form, entity, owner, 0, false);
  if (!h) delete form;
  return true;
}

bool OpenEntityViewWindow(win::HWND owner, Entity& entity, const std::string&) {
  const std::string text = "The list of " + entity.listTitle + " cannot be shown: this build has no list windows.";
  win::MessageBoxA(owner, text.c_str(), entity.title.c_str(), win::MB_OK | win::MB_ICONEXCLAMATION);
  return true;
}

bool EvaluateOnRecord(TDBRecord* record, const std::string& expression) {
  if (!record || !record->GetEntity()) return false;
  TExpression compiled;
  if (!compiled.Compile(*record->GetEntity(), expression)) return false;
  std::string out;
  return EvaluateToText(compiled, *record, out, 12 /* VARCHAR */, 8191, 0);
}

}  // namespace varo
