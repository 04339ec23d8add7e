// Registers the built-in classes (the standard controls, the common controls and the dialog
// class) the first time the layer is used, and marks the calling thread as the UI thread.
#include "win/controls/control_base.h"
#include "win/dialog.h"
#include "win/drawing.h"

namespace win::detail {

namespace {
void Add(const char* name, WNDPROC proc, const char* kind, int extra = 0) {
  auto cls = std::make_shared<WindowClass>();
  cls->name = name;
  cls->proc = proc;
  cls->wndExtra = extra;
  cls->system = true;
  cls->kind = kind;
  cls->style = CS_GLOBALCLASS | CS_DBLCLKS;
  T().classes[Lower(name)] = cls;
}
}  // namespace

void EnsureInitialised() {
  static bool done = false;
  if (done) return;
  done = true;
  AttachUiThread();
  Add(WC_BUTTON, ButtonProc, "button");
  Add(WC_EDIT, EditProc, "edit");
  Add(WC_STATIC, StaticProc, "static");
  Add(WC_LISTBOX, ListBoxProc, "listbox");
  Add(WC_COMBOBOX, ComboBoxProc, "combobox");
  Add(WC_SCROLLBAR, ScrollBarProc, "scrollbar");
  Add(WC_LISTVIEW, ListViewProc, "listview");
  Add(WC_TABCONTROL, TabProc, "tab");
  Add(DATETIMEPICK_CLASS, DateTimeProc, "datetime");
  Add(STATUSCLASSNAME, StatusBarProc, "statusbar");
  Add(PROGRESS_CLASS, ProgressProc, "progress");
  Add(WC_DIALOG, DefDlgProcA, "dialog", DLGWINDOWEXTRA);
}

}  // namespace win::detail
