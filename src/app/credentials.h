// The per-user credentials file: passwords the program saves never go into the application's
// configuration file (usually shared and readable) but into $XDG_CONFIG_HOME/varo/credentials
// (default ~/.config/varo/credentials; a relative XDG_CONFIG_HOME is ignored), a profile file with
// one section per configuration file (its absolute path) holding "Username" and "Password". The
// file is written owner-only (0600) through a temporary file created afresh (never through a link)
// and renamed into place, only into a folder of the user's that nobody else may write to; it is
// ignored with a warning when group or others may read it or it belongs to someone else.
#pragma once

#include <string>
#include <string_view>

namespace varo {

struct SavedCredentials {
  bool found = false;
  std::string userName, password;
};

std::string CredentialsPath();

// The saved user name and password of a configuration file. `warning` (may be null) receives the
// reason when the file exists but is not used.
SavedCredentials ReadCredentials(std::string_view configPath, std::string* warning);

// Saves (or with both texts empty removes) the entry of a configuration file. False when the file
// cannot be written; the old file is then unchanged.
[[nodiscard]] bool SaveCredentials(std::string_view configPath, std::string_view userName, std::string_view password);

}  // namespace varo
