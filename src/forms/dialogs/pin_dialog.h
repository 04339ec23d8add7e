// The PIN dialog that guards PIN-protected entities: a keypad of ten digit buttons over a masked
// field; OK is enabled only while the field holds the access code (the "Security" setting).
#pragma once

#include "forms/dialogs/base_dlg.h"

namespace varo {

inline constexpr const char* kPinDialogName = "EnterPin";
namespace pinid {
inline constexpr int kEdit = 1000, kFirstDigit = 1001, kPrompt = 1011;
}

class TPinDlg : public TBaseDlg {
 public:
  TPinDlg();
  ~TPinDlg() override;
  win::INT_PTR OnInitDialog(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnDestroy(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  void OnDigit(win::HWND hwnd, int digit);
  void OnCodeChanged(win::HWND hwnd);
  static win::INT_PTR PinDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

 private:
  win::HFONT font_ = 0;
};

// Registers the "EnterPin" dialog resource (once per process; later calls do nothing).
void RegisterPinDialogResource();
// Runs the PIN dialog modally over `parent`: 1 when the right code was confirmed, 0 otherwise.
win::INT_PTR RunPinDialog(win::HWND parent);

}  // namespace varo
