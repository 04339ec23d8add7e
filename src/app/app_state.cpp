// The application frame's state, the session clock and the colour table.
#include "app/app_state.h"

#include "app/application.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "db/connection.h"
#include "db/environment.h"
#include "expr/functions.h"
#include "sys/text_compare.h"
#include "win/win.h"

namespace varo {
namespace {

// A function-local static, so the clock exists on first use; an empty clock means real local time.
SessionClock& Clock() {
  static SessionClock clock;
  return clock;
}

struct NamedColour {
  const char* name;
  win::COLORREF colour;
};
// A few names people write instead of hexadecimal; values are 0x00BBGGRR.
constexpr NamedColour kNamedColours[] = {
    {"BLACK", 0x000000}, {"WHITE", 0xFFFFFF},   {"RED", 0x0000FF},  {"GREEN", 0x008000},
    {"BLUE", 0xFF0000},  {"YELLOW", 0x00FFFF},  {"GREY", 0xC0C0C0}, {"GRAY", 0xC0C0C0},
    {"NAVY", 0x800000},  {"MAGENTA", 0xFF00FF}, {"CYAN", 0xFFFF00}, {"ORANGE", 0x00A5FF},
};

}  // namespace

// Between runs (no current application) callers share one static fallback state, which
// ResetAppState clears.
AppState& App() {
  if (Application* current = Application::Current()) return current->State();
  static AppState between;
  return between;
}

void ReleaseAppState(AppState& a) {
  for (ColourEntry& e : a.colours) {
    if (e.brush) win::DeleteObject(e.brush);
  }
  if (a.backgroundBrush) win::DeleteObject(a.backgroundBrush);
  if (a.paleYellowBrush) win::DeleteObject(a.paleYellowBrush);
  if (a.dialogFont) win::DeleteObject(a.dialogFont);
  a.connection.reset();
  // The global is cleared only when it points at this state's environment, before that environment
  // is destroyed, so it never dangles.
  if (a.environment && TheEnvironment == a.environment.get()) TheEnvironment = nullptr;
  a.environment.reset();
  // Assigning a fresh AppState restores every default (for example the "varo.dmd" file name) after
  // the handles above were freed.
  a = AppState{};
}

void ResetAppState() {
  ReleaseAppState(App());
  CurrentLogin() = LoginState{};
}

void SetSessionClock(SessionClock clock) { Clock() = std::move(clock); }

std::tm SessionNow() {
  if (Clock()) return Clock()();
  std::time_t t = std::time(nullptr);
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

void NoteActivity() { App().lastActivity = SessionNow(); }

// Spaces and '#' are dropped anywhere first, so "# ff 80 00" is read as "ff8000"; names are
// matched case-insensitively on that stripped text.
bool ParseColourText(const std::string& text, win::COLORREF* colour) {
  std::string t;
  for (char c : text) {
    if (c != ' ' && c != '#') t += c;
  }
  if (t.size() == 6 && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isxdigit(c); })) {
    const unsigned long v = std::strtoul(t.c_str(), nullptr, 16);
    // The text is red first but COLORREF is 0x00BBGGRR: "FF8000" gives r=0xFF, g=0x80, b=0x00,
    // stored as 0x0080FF.
    const unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    *colour = r | (g << 8) | (b << 16);
    return true;
  }
  for (const NamedColour& n : kNamedColours) {
    if (sys::EqualsNoCase(t, n.name)) {
      *colour = n.colour;
      return true;
    }
  }
  return false;
}

bool ColourTableAdd(const std::string& text) {
  AppState& a = App();
  if (text.empty()) return false;
  // A text already present succeeds before the size check, so duplicates still return true when
  // the table is full.
  if (FindColour(text)) return true;
  if (static_cast<int>(a.colours.size()) >= kColourTableSize) return false;
  ColourEntry e;
  if (!ParseColourText(text, &e.colour)) return false;
  e.text = text;
  e.brush = win::CreateSolidBrush(e.colour);
  a.colours.push_back(e);
  return true;
}

// Returns a pointer into the vector, which a later push_back may invalidate.
const ColourEntry* FindColour(const std::string& text) {
  for (const ColourEntry& e : App().colours) {
    if (sys::EqualsNoCase(e.text, text)) return &e;
  }
  return nullptr;
}

}  // namespace varo
