// Reading the application's configuration file: the "General", "VELLUM", "Run", "Screen Design"
// and "Security" keys into the settings, and the "Network" keys (with the saved credentials) into
// the connection settings.
#pragma once

#include <string>
#include <string_view>

namespace varo {

struct Settings;
struct ConnectionSettings;

// Every key of those sections; a missing key keeps the value the setting holds (for
// "General"/"Show" the default is 0).
void ReadConfiguration(std::string_view configPath, Settings& settings);

// The "Network" keys over the values already there (the model's defaults), then the user name and
// password saved for this configuration file in the per-user credentials file. `warning` receives
// the complaints, if any: a password in a configuration file others can read (it is still used),
// a credentials file others can read (it is not).
void ReadNetworkSettings(std::string_view configPath, ConnectionSettings& settings, std::string* warning);

}  // namespace varo
