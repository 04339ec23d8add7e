// Internal: what the built-in control procedures share: their state lookup, text copying and the
// class registration entry points.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "win/control_defs.h"
#include "win/message_queue.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win::detail {

// The control state of the given type for a window, created on first use.
template <class S>
S* StateOf(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (!w->control) w->control = std::make_unique<S>();
  return dynamic_cast<S*>(w->control.get());
}

// Copies text into a caller's buffer of `size` characters; returns the characters copied.
inline LRESULT CopyOut(const std::string& text, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min(size - 1, text.size());
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<LRESULT>(n);
}
// Copies without a size (the LB_GETTEXT / CB_GETLBTEXT contract: the caller sized the buffer).
inline LRESULT CopyUnbounded(const std::string& text, char* buffer) {
  if (!buffer) return -1;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<LRESULT>(text.size());
}

inline std::string TextArg(LPARAM lParam) {
  return lParam ? std::string(reinterpret_cast<const char*>(lParam)) : std::string();
}

inline DWORD StyleOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->style : 0;
}

LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DateTimeProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StatusBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);

// Case-insensitive prefix and equality tests of the list controls' find messages.
inline bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  if (prefix.size() > s.size()) return false;
  return Lower(s.substr(0, prefix.size())) == Lower(prefix);
}

}  // namespace win::detail
