// Opening program dialogs: the four creation calls (modeless or modal, from a named dialog
// resource or from a template block), each of which first reserves a window-manager slot, and
// OpenEntityForm, which opens the generated form of an entity (after the PIN dialog when the
// entity is PIN-protected).
#pragma once

#include "forms/templates/dlg_template.h"
#include "win/types.h"

namespace varo {

class TBaseDlg;
struct Entity;

// Modeless dialogs are owned by the main application window; `parent` becomes the slot's owner
// (the form window when it is a tabbed form or one of its pages). 0 when no slot is free or the
// dialog could not be created.
win::HWND CreateDlgFromResource(TBaseDlg* object, const char* name, win::HWND parent, int tag);
win::HWND CreateDlgFromTemplate(TBaseDlg* object, const DlgTemplate* tmpl, win::HWND parent, int tag);
// Modal dialogs over `parent`; the dialog's result, 0 when no slot is free, -1 when the dialog
// could not be created.
win::INT_PTR DialogBoxFromResource(TBaseDlg* object, const char* name, win::HWND parent, int tag, win::LPARAM param);
win::INT_PTR DialogBoxFromTemplate(TBaseDlg* object, const DlgTemplate* tmpl, win::HWND parent, int tag);

// Opens the edit form of `entity` driven by `form`: template "Edit_" + name from the catalogue,
// else the dialog resource of that name. Returns the window (modeless) or the dialog's result
// (modal); 0 when a PIN-protected entity's PIN dialog was cancelled.
win::INT_PTR OpenEntityForm(TBaseDlg* form, const Entity& entity, win::HWND parent, int tag, bool modal);

}  // namespace varo
