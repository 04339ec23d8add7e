// TBaseDlg: the object behind every program dialog. Its dialog procedure finds the object through
// the window manager and hands each message to a virtual handler; subclasses (edit forms, view,
// lookup, find and expand windows, the frame's dialogs) override handlers and extend the dispatch.
// Also here: the help state, the shared colouring of static texts, and the status bar.
#pragma once

#include <string>
#include <utility>

#include "win/types.h"

namespace varo {

// What a program dialog object is: the edit forms and the list windows say so, so that a list can
// tell whether the window it belongs to is an edit form.
enum class DialogKind { kBase = 0, kEdit = 2, kView = 3, kLookup = 4, kFind = 5, kExpand = 6 };

class TBaseDlg {
 public:
  TBaseDlg();
  virtual ~TBaseDlg();
  TBaseDlg(const TBaseDlg&) = delete;
  TBaseDlg& operator=(const TBaseDlg&) = delete;

  virtual void Create() {}
  virtual DialogKind GetKind() const { return kind_; }
  virtual win::INT_PTR OnInitDialog(win::HWND, win::UINT, win::WPARAM, win::LPARAM) { return 1; }
  virtual win::INT_PTR OnDestroy(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  virtual win::INT_PTR OnActivate(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  virtual win::INT_PTR OnClose(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  virtual win::INT_PTR OnCtlColorStatic(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  virtual win::INT_PTR OnOK(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  virtual win::INT_PTR OnCancel(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  virtual win::INT_PTR OnHelp(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  virtual win::INT_PTR OnWinHelp(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  virtual win::INT_PTR OnControlFocus(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  virtual win::INT_PTR OnControlBlur(win::HWND, win::UINT, win::WPARAM, win::LPARAM) { return 0; }

  // The procedure the creation calls install for this object.
  win::DLGPROC DialogProc() const { return dlgProc_; }
  // A dialog object created with new that its window deletes at WM_DESTROY.
  void SetDeleteWithWindow(bool on) { deleteWithWindow_ = on; }
  bool DeleteWithWindow() const { return deleteWithWindow_; }
  // An object made by NewDialogObject belongs to the creation call it is handed to: when no
  // window comes of it, the object is deleted there and the caller gets 0 (an object made with
  // plain new stays the caller's to delete in that case).
  void SetOwnedByCreation(bool on) { ownedByCreation_ = on; }
  bool OwnedByCreation() const { return ownedByCreation_; }

  // Messages being handled by this object right now (nested dispatch included). An object whose
  // window is destroyed inside one of its own handlers is deleted only when the outermost handler
  // has returned.
  int DispatchDepth() const { return dispatchDepth_; }
  bool DeletePending() const { return deletePending_; }

  // The base dialog procedure; subclasses' procedures follow the same pattern.
  static win::INT_PTR BaseDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

 protected:
  DialogKind kind_ = DialogKind::kBase;
  win::DLGPROC dlgProc_;

 private:
  friend class DispatchScope;
  friend win::INT_PTR FinishDialogDestroy(TBaseDlg*, win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  bool deleteWithWindow_ = false;
  bool ownedByCreation_ = false;
  bool deletePending_ = false;
  int dispatchDepth_ = 0;
};

// Held around every dispatch to an object (and around its creation): the object is deleted when
// the last scope ends after its window was destroyed. Never touch the object after such a scope.
class DispatchScope {
 public:
  explicit DispatchScope(TBaseDlg* object) : object_(object) {
    if (object_) ++object_->dispatchDepth_;
  }
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  TBaseDlg* object_;
};

// The one way program dialog objects that their window deletes are made.
template <class T, class... Args>
T* NewDialogObject(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  object->SetDeleteWithWindow(true);
  object->SetOwnedByCreation(true);
  return object;
}

// The WM_DESTROY path every program dialog procedure ends with: the object's OnDestroy, the focus
// given back, the slot released, and the object deleted when its window owns it.
win::INT_PTR FinishDialogDestroy(TBaseDlg* object, win::HWND, win::UINT, win::WPARAM, win::LPARAM);

// ---- Help state ------------------------------------------------------------------------------
void SetHelpFile(const std::string& path);
const std::string& HelpFile();
void SetHelpContext(int context);
int HelpContext();

// ---- Colouring -------------------------------------------------------------------------------
// Ids the shared colouring knows: the message line of every program dialog, and two ranges of
// statics that resource dialogs draw in colours of their own (navy and green).
inline constexpr int kMessageLineId = 140;
inline constexpr int kNavyTextFirst = 2201, kNavyTextLast = 2209, kGreenTextFirst = 2211, kGreenTextLast = 2219;
inline constexpr win::COLORREF kMessageLineColour = 0x0000C0;   // RGB(192, 0, 0)
inline constexpr win::COLORREF kReadOnlyBackColour = 0x80FFFF;  // RGB(255, 255, 128)
inline constexpr win::COLORREF kLabelColour = 0x800000;         // RGB(0, 0, 128)
// The brush of read-only fields ("Special_Fields_Color" preference; pale yellow by default).
void SetSpecialFieldsBrush(win::HBRUSH brush);
win::HBRUSH SpecialFieldsBrush();
// The background of the generated windows (edit forms and their pages, view, lookup, find and
// expand windows): the user's "Window_Background" in force now, so a window painted after the
// preference changed shows the new colour. The brush is kept for the run (one per colour).
win::COLORREF GeneratedWindowColour();
win::HBRUSH GeneratedWindowBrush();
// The base dialog's rule: message line red, read-only fields on yellow, other statics navy; the
// statics stand on `background` (the system's 3D face colour when none is given).
win::INT_PTR BaseColourStatic(win::HDC dc, win::HWND control, win::HBRUSH background = 0);
// The rule resource dialogs share: as above, plus ids 2201-2209 and 2211-2219 in their own
// colours; any other control that is not read-only is left to the system (0).
win::INT_PTR SharedColourStatic(win::HDC dc, win::HWND control, win::HBRUSH background = 0);

// ---- Status bar ------------------------------------------------------------------------------
// Creates the main window's status bar: two parts, the first ending at x = 200.
win::HWND CreateStatusBar(win::HWND parent, int id);

}  // namespace varo
