// Default UI hooks and the fatal/warning/status helpers built on them.
#include "config/ui_hooks.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace varo {
namespace {

UiHooks DefaultHooks() {
  UiHooks h;
  h.messageBox = [](std::string_view text, std::string_view caption, unsigned) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    return mb::kIdOk;
  };
  h.statusText = [](int, std::string_view) {};
  h.pumpMessages = [] {};
  h.waitCursor = [](bool) {};
  h.beep = [](unsigned) {};
  h.exitProcess = [](int code) { std::exit(code); };
  return h;
}

// Function-local static, so the hooks are built from the defaults on first use, and Hooks() and
// ResetUiHooks() share this one instance.
UiHooks& Storage() {
  static UiHooks hooks = DefaultHooks();
  return hooks;
}

constexpr size_t kBoxTextLimit = 200;

// Cuts the joined text to the 200-character limit, so a long text squeezes out its detail. For
// example, a 150-character text plus an 80-character detail makes 230 characters, and the detail's
// last 30 are dropped.
std::string JoinLimited(std::string_view text, std::string_view detail) {
  std::string joined;
  joined.reserve(text.size() + detail.size());
  joined.append(text);
  joined.append(detail);
  if (joined.size() > kBoxTextLimit) joined.resize(kBoxTextLimit);
  return joined;
}

void WriteStatus(int part, const char* format, va_list args) {
  // Holds 200 characters plus the terminator; vsnprintf truncates longer output to fit.
  char buffer[kBoxTextLimit + 1];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  auto& hook = Hooks().statusText;
  // An empty statusText hook is skipped silently, unlike messageBox, which falls back to its
  // default.
  if (hook) hook(part, buffer);
}

}  // namespace

UiHooks& Hooks() { return Storage(); }

void ResetUiHooks() { Storage() = DefaultHooks(); }

int ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags) {
  auto& hook = Hooks().messageBox;
  // A messageBox hook that was set to an empty function falls back to a fresh default, so the box
  // still reaches standard error.
  if (!hook) return DefaultHooks().messageBox(text, caption, flags);
  return hook(text, caption, flags);
}

void PumpMessages() {
  if (Hooks().pumpMessages) Hooks().pumpMessages();
}

void ShowWaitCursor(bool on) {
  if (Hooks().waitCursor) Hooks().waitCursor(on);
}

void FatalError(std::string_view text, std::string_view detail) {
  ShowMessageBox(JoinLimited(text, detail), "ERROR", mb::kOk | mb::kIconStop);
  if (Hooks().exitProcess) Hooks().exitProcess(1);
  std::exit(1);  // a replacement hook that returns still must not let the caller go on
}

void ShowWarning(std::string_view text, std::string_view detail) {
  ShowMessageBox(JoinLimited(text, detail), "WARNING", mb::kOk | mb::kIconExclamation);
}

void SetStatusText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Always writes to part 1, the status bar's message part.
  WriteStatus(1, format, args);
  va_end(args);
}

void SetStatusTextPart(int part, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteStatus(part, format, args);
  va_end(args);
}

}  // namespace varo
