// Registers the built-in classes (the standard controls, the common controls and the dialog
// class) the first time the layer is used, and marks the calling thread as the UI thread.
#include "win/controls/control_base.h"
#include "win/dialog.h"
#include "win/drawing.h"

namespace win::detail {

namespace {
void Add(const char* name, WNDPROC proc, ControlKind kind, int extra = 0) {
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
  Add(WC_BUTTON, ButtonProc, ControlKind::kButton);
  Add(WC_EDIT, EditProc, ControlKind::kEdit);
  Add(WC_STATIC, StaticProc, ControlKind::kStatic);
  Add(WC_LISTBOX, ListBoxProc, ControlKind::kListBox);
  Add(WC_COMBOBOX, ComboBoxProc, ControlKind::kComboBox);
  Add(WC_SCROLLBAR, ScrollBarProc, ControlKind::kScrollBar);
  Add(WC_LISTVIEW, ListViewProc, ControlKind::kListView);
  Add(WC_TABCONTROL, TabProc, ControlKind::kTab);
  Add(DATETIMEPICK_CLASS, DateTimeProc, ControlKind::kDateTime);
  Add(STATUSCLASSNAME, StatusBarProc, ControlKind::kStatusBar);
  Add(PROGRESS_CLASS, ProgressProc, ControlKind::kProgress);
  Add(WC_DIALOG, DefDlgProcA, ControlKind::kDialog, DLGWINDOWEXTRA);
}

}  // namespace win::detail
