// The headless display for tests: drives the layer in-process and deterministically. Time is
// virtual (timers fire when the test advances it); input is posted as a display would post it and
// the loop runs until idle. Modal loops (dialog boxes, message boxes, popup menus) run the actions
// queued with WhenModal / AnswerMessageBox while they wait; a modal loop with nothing left to do
// is a stall: the driver records an error and cancels that loop so the test ends instead of hanging.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "win/snapshot.h"

namespace win {

class HeadlessDriver {
 public:
  HeadlessDriver();
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  // ---- Finding ----
  HWND FindWindowByTitle(const std::string& title) const;  // topmost match; 0 when none
  HWND FindWindowByClass(const std::string& className) const;
  HWND FindControl(HWND top, int id) const;                         // searches child dialogs (pages) too
  HWND FindControlByText(HWND top, const std::string& text) const;  // "&" markers ignored
  HWND TopMessageBox() const;

  // ---- Acting: each posts the input and runs the loop until idle ----
  void Click(HWND control);
  void SetText(HWND control, const std::string& text);             // the user replaces the text
  void Type(HWND control, const std::string& text);                // focus, then one WM_CHAR per character
  void Select(HWND control, int index, bool doubleClick = false);  // list, combo, list view, tab
  void SelectText(HWND combo, const std::string& itemText);        // a combo or list box item by text
  void PressKey(UINT vk, bool shift = false, bool alt = false);    // key down and up, to the focus
  void Focus(HWND control);
  void Close(HWND window);
  void ChooseMenu(HWND window, UINT id);  // from the window's menu bar or the open popup
  void HoverMenu(HWND window, UINT item, UINT flags);
  void CloseMenu(HWND window);

  // ---- Loop and time ----
  void RunUntilIdle();
  void AdvanceTime(DWORD ms);  // moves the clock, running every timer that falls due on the way
  DWORD Now() const { return now_; }
  bool QuitPosted() const { return quit_; }
  int QuitCode() const { return quitCode_; }

  // ---- Modal loops ----
  void WhenModal(std::function<void(HeadlessDriver&)> action);
  // Queues an answer for the next message box: records its text and caption, presses the button.
  void AnswerMessageBox(int buttonId);
  struct AnsweredBox {
    std::string text, caption;
    UINT type = 0;
    int answer = 0;
  };
  const std::vector<AnsweredBox>& Answered() const { return answered_; }
  const std::vector<std::string>& Errors() const { return errors_; }

  // ---- Common dialogs and property sheets (typically inside WhenModal actions) ----
  HWND TopModalDialog() const;  // the innermost modal dialog still running; 0 when none
  std::string FileDialogFolder(HWND dialog) const;
  std::vector<std::string> FileDialogFiles(HWND dialog) const;      // the files listed
  std::vector<std::string> FileDialogFolders(HWND dialog) const;    // ".." and the sub-folders
  void FileDialogOpenFolder(HWND dialog, const std::string& name);  // double click; ".." goes up
  void FileDialogSelectType(HWND dialog, int index);
  void FileDialogChoose(HWND dialog, const std::string& name);  // types the name, presses OK
  // Clicks the swatch that holds the colour, or types it when the definition part is open.
  void PickColor(HWND dialog, COLORREF color);
  void SelectPrinter(HWND dialog, const std::string& name);
  HWND WizardPage(HWND sheet) const;                 // the page shown
  void PressWizardButton(HWND sheet, int buttonId);  // ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL

  // ---- Reading ----
  ControlSnapshot Control(HWND control) const;
  std::string Text(HWND control) const;
  UiSnapshot Snapshot() const;

 private:
  void Wait();
  void CancelInnermostModal();
  DWORD now_ = 1000;
  bool quit_ = false;
  int quitCode_ = 0;
  std::deque<std::function<void(HeadlessDriver&)>> actions_;
  std::vector<AnsweredBox> answered_;
  std::vector<std::string> errors_;
};

}  // namespace win
