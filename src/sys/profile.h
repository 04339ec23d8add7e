// Profile (INI) files with the classic profile functions' semantics.
//
// A profile file is lines of "[section]" headers, "key=value" pairs and anything else (comments,
// blank lines), kept exactly as they are when the file is rewritten. Sections and keys are matched
// without regard to letter case; the first matching key of the first matching section wins; values
// are read with surrounding blanks and one pair of matching quotes removed; a missing or unreadable
// file reads as empty. A write adds or replaces one key and keeps every other line in its place;
// it goes to a temporary file in the same folder that is renamed over the old one, so a crash
// never leaves half a file. File names are found with the case-tolerant lookup of file_lookup.h.
//
// The per-user profile (sections such as "LANTERN" and "VARO") is a profile file in the user's
// configuration folder: $XDG_CONFIG_HOME/varo/profile.ini, or ~/.config/varo/profile.ini.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo::sys {

// The text of a profile file as lines, with look-up and in-place edits. Pure: no file access.
class ProfileDocument {
 public:
  static ProfileDocument Parse(std::string_view content);
  std::string Serialize() const;

  // The value of the first matching key, or nullopt when the section or key does not exist.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Section names in file order, each once; key names of a section in file order, each once.
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

  // Replaces the first matching key's value, or adds the key at the end of the section's lines,
  // or appends the section. False (nothing changed) when a name or the value cannot be written
  // as one line: a line break anywhere, "]" in the section, "=" in the key, an empty key, or a key
  // that would read back as a header or comment.
  [[nodiscard]] bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes every line of the key in the section (true when one was there).
  bool DeleteKey(std::string_view section, std::string_view key);
  // Removes every section of that name with all its lines (true when one was there).
  bool DeleteSection(std::string_view section);

 private:
  std::vector<std::string> lines_;
  std::string lineEnd_ = "\n";
  bool byteOrderMark_ = false;
};

// Reads the value of a key; `defaultValue` (trailing blanks removed) when there is none.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    std::string_view fileName);
// Reads a key as a whole number made of the value's leading digits (0 when the value does not
// begin with a digit, so negative values read as 0); the default when the key is missing or empty.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view fileName);
std::vector<std::string> GetPrivateProfileSectionNames(std::string_view fileName);
std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, std::string_view fileName);

// Adds or replaces a key (the file and its folder must be writable; a missing file is created).
// False when the value cannot be written as one line or the file cannot be replaced; the old file
// is then unchanged.
[[nodiscard]] bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                                             std::string_view fileName);
// The classic "no value" and "no key" writes: remove a key, or a whole section.
[[nodiscard]] bool DeletePrivateProfileKey(std::string_view section, std::string_view key, std::string_view fileName);
[[nodiscard]] bool DeletePrivateProfileSection(std::string_view section, std::string_view fileName);

// The per-user profile file, and the same functions on it. Its folder is created on first write.
std::string UserProfilePath();
std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue);
int GetProfileInt(std::string_view section, std::string_view key, int defaultValue);
[[nodiscard]] bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);

// Fault injection for tests: called before each block of a profile file is written with the
// number of bytes written so far; returning false makes the write fail there, as a full disk
// would. An empty function (the default) never interferes.
using ProfileWriteHook = std::function<bool(size_t bytesWritten)>;
void SetProfileWriteHook(ProfileWriteHook hook);

}  // namespace varo::sys
