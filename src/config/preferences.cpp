// The preference table, its texts and the configuration-file section.
#include "config/preferences.h"

#include <cstdio>
#include <cstdlib>

#include "sys/profile.h"
#include "sys/text_compare.h"

namespace varo {
namespace {

// Sets only the int member pointer. `PreferenceText` and `SetPreferenceFromText` dereference only
// the pointer that matches `kind`, so kind and pointer must agree.
constexpr PreferenceKey I(const char* n, int Preferences::*m) {
  return {n, PreferenceKind::Integer, m, nullptr, nullptr};
}
// The Colour counterpart: only the `uint32_t` pointer is set.
constexpr PreferenceKey C(const char* n, uint32_t Preferences::*m) {
  return {n, PreferenceKind::Colour, nullptr, nullptr, m};
}

// Sixteen entries, matching `kPreferenceCount`, in the order `ReadPreferencesFromProfile` reads
// them. Window_Background is spelled out because it is the one Long key and no helper builds it.
constexpr std::array<PreferenceKey, kPreferenceCount> kKeys = {{
    I("Auto_Close", &Preferences::autoClose),
    I("Warn_On_Find", &Preferences::warnOnFind),
    I("If_Keys_Are_Changed", &Preferences::ifKeysAreChanged),
    I("Auto_Find", &Preferences::autoFind),
    I("Auto_Recalc", &Preferences::autoRecalc),
    I("Allow_Cascaded_Updates", &Preferences::allowCascadedUpdates),
    I("Allow_Cascaded_Deletes", &Preferences::allowCascadedDeletes),
    I("Prompt_Before_Update", &Preferences::promptBeforeUpdate),
    I("Prompt_Before_Delete", &Preferences::promptBeforeDelete),
    I("Skip_List_Box_If_Single_Find", &Preferences::skipListBoxIfSingleFind),
    I("Skip_List_Box_If_Single_View", &Preferences::skipListBoxIfSingleView),
    {"Window_Background", PreferenceKind::Long, nullptr, &Preferences::windowBackground, nullptr},
    I("Mandatory_Fields_Coloring", &Preferences::mandatoryFieldsColoring),
    C("Special_Fields_Color", &Preferences::specialFieldsColor),
    C("Error_Messages_Color", &Preferences::errorMessagesColor),
    C("Info_Messages_Color", &Preferences::infoMessagesColor),
}};

// The one object `UserPreferences` hands out. `ResetPreferences` assigns a default-built object
// over it.
Preferences g_preferences;

// Skips blanks and tabs, takes one optional sign, then reads digits up to the first non-digit. For
// example, " -12abc" gives -12 and "abc" gives 0.
long LeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Checked before each digit is added, so v*10+9 stays below 1000000010 and fits any long. For
    // example, "12345678901" stops after nine digits and reads as 123456789.
    if (v > 100000000L) break;  // preferences are small numbers; stop before any overflow
    v = v * 10 + (text[i] - '0');
  }
  return negative ? -v : v;
}

}  // namespace

const std::array<PreferenceKey, kPreferenceCount>& PreferenceKeys() { return kKeys; }

// Linear, case-insensitive search that returns the first match, or nullptr for an unknown name.
const PreferenceKey* FindPreferenceKey(std::string_view name) {
  for (const PreferenceKey& k : kKeys)
    if (sys::EqualsNoCase(k.name, name)) return &k;
  return nullptr;
}

Preferences& UserPreferences() { return g_preferences; }
void ResetPreferences() { g_preferences = Preferences{}; }

std::string PreferenceText(const PreferenceKey& key, const Preferences& prefs) {
  // 32 bytes hold any int, long or 32-bit value in these formats.
  char buf[32];
  switch (key.kind) {
    case PreferenceKind::Integer: std::snprintf(buf, sizeof buf, "%d", prefs.*key.integer); break;
    case PreferenceKind::Long: std::snprintf(buf, sizeof buf, "%ld", prefs.*key.longValue); break;
    // Printed with no "0x" prefix and no leading zeros, so the default error colour 0x0000FF is
    // saved as "FF".
    case PreferenceKind::Colour: std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(prefs.*key.colour)); break;
  }
  return buf;
}

