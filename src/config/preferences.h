// The user preferences: sixteen process-wide settings that steer the edit forms (closing after a
// store, warnings before a find, what a store does with changed keys, auto-find, auto-recalculation,
// cascades, prompts, skipping single-result lists) and the colours of the windows.
//
// Each has a compiled default, a system-wide value in the configuration file (section
// "Preferences") and a per-user value in the database (records/preferences_table.h), read in that
// order. Colours are the platform's 32-bit values (red in the low byte) and are written as text in
// upper-case hexadecimal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varo {

struct Preferences {
  int autoClose = 0;         // 0 never, 1 when opened from a list, 2 always
  int warnOnFind = 0;        // 0 never, 1 all fields blank, 2 also unindexed fields
  int ifKeysAreChanged = 2;  // 0 insert, 1 update, 2 ask (Insert default), 3 ask (Update default)
  int autoFind = 0;
  int autoRecalc = 0;
  int allowCascadedUpdates = 0;
  int allowCascadedDeletes = 0;  // kept and saved; no delete flow cascades
  int promptBeforeUpdate = 0;
  int promptBeforeDelete = 0;
  int skipListBoxIfSingleFind = 0;
  int skipListBoxIfSingleView = 0;
  long windowBackground = 2;  // 0 system window colour, 1 white, other light grey
  int mandatoryFieldsColoring = 1;
  uint32_t specialFieldsColor = 0xFF0000;  // blue
  uint32_t errorMessagesColor = 0x0000FF;  // red
  uint32_t infoMessagesColor = 0xFF00FF;   // magenta
};

// How a preference is read and written as text.
enum class PreferenceKind { Integer, Long, Colour };

struct PreferenceKey {
  const char* name;
  PreferenceKind kind;
  int Preferences::*integer;      // Integer
  long Preferences::*longValue;   // Long
  uint32_t Preferences::*colour;  // Colour
};

inline constexpr int kPreferenceCount = 16;
// The sixteen keys in the order they are read and saved.
const std::array<PreferenceKey, kPreferenceCount>& PreferenceKeys();
const PreferenceKey* FindPreferenceKey(std::string_view name);

// The preferences in force.
Preferences& UserPreferences();
// Back to the compiled defaults.
void ResetPreferences();

// The text a preference is saved as: integers and the long in decimal, colours in hexadecimal
// with upper-case digits.
std::string PreferenceText(const PreferenceKey& key, const Preferences& prefs);
// Sets a preference from a stored text: integers by their leading digits (a leading "-" kept),
// colours as hexadecimal; an empty colour text leaves the value as it is.
void SetPreferenceFromText(const PreferenceKey& key, std::string_view text, Preferences& prefs);

// Reads section "Preferences" of the configuration file over the values in force (each key's
// current value is its default).
void ReadPreferencesFromProfile(std::string_view configPath, Preferences& prefs);

// ---- What the mode preferences mean ---------------------------------------------------------
// A mode preference is stored as the number the user chose, and a number no mode stands for (from
// a hand-edited file or row) is kept and saved back as it was. The functions below say what any
// stored number means; PreferenceValue is the number a mode is stored as.

enum class AutoCloseMode { kNever = 0, kFromList = 1, kAlways = 2 };
enum class FindWarning { kNever = 0, kAllBlank = 1, kAlsoUnindexed = 2 };
enum class KeysChangedMode { kInsert = 0, kUpdate = 1, kAskInsert = 2, kAskUpdate = 3 };
enum class BackgroundMode { kSystem = 0, kWhite = 1, kLightGrey = 2 };
enum class MandatoryColouringMode { kOff = 0, kLabels = 1, kLabelsBold = 2, kLabelsAndFields = 3 };

template <class Mode>
constexpr int PreferenceValue(Mode mode) {
  return static_cast<int>(mode);
}

// "Auto_Close": 1 closes a form opened from a list after a store, 2 any form; anything else never.
AutoCloseMode AutoCloseOf(const Preferences& prefs);
// "Warn_On_Find": 0 never warns, 2 also when no filled field is indexed; anything else warns only
// when every field is blank.
FindWarning FindWarningOf(const Preferences& prefs);
// "If_Keys_Are_Changed": 0 inserts, 1 updates, 3 asks with Update as the default answer; anything
// else asks with Insert as the default.
KeysChangedMode KeysChangedOf(const Preferences& prefs);
// "Window_Background": 0 the system window colour, 1 white, anything else light grey.
BackgroundMode WindowBackgroundOf(const Preferences& prefs);
// "Mandatory_Fields_Coloring": 0 to 3 as the modes; any other value colours the labels, as 1 does.
MandatoryColouringMode MandatoryColouringModeOf(const Preferences& prefs);

// The background colour of generated windows by "Window_Background" (WindowBackgroundOf), with
// the system window colour given.
uint32_t WindowBackgroundColour(const Preferences& prefs, uint32_t systemWindowColour);

// What "Mandatory_Fields_Coloring" colours (MandatoryColouringModeOf), as the colours dialog offers
// it: nothing, the labels of mandatory fields, those labels in bold as well, or the labels and the
// fields' own text.
struct MandatoryColouring {
  bool labels = false;  // labels drawn in "Special_Fields_Color"
  bool bold = false;    // labels drawn bold
  bool fields = false;  // value controls' text drawn in "Special_Fields_Color"
};
MandatoryColouring MandatoryColouringOf(const Preferences& prefs);

}  // namespace varo
