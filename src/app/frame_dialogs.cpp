// The About dialog and the Error Summary window.
#include "app/frame_dialogs.h"

#include <string>

#include "app/app_resources.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "db/connection.h"
#include "expr/expr_error.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/dialogs/window_manager.h"
#include "forms/templates/form_catalogue.h"
#include "model/model.h"
#include "records/record_error.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;
using win::HWND;

// Modal About box: a bold title showing the model's title, the maker line, and a report counting
// open windows against dialog slots, form templates and colours against the colour table.
class TAboutDlg : public TBaseDlg {
 public:
  // The title control draws with this font while the box is up, so it is released only when the
  // dialog object goes.
  ~TAboutDlg() override {
    if (font_) DeleteObject(font_);
  }
  INT_PTR OnInitDialog(HWND hwnd, UINT, WPARAM, LPARAM) override {
    // A negative height asks for character height in pixels: 14 points at 96 per inch is -(1344 /
    // 72), which integer division makes -18.
    font_ = CreateFontA(-(14 * 96 / 72), 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
    SendDlgItemMessageA(hwnd, resid::kAboutTitle, WM_SETFONT, font_, FALSE);
    SetDlgItemTextA(hwnd, resid::kAboutTitle, GlobalModel().title.c_str());
    SetDlgItemTextA(hwnd, resid::kAboutMaker, "Vantor Systems");
    const std::string report = "Windows open: " + std::to_string(WindowManager().Count()) + " of " +
                               std::to_string(WindowManager().Capacity()) + " dialog slots\n" +
                               "Form templates: " + std::to_string(FormCatalogueSize()) + "\n" +
                               "Colours: " + std::to_string(App().colours.size()) + " of " +
                               std::to_string(kColourTableSize);
    SetDlgItemTextA(hwnd, resid::kAboutReport, report.c_str());
    return 1;
  }

 private:
  HFONT font_ = 0;
};

// Handle of the single Error Summary window, 0 when none. ShowErrorSummary reuses it, and
// OnDestroy clears it.
HWND g_errors = 0;

class TErrorsDlg : public TBaseDlg {
 public:
  // Sends every message through Proc so that the three buttons are handled before BaseDlgProc.
  TErrorsDlg() { dlgProc_ = &TErrorsDlg::Proc; }
  INT_PTR OnInitDialog(HWND hwnd, UINT, WPARAM, LPARAM) override {
    Fill(hwnd);
    return 1;
  }
  INT_PTR OnActivate(HWND, UINT, WPARAM wParam, LPARAM) override {
    // Any activation other than deactivation makes the errors topic the current help context, so
    // help asked for from here shows that topic.
    if (LOWORD(wParam) != WA_INACTIVE) SetHelpContext(helptopic::kErrors);
    return 1;
  }
  INT_PTR OnDestroy(HWND h, UINT m, WPARAM w, LPARAM l) override {
    g_errors = 0;
    return TBaseDlg::OnDestroy(h, m, w, l);
  }
  INT_PTR OnControlFocus(HWND, UINT, WPARAM wParam, LPARAM) override {
    switch (LOWORD(wParam)) {
      case resid::kErrClose: SetStatusText("%s", "Closes this window"); break;
      case resid::kErrRecalc: SetStatusText("%s", "Refreshes the error messages in this window"); break;
      case resid::kErrHelp: SetStatusText("%s", "Brings up the help topic for this window"); break;
      default: SetStatusText("%s", ""); break;
    }
    return 1;
  }
  // The four read-only fields are drawn in the window-text colour on the window background, which
  // follows the user's background preference.
  INT_PTR OnCtlColorStatic(HWND hwnd, UINT m, WPARAM w, LPARAM l) override {
    // For this message lParam is the control's handle and wParam its device context.
    const int id = GetDlgCtrlID(static_cast<HWND>(l));
    if ((id == resid::kErrDb || id == resid::kErrExpr || id == resid::kErrRecord || id == resid::kErrList) &&
        App().backgroundBrush) {
      HDC dc = static_cast<HDC>(w);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, WindowBackgroundColour(UserPreferences(), GetSysColor(COLOR_WINDOW)));
      return static_cast<INT_PTR>(App().backgroundBrush);
    }
    return TBaseDlg::OnCtlColorStatic(hwnd, m, w, l);
  }
  // Static, so ShowErrorSummary can refresh an open window from its handle alone. texts[i] goes to
  // ids[i], in the order ErrorSummaryTexts fills them.
  static void Fill(HWND hwnd) {
    std::string texts[4];
    ErrorSummaryTexts(texts);
    const int ids[4] = {resid::kErrDb, resid::kErrExpr, resid::kErrRecord, resid::kErrList};
    for (int i = 0; i < 4; ++i) SetDlgItemTextA(hwnd, ids[i], texts[i].c_str());
  }
  static INT_PTR Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      switch (LOWORD(wParam)) {
        case resid::kErrRecalc: Fill(hwnd); return 1;
        // Destroying the window runs OnDestroy, which clears g_errors.
        case resid::kErrClose: DestroyWindow(hwnd); return 1;
        case resid::kErrHelp:
          SetHelpContext(helptopic::kErrors);
          // The main window answers kMsgShowHelp with the topic of the current help context, which
          // was just set to the errors topic.
          PostMessageA(MainWindow(), kMsgShowHelp, 0, 0);
          return 1;
        default: break;
      }
    }
    return BaseDlgProc(hwnd, msg, wParam, lParam);
  }
};

}  // namespace

// Modal: the dialog object lives on this stack until the box is closed.
void ShowAboutDialog(HWND owner) {
  RegisterAppResources();
  TAboutDlg dlg;
  DialogBoxFromResource(&dlg, GlobalSettings().DialogName(NamedDialog::About).c_str(), owner, 0, 0);
}

void ErrorSummaryTexts(std::string out[4]) {
  const AppState& a = App();
  // With no session connection the first text is empty, so it shows "No error".
  out[0] = a.connection ? a.connection->Message() : "";
  out[1] = FieldExpressionError().text();
  out[2] = RecordErrorText().text();
  out[3] = RecListErrorText().text();
  for (int i = 0; i < 4; ++i) {
    if (out[i].empty()) out[i] = "No error";
  }
}

HWND ShowErrorSummary(HWND owner) {
  // IsWindow rejects a handle left over from a destroyed window. An open window is refilled and
  // activated, so a second one is never made.
  if (g_errors && IsWindow(g_errors)) {
    TErrorsDlg::Fill(g_errors);
    SetActiveWindow(g_errors);
    return g_errors;
  }
  RegisterAppResources();
  auto* dlg = new TErrorsDlg;
  // Once a window exists, it frees the object when destroyed. If creation fails no window owns the
  // object, so it is deleted here.
  dlg->SetDeleteWithWindow(true);
  g_errors = CreateDlgFromResource(dlg, GlobalSettings().DialogName(NamedDialog::Errors).c_str(), owner, 0);
  if (!g_errors) {
    delete dlg;
    return 0;
  }
  ShowWindow(g_errors, SW_SHOW);
  return g_errors;
}

}  // namespace varo
