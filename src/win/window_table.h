// Internal: the window table, the class table and the per-window records that every part of the
// layer shares. Only the layer's own sources include this header; callers use the handles.
//
// Windows live in numbered slots (slot 0 is never used). A handle is (generation << 20) | slot: the
// slot in the low 20 bits, above it the slot's generation, 12 bits counting 1 to 4095 and then
// round again (never 0, so no window's handle is 0). A handle of a destroyed window therefore stays
// invalid after its slot is reused, until that slot has been reused 4095 times. Code that calls out
// (SendMessage, a dialog or window procedure) must look the window up again afterwards: the callee
// may have destroyed it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/snapshot.h"
#include "win/types.h"

namespace win::detail {

// Per-window state of a built-in control class (button, edit, list view, ...).
struct ControlState {
  virtual ~ControlState() = default;
  virtual ControlKind Kind() const = 0;
  // Fills the control-specific fields of the snapshot (texts, items, rows, ...).
  virtual void Describe(HWND self, ControlSnapshot& out) const = 0;
};

// What the dialog manager keeps for a dialog window.
struct DialogState {
  DLGPROC proc = nullptr;
  LONG_PTR msgResult = 0;
  LONG_PTR user = 0;
  bool modal = false, ended = false;
  INT_PTR result = 0;
  HWND lastFocus = 0;  // restored on activation
  HFONT font = 0;
  int baseX = 6, baseY = 13;  // dialog base units of its font, pixels
  std::string fontFace;
  int pointSize = 8;
  int defId = 0;  // the default push button's id (DM_GETDEFID)
};

struct WindowClass {
  std::string name;
  WNDPROC proc = nullptr;
  UINT style = 0;
  int clsExtra = 0, wndExtra = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  HICON icon = 0;
  bool system = false;
  ControlKind kind = ControlKind::kCustom;  // built-in behaviour inherited through superclassing
};

struct Window {
  HWND handle = 0;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0, exStyle = 0;
  HWND parent = 0, owner = 0;
  int id = 0;
  std::string text;
  RECT rect;  // children: relative to the parent's client area; top-level: screen
  std::vector<unsigned char> extra;
  LONG_PTR userData = 0;
  HMENU menu = 0;
  HFONT font = 0;
  HINSTANCE instance = 0;
  std::vector<HWND> children;  // in z-order, which is also the tab order
  std::unique_ptr<ControlState> control;
  std::unique_ptr<DialogState> dialog;
  std::map<std::string, LONG_PTR> props;
  bool destroying = false;
  bool minimized = false;
  RECT restoreRect;
  // Colours the parent's WM_CTLCOLOR... handler gave last time the window was drawn.
  ColorsSnapshot colors;
  // What the window procedure painted last (WM_PAINT), and whether it must paint again.
  std::vector<PaintOp> paint;
  bool needsPaint = true;
  HICON icon = 0, smallIcon = 0;  // WM_SETICON
  // The tracking sizes the procedure gave the last time it was asked (WM_GETMINMAXINFO).
  bool haveTrack = false;
  POINT minTrack, maxTrack;
};

struct Table {
  std::vector<std::unique_ptr<Window>> slots{1};  // slot 0 is never used
  std::vector<unsigned> generations{0};
  std::vector<HWND> topLevels;                                  // z-order, topmost first
  std::map<std::string, std::shared_ptr<WindowClass>> classes;  // key: lower-case name
  HWND focus = 0, active = 0, capture = 0;
};

Table& T();
// A dialog record waiting for the window the dialog manager is creating; the next window created
// takes it, so its procedure sees the dialog state from WM_NCCREATE on.
extern std::unique_ptr<DialogState> g_pendingDialog;
Window* Find(HWND hwnd);  // nullptr when the handle is not a live window
std::string Lower(std::string s);
std::shared_ptr<WindowClass> FindClass(const std::string& name);

// Non-client insets (frame, caption, menu bar) for a window of this style.
RECT FrameInsets(const Window& w);
// Screen position of the window's client area origin.
POINT ClientOrigin(HWND hwnd);

// Sends a notification to the window's parent as WM_COMMAND (code in the high word).
void NotifyParentCommand(HWND control, WORD code);
// Sends a WM_NOTIFY to the parent with the header filled in.
LRESULT NotifyParent(HWND control, NMHDR& header, UINT code);

// Registers the built-in control classes (called once by the first window call).
void RegisterBuiltinClasses();

}  // namespace win::detail
