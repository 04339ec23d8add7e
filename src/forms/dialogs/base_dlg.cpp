// The base dialog object, its dispatch, the help state, the colouring of static texts and the
// status bar.
#include "forms/dialogs/base_dlg.h"

#include <map>

#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/dialogs/window_manager.h"
#include "sys/process.h"
#include "win/win.h"

namespace varo {
namespace {

std::string g_helpFile;
int g_helpContext = 0;
win::HBRUSH g_specialBrush = 0;

// WM_COMMAND notification codes of the focus hints (TAVButton posts 15 on focus).
constexpr win::WORD kFocusCodeA = 15, kFocusCodeB = 16, kBlurCodeA = 17, kBlurCodeB = 18;

// The help topic of a program dialog that names none of its own.
constexpr int kDialogHelpContext = 101;

}  // namespace

TBaseDlg::TBaseDlg() : dlgProc_(&TBaseDlg::BaseDlgProc) {}
TBaseDlg::~TBaseDlg() = default;

win::INT_PTR TBaseDlg::OnDestroy(win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) {
  WindowManager().DestroyOwned(hwnd);
  return 0;
}

win::INT_PTR TBaseDlg::OnActivate(win::HWND, win::UINT, win::WPARAM wParam, win::LPARAM) {
  const win::WORD state = win::LOWORD(wParam);
  if (state == win::WA_ACTIVE || state == win::WA_CLICKACTIVE) SetHelpContext(kDialogHelpContext);
  return 1;
}

// A modal dialog ends with 0. A modeless one is destroyed: ending it would only hide it and keep
// its slot for the rest of the run. Either way the message is handled here, so the default
// procedure does not turn it into a Cancel command that would post the close again.
win::INT_PTR TBaseDlg::OnClose(win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) {
  if (WindowManager().IsModal(hwnd))
    win::EndDialog(hwnd, 0);
  else
    win::DestroyWindow(hwnd);
  return 1;
}

win::INT_PTR TBaseDlg::OnCtlColorStatic(win::HWND, win::UINT, win::WPARAM wParam, win::LPARAM lParam) {
  return BaseColourStatic(static_cast<win::HDC>(wParam), static_cast<win::HWND>(lParam));
}

win::INT_PTR TBaseDlg::OnOK(win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) {
  win::EndDialog(hwnd, 1);
  return 1;
}

win::INT_PTR TBaseDlg::OnCancel(win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) {
  win::PostMessageA(hwnd, win::WM_CLOSE, 0, 0);
  return 1;
}

// There is no compiled help viewer here: the help file opens in the desktop's program for it.
win::INT_PTR TBaseDlg::OnHelp(win::HWND, win::UINT, win::WPARAM, win::LPARAM) {
  // A help file that cannot be opened leaves the form as it is: there is nothing else to show.
  if (!g_helpFile.empty()) (void)sys::OpenWithAssociatedProgram(g_helpFile);
  return 1;
}

win::INT_PTR TBaseDlg::OnWinHelp(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
  return TBaseDlg::OnHelp(h, m, w, l);
}

win::INT_PTR TBaseDlg::OnControlFocus(win::HWND, win::UINT, win::WPARAM, win::LPARAM) {
  if (!GlobalSettings().fieldHelp) return 0;
  SetStatusText("%s", "Click here to close window");
  return 1;
}

win::INT_PTR TBaseDlg::BaseDlgProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  using namespace win;
  if (msg == WM_INITDIALOG) WindowManager().RegisterWindow(hwnd);
  TBaseDlg* self = WindowManager().ObjectOf(hwnd);
  if (!self) return 0;
  DispatchScope scope(self);
  switch (msg) {
    case WM_INITDIALOG: return self->OnInitDialog(hwnd, msg, wParam, lParam);
    case WM_DESTROY: return FinishDialogDestroy(self, hwnd, msg, wParam, lParam);
    case WM_ACTIVATE: return self->OnActivate(hwnd, msg, wParam, lParam);
    case WM_CLOSE: return self->OnClose(hwnd, msg, wParam, lParam);
    case WM_CTLCOLORSTATIC: return self->OnCtlColorStatic(hwnd, msg, wParam, lParam);
    case WM_COMMAND: {
      const WORD code = HIWORD(wParam), id = LOWORD(wParam);
      if (GlobalSettings().fieldHelp) {
        if (code == kFocusCodeA || code == kFocusCodeB) return self->OnControlFocus(hwnd, msg, wParam, lParam);
        if (code == kBlurCodeA || code == kBlurCodeB) return self->OnControlBlur(hwnd, msg, wParam, lParam);
      }
      if (id == IDOK) return self->OnOK(hwnd, msg, wParam, lParam);
      if (id == IDCANCEL) return self->OnCancel(hwnd, msg, wParam, lParam);
      return 0;
    }
    default: return 0;
  }
}

