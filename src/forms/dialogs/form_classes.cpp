// Registration of the forms' window classes and the edit and button superclasses.
#include "forms/dialogs/form_classes.h"

#include "config/ui_hooks.h"
#include "forms/dialogs/pin_dialog.h"
#include "win/win.h"

namespace varo {
namespace {

// This holds the stock "Edit" procedure, saved by RegisterSuperclass. Both number procedures
// forward to it, so it must be set before any IntegerEdit or RealEdit window receives a message.
win::WNDPROC g_editProc = nullptr;
win::WNDPROC g_buttonProc = nullptr;

// Typed characters a whole number cannot hold (blank to "/" except "-", and above "9") are
// refused with a beep; digits and control characters pass. A real number also takes ".".
win::LRESULT NumberEditProc(win::HWND h, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, bool real) {
  if (msg == win::WM_CHAR) {
    const auto c = static_cast<unsigned>(wParam);
    // Every character above "9" is refused, letters of other scripts too (no number holds them).
    const bool refused = (c >= ' ' && c <= '/' && c != '-' && !(real && c == '.')) || c > '9';
    if (refused) {
      win::MessageBeep(0);
      return 0;
    }
  }
  return win::CallWindowProcA(g_editProc, h, msg, wParam, lParam);
}

win::LRESULT IntegerEditProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
  return NumberEditProc(h, m, w, l, false);
}
win::LRESULT RealEditProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
  return NumberEditProc(h, m, w, l, true);
}

win::LRESULT TavButtonProc(win::HWND h, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  // The stock button procedure handles the message first. Only after that does the parent hear of
  // the focus.
  const win::LRESULT r = win::CallWindowProcA(g_buttonProc, h, msg, wParam, lParam);
  if (msg == win::WM_SETFOCUS) {
    const auto id = static_cast<win::WORD>(win::GetDlgCtrlID(h));
    // The notification code is 15 with the button's handle as lParam. The message is posted, so
    // the dialog reads it after the focus change has finished.
    win::PostMessageA(win::GetParent(h), win::WM_COMMAND, win::MAKEWPARAM(id, 15), static_cast<win::LPARAM>(h));
  }
  return r;
}

bool Fail(const char* text) {
  ShowMessageBox(text, "VARO", mb::kOk | mb::kIconStop);
  return false;
}

bool Exists(const char* name) {
  win::WNDCLASSA wc;
  // The lookup uses a null instance, the same one RegisterSuperclass registers under.
  return win::GetClassInfoA(0, name, &wc) != 0;
}

bool RegisterDialogClass(const char* name, const char* icon, const char* failure) {
  // An existing class counts as success, so RegisterFormClasses can run again, from both the
  // application and the previewer.
  if (Exists(name)) return true;
  win::WNDCLASSA wc;
  wc.lpfnWndProc = &win::DefDlgProcA;
  wc.cbWndExtra = win::DLGWINDOWEXTRA;
  wc.hIcon = win::LoadIconA(0, icon);
  wc.hCursor = win::LoadCursorA(0, win::MAKEINTRESOURCEA(win::IDC_ARROW));
  wc.lpszClassName = name;
  return win::RegisterClassA(&wc) ? true : Fail(failure);
}

bool RegisterSuperclass(const char* base, const char* name, win::WNDPROC proc, win::WNDPROC* saved,
                        const char* failure) {
  win::WNDCLASSA wc;
  if (!win::GetClassInfoA(0, base, &wc)) return Fail(failure);
  *saved = wc.lpfnWndProc;
  if (Exists(name)) return true;
  wc.lpfnWndProc = proc;
  wc.hInstance = 0;
  wc.lpszClassName = name;
  return win::RegisterClassA(&wc) ? true : Fail(failure);
}

}  // namespace

bool RegisterFormClasses() {
  if (!RegisterDialogClass("EditDlg", "EditIcon", "Could not register EditDlg window class")) return false;
  if (!RegisterDialogClass("ViewDlg", "ViewIcon", "Could not register ViewDlg window class")) return false;
  if (!RegisterSuperclass("Edit", "IntegerEdit", &IntegerEditProc, &g_editProc,
                          "Could not register IntegerEdit subclass"))
    return false;
  if (!RegisterSuperclass("Edit", "RealEdit", &RealEditProc, &g_editProc, "Could not register RealEdit subclass"))
    return false;
  if (!RegisterSuperclass("Button", "TAVButton", &TavButtonProc, &g_buttonProc,
                          "Could not register TAVButton subclass"))
    return false;
  // The PIN resource is registered only after every class has registered.
  RegisterPinDialogResource();
  return true;
}

}  // namespace varo
