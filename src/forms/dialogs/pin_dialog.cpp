// The PIN dialog and its resource.
#include "forms/dialogs/pin_dialog.h"

#include <cstring>
#include <string>

#include "config/settings.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/dialogs/window_manager.h"
#include "win/win.h"

namespace varo {

// The constructor installs PinDlgProc as this dialog's procedure.
TPinDlg::TPinDlg() { dlgProc_ = &TPinDlg::PinDlgProc; }

TPinDlg::~TPinDlg() {
  // OnDestroy zeroes `font_` after deleting it. The font is therefore deleted here only when the
  // window was never destroyed, and never twice.
  if (font_) win::DeleteObject(font_);
}

win::INT_PTR TPinDlg::OnInitDialog(win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) {
  using namespace win;
  constexpr int kLogPixelsY = 96;
  // The height is -(10 * 96 / 72) = -13. A negative height asks for a character height in pixels:
  // 10 points at 96 pixels per inch.
  font_ = CreateFontA(-(10 * kLogPixelsY / 72), 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
  SendDlgItemMessageA(hwnd, pinid::kPrompt, WM_SETFONT, font_, FALSE);
  // OK stays disabled until OnCodeChanged sees the right code.
  EnableWindow(GetDlgItem(hwnd, IDOK), FALSE);
  // Returning 1 lets the dialog manager give the focus to the first tab stop.
  return 1;
}

win::INT_PTR TPinDlg::OnDestroy(win::HWND hwnd, win::UINT m, win::WPARAM w, win::LPARAM l) {
  if (font_) {
    win::DeleteObject(font_);
    font_ = 0;
  }
  return TBaseDlg::OnDestroy(hwnd, m, w, l);
}

// A fifth digit starts the code again with that digit.
void TPinDlg::OnDigit(win::HWND hwnd, int digit) {
  using namespace win;
  char text[5] = {};
  // The 5-byte buffer reads at most four characters, which is all the check below needs.
  GetDlgItemTextA(hwnd, pinid::kEdit, text, sizeof text);
  // Worked cases: "12" then digit 3 gives "123", while "1234" then digit 5 gives "5".
  std::string code = std::strlen(text) >= 4 ? std::string() : std::string(text);
  code += static_cast<char>('0' + digit);
  // Setting the text raises EN_CHANGE on this single-line edit, so OnCodeChanged re-checks the
  // code after every keypad press.
  SetDlgItemTextA(hwnd, pinid::kEdit, code.c_str());
  HWND edit = GetDlgItem(hwnd, pinid::kEdit);
  SetFocus(edit);
  // Selecting the whole text makes a typed digit replace it.
  SendMessageA(edit, EM_SETSEL, 0, -1);
}

void TPinDlg::OnCodeChanged(win::HWND hwnd) {
  using namespace win;
  char text[64] = {};
  GetDlgItemTextA(hwnd, pinid::kEdit, text, sizeof text);
  const std::string& code = GlobalSettings().security.pinCode;
  // An empty stored code never enables OK, even for an empty field.
  EnableWindow(GetDlgItem(hwnd, IDOK), !code.empty() && code == text ? TRUE : FALSE);
}

win::INT_PTR TPinDlg::PinDlgProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  using namespace win;
  if (msg == WM_COMMAND) {
    // The object comes from the window-manager slot; it is null for a window without one, and the
    // messages then go to the base procedure.
    auto* self = dynamic_cast<TPinDlg*>(WindowManager().ObjectOf(hwnd));
    const int id = LOWORD(wParam);
    // Ids kFirstDigit to kFirstDigit + 9 stand for digits 0 to 9. The "0" button has kFirstDigit
    // itself.
    if (self && id >= pinid::kFirstDigit && id < pinid::kFirstDigit + 10 && HIWORD(wParam) == BN_CLICKED) {
      self->OnDigit(hwnd, id - pinid::kFirstDigit);
      return 1;
    }
    if (self && id == pinid::kEdit && HIWORD(wParam) == EN_CHANGE) {
      self->OnCodeChanged(hwnd);
      return 1;
    }
  }
  return BaseDlgProc(hwnd, msg, wParam, lParam);
}

void RegisterPinDialogResource() {
  using namespace win;
  // Finding the resource already registered makes every later call a no-op.
  if (FindDialogResource(kPinDialogName)) return;
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT, 0, 0, 132, 148,
                         "Enter Security Pin Code", "", GlobalSettings().fontName, GlobalSettings().fontSize);
  t.AddItem(atom::kStatic, "Enter your security PIN code", pinid::kPrompt, 6, 6, 120, 12, SS_CENTER | WS_GROUP);
  t.AddItem(atom::kEdit, "", pinid::kEdit, 36, 22, 60, 12,
            WS_BORDER | WS_TABSTOP | WS_GROUP | ES_CENTER | ES_PASSWORD | ES_NUMBER | ES_AUTOHSCROLL);
  // Keypad: 1-9 in three rows, 0 below the middle column.
  for (int d = 1; d <= 9; ++d) {
    // Example: digit 5 gives row 1, column 1, at (56, 58). The "0" button shares x 56, the middle
    // column, one row below 9 at y 76.
    const int row = (d - 1) / 3, col = (d - 1) % 3;
    t.AddItem(atom::kButton, std::to_string(d), pinid::kFirstDigit + d, 30 + col * 26, 40 + row * 18, 22, 14,
              WS_TABSTOP | (d == 1 ? WS_GROUP : 0));
  }
  t.AddItem(atom::kButton, "0", pinid::kFirstDigit, 56, 94, 22, 14, WS_TABSTOP);
  t.AddItem(atom::kButton, "OK", IDOK, 20, 124, 40, 14, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON);
  t.AddItem(atom::kButton, "Cancel", IDCANCEL, 72, 124, 40, 14, WS_TABSTOP | WS_GROUP);
  RegisterDialogResource(kPinDialogName, t.Data(), t.Size());
}

win::INT_PTR RunPinDialog(win::HWND parent) {
  RegisterPinDialogResource();
  TPinDlg dlg;
  // Any result other than 1 comes back as 0.
  return DialogBoxFromResource(&dlg, kPinDialogName, parent, 0, 0) == 1 ? 1 : 0;
}

}  // namespace varo
