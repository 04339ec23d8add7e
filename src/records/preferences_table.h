// The per-user preferences in the database: table User_Preferences (USER_ID, Pref_Name,
// Pref_Setting), read and written with bound parameters whose types come from the model's entity
// "User_Preferences" (its first three attributes; VARCHAR when the model lacks the entity).
//
// Every call opens a work connection of its own. A failed read leaves the default in force; a
// failed write is not reported (the calls still return false, for tests and callers that care).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/preferences.h"

namespace varo {

// One per-user value: the text of the user's row, or nothing when there is none (or the read
// failed).
std::optional<std::string> ReadUserPreference(std::string_view userId, std::string_view name);
// Updates the user's row when one exists, else inserts it.
[[nodiscard]] bool WriteUserPreference(std::string_view userId, std::string_view name, std::string_view value);

// The entry operations: each getter returns `defaultValue` when there is no row.
std::string GetPreferenceText(std::string_view userId, std::string_view name, std::string_view defaultValue);
int GetPreferenceInt(std::string_view userId, std::string_view name, int defaultValue);
long GetPreferenceLong(std::string_view userId, std::string_view name, long defaultValue);
double GetPreferenceReal(std::string_view userId, std::string_view name, double defaultValue);
[[nodiscard]] bool SetPreferenceText(std::string_view userId, std::string_view name, std::string_view value);
[[nodiscard]] bool SetPreferenceInt(std::string_view userId, std::string_view name, int value);      // "%d"
[[nodiscard]] bool SetPreferenceLong(std::string_view userId, std::string_view name, long value);    // "%ld"
[[nodiscard]] bool SetPreferenceReal(std::string_view userId, std::string_view name, double value);  // "%f"

// Reads the preferences: section "Preferences" of the configuration file (when a path is given),
// then the rows of `userId` (when not empty) over them.
void ReadPreferences(std::string_view configPath, std::string_view userId, Preferences& prefs = UserPreferences());
// Writes all sixteen preferences as rows of `userId`; false when any write failed.
[[nodiscard]] bool SavePreferences(std::string_view userId, const Preferences& prefs = UserPreferences());

}  // namespace varo
