// TExpandDlg: the expand window of a form's ">>" button, a large multi-line box for one field.
// "&Close" writes the text back into the form's value control; any other way out leaves the
// control as it was.
#pragma once

#include <string>

#include "forms/dialogs/base_dlg.h"

namespace varo {

struct Attribute;

class TExpandDlg : public TBaseDlg {
 public:
  TExpandDlg(win::HWND valueControl, const Attribute& attribute);

  win::INT_PTR OnInitDialog(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnActivate(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnControlFocus(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  // Enter presses the default button, "&Close".
  win::INT_PTR OnOK(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  // "&Close": the edit's text goes back into the value control; the dialog ends with 1.
  void OnCloseButton(win::HWND hwnd);
  const std::string& Text() const { return text_; }

  static win::INT_PTR ExpandDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

 private:
  win::HWND valueControl_;
  const Attribute* attribute_;
  std::string text_;
};

// Runs the expand window modally over `form` on the value control; 1 when "&Close" wrote back.
win::INT_PTR OpenExpandWindow(win::HWND form, win::HWND valueControl, const Attribute& attribute);

}  // namespace varo
