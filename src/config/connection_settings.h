// Connection settings: the "Network" keys of the configuration file with their defaults, and the
// connection strings built from them.
//
// The keys and the string forms are the classic ones (DSN=...;UID=...;PWD=... and
// DRIVER={...};SERVER=...;...); the driver is a setting of its own ("Network"/"Driver", default the
// embedded SQLite driver). What a string carries besides depends on the driver:
//   SQLite      DATABASE=<application directory>/<database name>.db plus the options that make the
//               driver step rows lazily, journal in WAL mode and wait on a short lock;
//   PostgreSQL  DATABASE=<database name> (and PORT when set) plus block-wise fetching, "(local)"
//               meaning this machine;
//   others      the classic string unchanged.
// Values are inserted as they are, except that a value the string syntax would misread (one holding
// ";", or starting with "{" or a blank) is put in braces.
#pragma once

#include <string>
#include <string_view>

namespace varo {

struct ConnectionSettings {
  std::string userName = "sa";
  std::string password;
  std::string dataSourceName;
  std::string serverName = "(local)";
  std::string databaseName;
  bool trustedConnection = true;
  std::string driverName = "SQLite3";
  std::string port;  // PostgreSQL only; empty for the driver's default
};

// The settings of the process (DatabaseName is GlobalConnectionSettings().databaseName).
ConnectionSettings& GlobalConnectionSettings();
// Back to the compiled defaults.
void ResetConnectionSettings();
// Sets the setting of one "Network" key ("Username", "Password", "DSN", "Server Name", "Database",
// "Trusted Connection", "Driver", "Port"; letter case ignored), cut to its length limit (63
// characters for "DSN", "Database" and "Driver", 31 for the others). False for an unknown key.
bool SetNetworkKey(ConnectionSettings& settings, std::string_view key, std::string_view value);

enum class DriverKind { SQLite, PostgreSQL, Other };
DriverKind KindOfDriver(std::string_view driverName);

// "DSN=%s;UID=%s;PWD=%s".
std::string DsnConnectionString(const ConnectionSettings& settings);
// The driver form: trusted ("...;SERVER=%s;Trusted Connection=Y;") or with user name and password
// ("...;SERVER=%s;UID=%s;PWD=%s;"), with the additions of the settings' driver.
std::string DriverConnectionString(const ConnectionSettings& settings, std::string_view applicationDirectory);
// The SQLite database file of a database name: <directory>/<name>.db (the current directory when
// the directory is empty).
std::string SqliteDatabasePath(std::string_view applicationDirectory, std::string_view databaseName);
// A value as a connection string carries it: in braces (with "}" doubled) when needed, else as is.
std::string ConnectionStringValue(std::string_view value);

}  // namespace varo
