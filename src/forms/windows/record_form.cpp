// The list windows' view of the edit form, and the opener of new edit forms.
#include "forms/windows/record_form.h"

#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/window_manager.h"
#include "records/record.h"

namespace varo {

TRecordForm* RecordFormOf(win::HWND window) { return dynamic_cast<TRecordForm*>(WindowManager().ObjectOf(window)); }

RecordFormOpener& RecordFormOpenerHook() {
  static RecordFormOpener opener;
  return opener;
}

win::HWND OpenRecordForm(OpenRecordFormArgs args) {
  RecordFormOpener& opener = RecordFormOpenerHook();
  if (!opener || !args.record) return 0;
  return opener(std::move(args));
}

}  // namespace varo
