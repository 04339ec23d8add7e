// The creation calls of program dialogs and OpenEntityForm.
#include "forms/dialogs/dialog_creation.h"

#include <functional>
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

// An object made by NewDialogObject belongs to the creation call: deleted here when no window came
// of it (the window, if any, deleted it otherwise, at the end of the creation scope).
void DropUnusedObject(TBaseDlg* object, bool hadWindow) {
  if (object->OwnedByCreation() && !hadWindow) delete object;
}

// Creates a modeless dialog with the object held for the whole creation, so that a window that
// destroys itself while it is being created deletes its object once, after the creation.
win::HWND CreateModeless(TBaseDlg* object, int slot, const std::function<win::HWND()>& create) {
  win::HWND h = 0;
  bool destroyedEarly = false;
  {
    DispatchScope scope(object);
    h = create();
    if (!h) WindowManager().CancelReservation(slot, object);
    destroyedEarly = object->DeletePending();
  }
  if (destroyedEarly) return 0;  // deleted by the scope above
  if (!h) DropUnusedObject(object, false);
  return h;
}

// A modal dialog's run, with the object held for its whole life (see CreateModeless).
win::INT_PTR RunModal(TBaseDlg* object, int slot, const std::function<win::INT_PTR()>& run) {
  win::INT_PTR r = 0;
  bool deleted = false;
  {
    DispatchScope scope(object);
    r = run();
    WindowManager().CancelReservation(slot, object);  // only when the dialog never existed
    deleted = object->DeletePending();
  }
  if (!deleted && r == -1) DropUnusedObject(object, false);
  return r;
}

}  // namespace

win::HWND CreateDlgFromResource(TBaseDlg* object, const char* name, win::HWND parent, int tag) {
  const int slot = Reserve(object, parent, false, tag);
  if (slot < 0) {
    DropUnusedObject(object, false);
    return 0;
  }
  return CreateModeless(object, slot,
                        [&] { return win::CreateDialogParamA(0, name, MainWindow(), object->DialogProc(), 0); });
}

win::HWND CreateDlgFromTemplate(TBaseDlg* object, const DlgTemplate* tmpl, win::HWND parent, int tag) {
  const int slot = tmpl ? Reserve(object, parent, false, tag) : -1;
  if (slot < 0) {
    DropUnusedObject(object, false);
    return 0;
  }
  return CreateModeless(object, slot, [&] {
    return win::CreateDialogIndirectParamA(0, tmpl->Data(), MainWindow(), object->DialogProc(), 0);
  });
}

win::INT_PTR DialogBoxFromResource(TBaseDlg* object, const char* name, win::HWND parent, int tag, win::LPARAM param) {
  const int slot = Reserve(object, parent, true, tag);
  if (slot < 0) {
    DropUnusedObject(object, false);
    return 0;
  }
  return RunModal(object, slot, [&] { return win::DialogBoxParamA(0, name, parent, object->DialogProc(), param); });
}

win::INT_PTR DialogBoxFromTemplate(TBaseDlg* object, const DlgTemplate* tmpl, win::HWND parent, int tag) {
  const int slot = tmpl ? Reserve(object, parent, true, tag) : -1;
  if (slot < 0) {
    DropUnusedObject(object, false);
    return tmpl ? 0 : -1;
  }
  return RunModal(object, slot,
                  [&] { return win::DialogBoxIndirectParamA(0, tmpl->Data(), parent, object->DialogProc(), 0); });
}

win::INT_PTR OpenEntityForm(TBaseDlg* form, const Entity& entity, win::HWND parent, int tag, bool modal) {
  if (entity.pinProtected && RunPinDialog(parent) != 1) {
    DropUnusedObject(form, false);
    return 0;
  }
  const std::string name = "Edit_" + entity.name;
  if (const DlgTemplate* t = FindFormTemplate(name)) {
    if (modal) return DialogBoxFromTemplate(form, t, parent, tag);
    return static_cast<win::INT_PTR>(CreateDlgFromTemplate(form, t, parent, tag));
  }
  if (modal) return DialogBoxFromResource(form, name.c_str(), parent, tag, 0);
  return static_cast<win::INT_PTR>(CreateDlgFromResource(form, name.c_str(), parent, tag));
}

}  // namespace varo
