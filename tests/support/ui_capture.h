// Test support: records the message boxes the engine shows and turns FatalError into an exception
// that a test can expect, instead of ending the test process.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "config/ui_hooks.h"

namespace varo::test {

struct FatalExit : std::runtime_error {
  explicit FatalExit(int c) : std::runtime_error("fatal exit"), code(c) {}
  int code;
};

struct ShownBox {
  std::string text;
  std::string caption;
  unsigned flags;
};

// Installs recording hooks for its lifetime.
class UiCapture {
 public:
  UiCapture() {
    ResetUiHooks();
    Hooks().messageBox = [this](std::string_view text, std::string_view caption, unsigned flags) {
      boxes.push_back({std::string(text), std::string(caption), flags});
      return answer;
    };
    Hooks().statusText = [this](int part, std::string_view text) {
      status.push_back(std::to_string(part) + ":" + std::string(text));
    };
    Hooks().exitProcess = [](int code) { throw FatalExit(code); };
  }
  ~UiCapture() { ResetUiHooks(); }
  UiCapture(const UiCapture&) = delete;
  UiCapture& operator=(const UiCapture&) = delete;

  std::string LastText() const { return boxes.empty() ? std::string() : boxes.back().text; }

  std::vector<ShownBox> boxes;
  std::vector<std::string> status;
  int answer = mb::kIdOk;
};

// Runs `f`, which must end in FatalError; returns the text of the fatal box ("" when none).
template <class F>
std::string FatalText(UiCapture& ui, F&& f) {
  try {
    f();
  } catch (const FatalExit& e) {
    if (e.code != 1 || ui.boxes.empty() || ui.boxes.back().caption != "ERROR") return "<bad exit>";
    return ui.boxes.back().text;
  }
  return "";
}

}  // namespace varo::test