void SetPreferenceFromText(const PreferenceKey& key, std::string_view text, Preferences& prefs) {
  switch (key.kind) {
    // Empty or non-numeric text sets 0 here; only colours keep the old value on such text.
    case PreferenceKind::Integer: prefs.*key.integer = static_cast<int>(LeadingInteger(text)); break;
    case PreferenceKind::Long: prefs.*key.longValue = LeadingInteger(text); break;
    case PreferenceKind::Colour: {
      std::string t(text);
      while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
      size_t start = t.find_first_not_of(" \t");
      if (start == std::string::npos) return;
      t = t.substr(start);
      // A "0x" prefix is dropped only when something follows it.
      if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
      char* end = nullptr;
      const unsigned long v = std::strtoul(t.c_str(), &end, 16);
      // `strtoul` stops at the first non-hex character, so "FFzz" gives 0xFF. Only text that
      // starts with no hex digit keeps the old value.
      if (end == t.c_str()) return;  // not hexadecimal: the value in force stays
      // Only the low 24 bits are kept, so "1FF0000" becomes 0xFF0000.
      prefs.*key.colour = static_cast<uint32_t>(v & 0xFFFFFFu);
      break;
    }
  }
}

void ReadPreferencesFromProfile(std::string_view configPath, Preferences& prefs) {
  for (const PreferenceKey& k : kKeys) {
    // The current value's text is passed as the lookup's default. A key that comes back as that
    // default re-parses to the value already in force.
    const std::string current = PreferenceText(k, prefs);
    const std::string text = sys::GetPrivateProfileString("Preferences", k.name, current, configPath);
    SetPreferenceFromText(k, text, prefs);
  }
}

AutoCloseMode AutoCloseOf(const Preferences& prefs) {
  // The stored number is only interpreted, never rewritten: `autoClose` 7 reads as `kNever` but
  // stays 7 in prefs.
  switch (prefs.autoClose) {
    case PreferenceValue(AutoCloseMode::kFromList): return AutoCloseMode::kFromList;
    case PreferenceValue(AutoCloseMode::kAlways): return AutoCloseMode::kAlways;
    default: return AutoCloseMode::kNever;
  }
}

FindWarning FindWarningOf(const Preferences& prefs) {
  // A value such as 5 falls to the default and warns only when every field is blank.
  switch (prefs.warnOnFind) {
    case PreferenceValue(FindWarning::kNever): return FindWarning::kNever;
    case PreferenceValue(FindWarning::kAlsoUnindexed): return FindWarning::kAlsoUnindexed;
    default: return FindWarning::kAllBlank;
  }
}

KeysChangedMode KeysChangedOf(const Preferences& prefs) {
  // Any number other than 0, 1 and 3, for example -1, asks with Insert as the default answer.
  switch (prefs.ifKeysAreChanged) {
    case PreferenceValue(KeysChangedMode::kInsert): return KeysChangedMode::kInsert;
    case PreferenceValue(KeysChangedMode::kUpdate): return KeysChangedMode::kUpdate;
    case PreferenceValue(KeysChangedMode::kAskUpdate): return KeysChangedMode::kAskUpdate;
    default: return KeysChangedMode::kAskInsert;
  }
}

BackgroundMode WindowBackgroundOf(const Preferences& prefs) {
  // The long is compared with the int from `PreferenceValue`, so 5 or -1 gives light grey.
  if (prefs.windowBackground == PreferenceValue(BackgroundMode::kSystem)) return BackgroundMode::kSystem;
  if (prefs.windowBackground == PreferenceValue(BackgroundMode::kWhite)) return BackgroundMode::kWhite;
  return BackgroundMode::kLightGrey;
}

MandatoryColouringMode MandatoryColouringModeOf(const Preferences& prefs) {
  // A stored 9, for instance, reads as `kLabels`.
  switch (prefs.mandatoryFieldsColoring) {
    case PreferenceValue(MandatoryColouringMode::kOff): return MandatoryColouringMode::kOff;
    case PreferenceValue(MandatoryColouringMode::kLabelsBold): return MandatoryColouringMode::kLabelsBold;
    case PreferenceValue(MandatoryColouringMode::kLabelsAndFields): return MandatoryColouringMode::kLabelsAndFields;
    default: return MandatoryColouringMode::kLabels;
  }
}

// Only `kSystem` depends on the argument; the other two modes return fixed colours.
uint32_t WindowBackgroundColour(const Preferences& prefs, uint32_t systemWindowColour) {
  switch (WindowBackgroundOf(prefs)) {
    case BackgroundMode::kSystem: return systemWindowColour;
    case BackgroundMode::kWhite: return 0xFFFFFF;
    case BackgroundMode::kLightGrey: break;
  }
  return 0xC0C0C0;
}

// Each mode sets `labels` plus at most one of `bold` and `fields`, so those two are never both
// true. `kOff` leaves all three false.
MandatoryColouring MandatoryColouringOf(const Preferences& prefs) {
  const MandatoryColouringMode mode = MandatoryColouringModeOf(prefs);
  MandatoryColouring c;
  c.labels = mode != MandatoryColouringMode::kOff;
  c.bold = mode == MandatoryColouringMode::kLabelsBold;
  c.fields = mode == MandatoryColouringMode::kLabelsAndFields;
  return c;
}

}  // namespace varo
