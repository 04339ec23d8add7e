// The display's input protocol: the page sends a JSON batch {"events": [...]} and each event is
// checked against the windows of the latest published snapshot before it becomes a message in the
// UI thread's queue. Nothing the page sends reaches a window procedure unchecked: unknown windows,
// events that do not fit the control, wrong types, out-of-range numbers and oversized texts are
// refused with a reason. Decoding is pure (the fuzz target drives it); posting is separate.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win/snapshot.h"

namespace web {

inline constexpr size_t kMaxBodyBytes = 1 << 20;    // the server refuses larger bodies
inline constexpr size_t kMaxEvents = 2000;          // per batch
inline constexpr size_t kMaxTextBytes = 64 * 1024;  // one edit's text
inline constexpr size_t kMaxCharBytes = 256;        // one "char" event
inline constexpr size_t kMaxCharsPerBatch = 4096;   // all "char" events of one batch together
inline constexpr int kMaxJsonDepth = 8;             // nesting of arrays and objects in a body

// What the checks need to know of a window, taken from a snapshot on the UI thread.
struct InputTarget {
  win::ControlKind kind = win::ControlKind::kCustom;  // a top-level window: kCustom (see topLevel)
  win::DWORD style = 0;
  bool topLevel = false;
  int count = 0;                         // items of a list, combo or tab; rows of a list view
  int columns = 0;                       // list view
  win::HMENU menu = 0;                   // top-level: the menu bar
  std::vector<bool> menuPopups;          // top-level: which bar items open a popup
  std::map<win::HMENU, int> popupItems;  // top-level: the popups of its menus and their item counts
};

struct InputIndex {
  std::map<win::HWND, InputTarget> windows;
  win::HWND popupOwner = 0;  // the window whose popup menu is open
  win::HMENU popupMenu = 0;
  int popupCount = 0;  // its items
};
InputIndex BuildInputIndex(const win::UiSnapshot& snapshot);

struct InputEvent {
  enum class Type {
    kClick,
    kFocus,
    kText,
    kSelect,
    kScroll,
    kKey,
    kChar,
    kClose,
    kMove,
    kMenuHover,
    kMenuChoose,
    kMenuClose,
    kActivate,
    kMinimize,
    kMaximize,
    kRestore,
    kResize,
    kScreen,
    kColumnWidth,
    kCalendar,
    kCalendarMonth,
    kCalendarPick,
    kAlt,
    kCaret,
    kDateCheck,
    kSelectAll
  };
  Type type = Type::kClick;
  win::HWND hwnd = 0;
  win::HMENU menu = 0;
  int index = 0, x = -1, y = -1;  // x, y: a pointer position (-1: none)
  int width = 0, height = 0;      // resize, screen, column width (index: the column)
  int year = 0, month = 0, day = 0;
  bool open = false;  // calendar open; date check box ticked
  win::UINT vk = 0, id = 0, flags = 0;
  bool shift = false, alt = false, ctrl = false, doubleClick = false, toggle = false;
  std::string text;
  win::WPARAM typed = 0;  // key: the character the user's keyboard typed with it (0: none said)
};

struct DecodeResult {
  bool ok = false;                                       // false: the body itself was refused (nothing is posted)
  std::string error;                                     // why the body was refused
  std::vector<InputEvent> events;                        // the accepted events, in order
  std::vector<std::pair<size_t, std::string>> rejected;  // index in the batch, reason
};
DecodeResult DecodeInput(std::string_view body, const InputIndex& index);

// Posts accepted events into the UI thread's queue (any thread), in order.
void PostInput(const std::vector<InputEvent>& events);

}  // namespace web
