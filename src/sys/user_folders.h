// The user's own folders: the configuration folder, the runtime folder, and folders that must be
// the user's alone before anything secret or trusted is put into them.
//
// A folder in a place others can write to (/tmp) may have been made by someone else beforehand,
// or be a link to somewhere else: it is used only when it is a real folder owned by the user.
#pragma once

#include <optional>
#include <string>

namespace varo::sys {

// $XDG_CONFIG_HOME/varo, or ~/.config/varo. A relative XDG_CONFIG_HOME is ignored, as the XDG
// rules say (it would depend on the current folder).
std::string UserConfigFolder();

// Creates `path` (its parent must exist) owner-only (0700), or checks the folder that is there: a
// real folder (not a link) owned by the user; a folder of the user's that others may use is made
// owner-only. False with `problem` (may be null) saying why otherwise.
[[nodiscard]] bool MakeOwnerOnlyFolder(const std::string& path, std::string* problem);

// Creates `path` with its missing parents (new ones owner-only), or checks the folder that is
// there: owned by the user (a link to such a folder is fine) and not writable by group or others.
// Used for the configuration folder, where files holding secrets are written.
[[nodiscard]] bool MakePrivateFolder(const std::string& path, std::string* problem);

// The per-user runtime folder for short-lived files: $XDG_RUNTIME_DIR when it is an absolute path
// to an owner-only folder of the user's, else /tmp/varo-<uid> (made and checked as above);
// nullopt with `problem` when neither can be had.
std::optional<std::string> UserRuntimeFolder(std::string* problem = nullptr);

}  // namespace varo::sys
