// Signing in with the model's own logins (the users table of the application's database): the
// front loads the model and its configuration and connects as the application does, then checks
// each name and password with the application's own bound-value query. Only a user whose status
// is "Allowed" signs in. Names and passwords are upper-cased as the login dialog does.
#pragma once

#include <string>

#include "serve/front_server.h"

namespace varo::serve {

// True when the model asks for logins (its options); false, and *error, when it cannot be read.
[[nodiscard]] bool ModelAsksForLogins(const std::string& dmdFile, bool* asks, std::string* error);

// Connects for the checks; nullptr-like empty function and *error when it cannot. Call once.
Authenticate PrepareModelLogin(const std::string& dmdFile, const std::string& connect, std::string* error);

}  // namespace varo::serve
