// UI hooks: the few places where the engine talks to the user interface.
//
// The engine (config, values, model, db, records, expr) never includes a windowing header. Where it
// must show a message box, write the status line, keep the interface alive during a long operation or
// show the wait cursor, it calls these hooks. The defaults are safe for tools and tests: boxes and
// status texts go to standard error, the rest does nothing. The application installs real ones at
// start-up; tests install recording ones (and may replace `exitProcess` to catch fatal errors).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace varo {

// Message box flags and results with the classic values, so that a windowing layer can pass them on.
namespace mb {
inline constexpr unsigned kOk = 0x0, kOkCancel = 0x1, kYesNoCancel = 0x3, kYesNo = 0x4;
inline constexpr unsigned kIconStop = 0x10, kIconQuestion = 0x20, kIconExclamation = 0x30, kIconInformation = 0x40;
inline constexpr unsigned kDefButton2 = 0x100, kSystemModal = 0x1000, kTaskModal = 0x2000;
inline constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;
}  // namespace mb

struct UiHooks {
  // Shows a message box and returns the button chosen (mb::kIdOk, ...).
  std::function<int(std::string_view text, std::string_view caption, unsigned flags)> messageBox;
  // Writes a text into a part of the status bar: part 0 is the narrow first part (connection),
  // part 1 the wide second part (progress and messages).
  std::function<void(int part, std::string_view text)> statusText;
  // Lets the interface handle pending input during a long operation.
  std::function<void()> pumpMessages;
  // Shows (true) or restores (false) the wait cursor.
  std::function<void(bool on)> waitCursor;
  // Sounds a beep of the given classic type.
  std::function<void(unsigned type)> beep;
  // Ends the process. Replaced by tests that check fatal paths; must not return to the caller
  // (a replacement typically throws an exception that the test catches).
  std::function<void(int code)> exitProcess;
};

// The process-wide hooks. Never empty: a hook reset to nullptr falls back to its default.
UiHooks& Hooks();
// Restores every hook to its default.
void ResetUiHooks();

// Shows `text` joined with `detail` (at most 200 characters) in a box captioned "ERROR" and ends the
// process with exit code 1.
[[noreturn]] void FatalError(std::string_view text, std::string_view detail = {});
// The same with the caption "WARNING"; the program goes on.
void ShowWarning(std::string_view text, std::string_view detail = {});
// printf-style writers of the status bar's message part (1), or of a given part (at most 200
// characters).
void SetStatusText(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetStatusTextPart(int part, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Convenience wrappers of the hooks that tolerate an empty function object.
int ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags);
void PumpMessages();
void ShowWaitCursor(bool on);

}  // namespace varo
