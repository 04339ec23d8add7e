// The creation calls of program dialogs and OpenEntityForm.
#include "forms/dialogs/dialog_creation.h"

#include <string>

#include "forms/dialogs/base_dlg.h"
#include "forms/templates/form_catalogue.h"
#include "forms/dialogs/page_set.h"
#include "forms/dialogs/pin_dialog.h"
#include "forms/dialogs/window_manager.h"
#include "model/model.h"
#include "win/win.h"

namespace varo {
namespace {

// A tabbed form or one of its pages stands for the form window.
win::HWND SlotOwner(win::HWND parent) {
  if (TPageSet* set = TPageSet::Of(parent)) return set->Form();
  return parent;
}

int Reserve(TBaseDlg* object, win::HWND parent, bool modal, int tag) {
  return WindowManager().ReserveSlot(SlotOwner(parent), modal, tag, object, win::GetFocus());
}

}  // namespace

win::HWND CreateDlgFromResource(TBaseDlg* object, const char* name, win::HWND parent, int tag) {
  const int slot = Reserve(object, parent, false, tag);
  if (slot < 0) return 0;
  win::HWND h = win::CreateDialogParamA(0, name, MainWindow(), object->DialogProc(), 0);
  if (!h) WindowManager().CancelReservation(slot, object);
  return h;
}

win::HWND CreateDlgFromTemplate(TBaseDlg* object, const DlgTemplate* tmpl, win::HWND parent, int tag) {
  if (!tmpl) return 0;
  const int slot = Reserve(object, parent, false, tag);
  if (slot < 0) return 0;
  win::HWND h = win::CreateDialogIndirectParamA(0, tmpl->Data(), MainWindow(), object->DialogProc(), 0);
  if (!h) WindowManager().CancelReservation(slot, object);
  return h;
}

win::INT_PTR DialogBoxFromResource(TBaseDlg* object, const char* name, win::HWND parent, int tag,
                                   win::LPARAM param) {
  const int slot = Reserve(object, parent, true, tag);
  if (slot < 0) return 0;
  const win::INT_PTR r = win::DialogBoxParamA(0, name, parent, object->DialogProc(), param);
  WindowManager().CancelReservation(slot, object);  // only when the dialog never existed
  return r;
}

win::INT_PTR DialogBoxFromTemplate(TBaseDlg* object, const DlgTemplate* tmpl, win::HWND parent, int tag) {
  if (!tmpl) return -1;
  const int slot = Reserve(object, parent, true, tag);
  if (slot < 0) return 0;
  const win::INT_PTR r = win::DialogBoxIndirectParamA(0, tmpl->Data(), parent, object->DialogProc(), 0);
  WindowManager().CancelReservation(slot, object);
  return r;
}

win::INT_PTR OpenEntityForm(TBaseDlg* form, const Entity& entity, win::HWND parent, int tag, bool modal) {
  if (entity.pinProtected && RunPinDialog(parent) != 1) return 0;
  const std::string name = "Edit_" + entity.name;
  if (const DlgTemplate* t = FindFormTemplate(name)) {
    if (modal) return DialogBoxFromTemplate(form, t, parent, tag);
    return static_cast<win::INT_PTR>(CreateDlgFromTemplate(form, t, parent, tag));
  }
  if (modal) return DialogBoxFromResource(form, name.c_str(), parent, tag, 0);
  return static_cast<win::INT_PTR>(CreateDlgFromResource(form, name.c_str(), parent, tag));
}

}  // namespace varo
