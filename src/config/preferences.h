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
  int autoClose = 0;             // 0 never, 1 when opened from a list, 2 always
  int warnOnFind = 0;            // 0 never, 1 all fields blank, 2 also unindexed fields
  int ifKeysAreChanged = 2;      // 0 insert, 1 update, 2 ask (Insert default), 3 ask (Update default)
  int autoFind = 0;
  int autoRecalc = 0;
  int allowCascadedUpdates = 0;
  int allowCascadedDeletes = 0;  // kept and saved; no delete flow cascades
  int promptBeforeUpdate = 0;
  int promptBeforeDelete = 0;
  int skipListBoxIfSingleFind = 0;
  int skipListBoxIfSingleView = 0;
  long windowBackground = 2;     // 0 system window colour, 1 white, other light grey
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
  int Preferences::*integer;       // Integer
  long Preferences::*longValue;    // Long
  uint32_t Preferences::*colour;   // Colour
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

// The background colour of generated windows by "Window_Background": 0 is the system window
// colour (given), 1 white, anything else light grey.
uint32_t WindowBackgroundColour(const Preferences& prefs, uint32_t systemWindowColour);

// What "Mandatory_Fields_Coloring" colours, as the colours dialog offers it: 0 nothing, 1 the
// labels of mandatory fields, 2 those labels in bold as well, 3 the labels and the fields' own
// text. Any other non-zero value (from a hand-edited file) colours the labels, as 1 does.
struct MandatoryColouring {
  bool labels = false;  // labels drawn in "Special_Fields_Color"
  bool bold = false;    // labels drawn bold
  bool fields = false;  // value controls' text drawn in "Special_Fields_Color"
};
MandatoryColouring MandatoryColouringOf(const Preferences& prefs);

}  // namespace varo