win::INT_PTR FinishDialogDestroy(TBaseDlg* object, win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                 win::LPARAM lParam) {
  const win::INT_PTR r = object->OnDestroy(hwnd, msg, wParam, lParam);
  WindowManager().RestoreFocus(hwnd);
  WindowManager().ReleaseWindow(hwnd);
  if (object->DeleteWithWindow()) {
    if (object->dispatchDepth_ > 0)
      object->deletePending_ = true;  // a handler of the object is still running
    else
      delete object;
  }
  return r;
}

DispatchScope::~DispatchScope() {
  if (object_ && --object_->dispatchDepth_ == 0 && object_->deletePending_) delete object_;
}

// ---- Help state ------------------------------------------------------------------------------
void SetHelpFile(const std::string& path) { g_helpFile = path; }
const std::string& HelpFile() { return g_helpFile; }
void SetHelpContext(int context) { g_helpContext = context; }
int HelpContext() { return g_helpContext; }

// ---- Colouring -------------------------------------------------------------------------------
void SetSpecialFieldsBrush(win::HBRUSH brush) { g_specialBrush = brush; }
win::HBRUSH SpecialFieldsBrush() {
  if (!g_specialBrush) g_specialBrush = win::CreateSolidBrush(kReadOnlyBackColour);
  return g_specialBrush;
}

namespace {
bool IsReadOnly(win::HWND control) { return (win::GetWindowLongA(control, win::GWL_STYLE) & win::ES_READONLY) != 0; }
win::INT_PTR FaceOr(win::HBRUSH background) {
  return static_cast<win::INT_PTR>(background ? background : win::GetSysColorBrush(win::COLOR_3DFACE));
}
}  // namespace

win::COLORREF GeneratedWindowColour() {
  return WindowBackgroundColour(UserPreferences(), win::GetSysColor(win::COLOR_WINDOW));
}

win::HBRUSH GeneratedWindowBrush() {
  static std::map<win::COLORREF, win::HBRUSH> brushes;
  const win::COLORREF colour = GeneratedWindowColour();
  win::HBRUSH& brush = brushes[colour];
  if (!brush) brush = win::CreateSolidBrush(colour);
  return brush;
}

win::INT_PTR BaseColourStatic(win::HDC dc, win::HWND control, win::HBRUSH background) {
  using namespace win;
  SetBkMode(dc, TRANSPARENT);
  if (GetDlgCtrlID(control) == kMessageLineId) {
    SetTextColor(dc, kMessageLineColour);
  } else if (IsReadOnly(control)) {
    SetBkColor(dc, kReadOnlyBackColour);
    return static_cast<INT_PTR>(SpecialFieldsBrush());
  } else {
    SetTextColor(dc, kLabelColour);
  }
  return FaceOr(background);
}

win::INT_PTR SharedColourStatic(win::HDC dc, win::HWND control, win::HBRUSH background) {
  using namespace win;
  const int id = GetDlgCtrlID(control);
  COLORREF text;
  if (id == kMessageLineId)
    text = kMessageLineColour;
  else if (id >= kNavyTextFirst && id <= kNavyTextLast)
    text = RGB(0, 9, 128);
  else if (id >= kGreenTextFirst && id <= kGreenTextLast)
    text = RGB(0, 128, 64);
  else if (IsReadOnly(control)) {
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, kReadOnlyBackColour);
    return static_cast<INT_PTR>(SpecialFieldsBrush());
  } else {
    return 0;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  return FaceOr(background);
}

// ---- Status bar ------------------------------------------------------------------------------
win::HWND CreateStatusBar(win::HWND parent, int id) {
  using namespace win;
  HWND bar = CreateWindowExA(0, STATUSCLASSNAME, "", WS_CHILD | SBARS_SIZEGRIP, 0, 0, 0, 0, parent,
                             static_cast<HMENU>(id), 0, nullptr);
  if (!bar) return 0;
  int parts[2] = {200, -1};
  SendMessageA(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  return bar;
}

}  // namespace varo
