// The "Enter Parameters" dialog of VIEW commands: one prompt and one edit per text or date
// parameter, placed in pixels as the command language has always placed them.
#include <algorithm>
#include <string>
#include <vector>

#include "app/command_runner.h"
#include "config/settings.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/dialog_creation.h"
#include "values/storage_text.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;
using win::HWND;

// Parameter i's edit gets id kFirstId + i, counting skipped parameters too, so OnOK finds each
// edit again by the same index.
constexpr int kFirstId = 100;

class TGetParametersDlg : public TBaseDlg {
 public:
  // Only a reference is held: OnOK writes the values into the caller's vector, which must outlive
  // the dialog.
  explicit TGetParametersDlg(std::vector<ViewParameter>& params) : params_(params) {}

  INT_PTR OnInitDialog(HWND hwnd, UINT, WPARAM, LPARAM) override {
    HFONT font = static_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    int y = 8;
    // y grows by 32 for every parameter, skipped ones included, so a parameter of another kind
    // leaves an empty row.
    for (size_t i = 0; i < params_.size(); ++i, y += 32) {
      const ViewParameter& p = params_[i];
      // Only kinds 0 and 1 get a row; OnOK stores kind 1 through DisplayDateToSql and kind 0 as
      // typed.
      if (p.kind != 0 && p.kind != 1) continue;
      HWND label = CreateWindowExA(0, WC_STATIC, p.prompt.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 10, y, 160, 16,
                                   hwnd, 0, 0, nullptr);
      std::string initial = p.initial;
      // Only these two spellings of the proposal are replaced by today's date in dd-mm-yyyy form.
      if (initial == "curdate()" || initial == "CURDATE()") initial = TodayInFormat("dd-mm-yyyy");
      HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDIT, initial.c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 164, y - 2, 200, 20,
                                  hwnd, static_cast<HMENU>(kFirstId + static_cast<int>(i)), 0, nullptr);
      SendMessageA(edit, EM_LIMITTEXT, 255, 0);
      if (font) {
        SendMessageA(label, WM_SETFONT, font, FALSE);
        SendMessageA(edit, WM_SETFONT, font, FALSE);
      }
    }
    // With three parameters y ends at 104 and the height is 136; with one, y is 40, so the minimum
    // of 64 gives 96 and both buttons still fit.
    const int height = std::max(y, 64) + 32;
    HWND ok = CreateWindowExA(0, WC_BUTTON, "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 380, 8, 76, 24,
                              hwnd, static_cast<HMENU>(IDOK), 0, nullptr);
    HWND cancel = CreateWindowExA(0, WC_BUTTON, "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 380, 40, 76, 24, hwnd,
                                  static_cast<HMENU>(IDCANCEL), 0, nullptr);
    if (font) {
      SendMessageA(ok, WM_SETFONT, font, FALSE);
      SendMessageA(cancel, WM_SETFONT, font, FALSE);
    }
    // A client width of 466 holds the edits, which end at 364, and the buttons at 380 to 456;
    // AdjustWindowRectEx turns it into the outer size for the dialog's style.
    RECT frame{0, 0, 466, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), FALSE, 0);
    SetWindowPos(hwnd, 0, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // The first field takes the focus with its proposal selected, as the dialog manager gives it:
    // what the user types replaces the proposal.
    if (HWND first = GetDlgItem(hwnd, kFirstId)) SendMessageA(hwnd, WM_NEXTDLGCTL, static_cast<WPARAM>(first), TRUE);
    // Returning 0 keeps the dialog manager from moving the focus away from the field chosen above.
    return 0;
  }
  INT_PTR OnOK(HWND hwnd, UINT, WPARAM, LPARAM) override {
    for (size_t i = 0; i < params_.size(); ++i) {
      ViewParameter& p = params_[i];
      if (p.kind != 0 && p.kind != 1) continue;
      std::string text = GetWindowTextString(GetDlgItem(hwnd, kFirstId + static_cast<int>(i)));
      // The edit is limited to 255 characters, and this cut keeps the stored value within that
      // limit whatever the edit returns.
      if (text.size() > 255) text.resize(255);
      p.value = p.kind == 1 ? DisplayDateToSql(text) : text;
    }
    EndDialog(hwnd, 1);
    return 1;
  }
  // Ending with 0 leaves every parameter's value as it was before the dialog.
  INT_PTR OnCancel(HWND hwnd, UINT, WPARAM, LPARAM) override {
    EndDialog(hwnd, 0);
    return 1;
  }

 private:
  std::vector<ViewParameter>& params_;
};

const char* kResource = "GetParameters";

void RegisterResource() {
  // The template is built once under this name and reused afterwards, with the font settings read
  // at that first registration.
  if (FindDialogResource(kResource)) return;
  // The template's 240 by 60 size is only a start; OnInitDialog resizes the window in pixels to
  // fit the parameters.
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT, 0, 0, 240, 60,
                         "Enter Parameters", "", GlobalSettings().fontName, GlobalSettings().fontSize);
  RegisterDialogResource(kResource, t.Data(), t.Size());
}

}  // namespace

bool AskViewParameters(HWND owner, std::vector<ViewParameter>& params) {
  RegisterResource();
  TGetParametersDlg dlg(params);
  // True only when OK ended the dialog with 1; cancelling or a failed dialog gives false.
  return DialogBoxFromResource(&dlg, kResource, owner, 0, 0) == 1;
}

}  // namespace varo
