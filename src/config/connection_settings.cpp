// The connection settings and the connection strings built from them.
#include "config/connection_settings.h"
#include "sys/text_compare.h"

#include <cctype>

namespace varo {
namespace {

using sys::EqualsNoCase;

// Tries every start position where `part` still fits. Because the sum is compared rather than a
// difference, a `part` longer than `text` fails the bound at once and gives false.
bool ContainsNoCase(std::string_view text, std::string_view part) {
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (EqualsNoCase(text.substr(i, part.size()), part)) return true;
  }
  return false;
}

// `substr` from position 0 never throws. A value shorter than `limit` is kept whole; a
// 40-character user name cut to 31 keeps its first 31 characters.
std::string Cut(std::string_view value, size_t limit) { return std::string(value.substr(0, limit)); }

}  // namespace

// Function-local static, built on the first call and shared by every caller.
// `ResetConnectionSettings` overwrites it in place, so references taken earlier stay valid.
ConnectionSettings& GlobalConnectionSettings() {
  static ConnectionSettings settings;
  return settings;
}

void ResetConnectionSettings() { GlobalConnectionSettings() = ConnectionSettings{}; }

// Only the first matching key is applied. An unknown key returns false and leaves the settings
// untouched.
bool SetNetworkKey(ConnectionSettings& s, std::string_view key, std::string_view value) {
  if (EqualsNoCase(key, "Username")) {
    s.userName = Cut(value, 31);
  } else if (EqualsNoCase(key, "Password")) {
    s.password = Cut(value, 31);
  } else if (EqualsNoCase(key, "DSN")) {
    s.dataSourceName = Cut(value, 63);
  } else if (EqualsNoCase(key, "Server Name")) {
    s.serverName = Cut(value, 31);
  } else if (EqualsNoCase(key, "Database")) {
    s.databaseName = Cut(value, 63);
  } else if (EqualsNoCase(key, "Trusted Connection")) {
    // Only the first character counts: "Yes" and "y" give true, while "1", "true" and an empty
    // value give false.
    s.trustedConnection = !value.empty() && (value[0] == 'Y' || value[0] == 'y');
  } else if (EqualsNoCase(key, "Driver")) {
    s.driverName = Cut(value, 63);
  } else if (EqualsNoCase(key, "Port")) {
    s.port = Cut(value, 31);
  } else {
    return false;
  }
  return true;
}

// SQLite is tested first, so a name holding both "sqlite" and "psql" counts as SQLite. The default
// "SQLite3" is SQLite and "psqlODBC" is PostgreSQL.
DriverKind KindOfDriver(std::string_view driverName) {
  if (ContainsNoCase(driverName, "sqlite")) return DriverKind::SQLite;
  if (ContainsNoCase(driverName, "postgres") || ContainsNoCase(driverName, "psql")) { return DriverKind::PostgreSQL; }
  return DriverKind::Other;
}

std::string ConnectionStringValue(std::string_view value) {
  // Braces are chosen only for a ";" anywhere, a leading "{" or a blank at either end. Inside them
  // each "}" is doubled, so "a;b}" becomes "{a;b}}}".
  bool braces = value.find(';') != std::string_view::npos ||
                (!value.empty() && (value.front() == '{' || value.front() == ' ' || value.back() == ' '));
  if (!braces) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

std::string SqliteDatabasePath(std::string_view directory, std::string_view databaseName) {
  std::string path(directory);
  // A '/' is added only when the directory is non-empty and does not already end in one. So
  // ("/opt/app", "Stock") gives "/opt/app/Stock.db", and an empty directory gives "Stock.db".
  if (!path.empty() && path.back() != '/') path += '/';
  path.append(databaseName).append(".db");
  return path;
}

// Unlike the driver form, this string has no trailing ";" and ignores `trustedConnection`, sending
// UID and PWD every time.
std::string DsnConnectionString(const ConnectionSettings& s) {
  return "DSN=" + ConnectionStringValue(s.dataSourceName) + ";UID=" + ConnectionStringValue(s.userName) +
         ";PWD=" + ConnectionStringValue(s.password);
}

std::string DriverConnectionString(const ConnectionSettings& s, std::string_view directory) {
  const DriverKind kind = KindOfDriver(s.driverName);
  std::string server = s.serverName;
  // The "(local)" default is rewritten only for PostgreSQL; other drivers receive it as is.
  if (kind == DriverKind::PostgreSQL && (server.empty() || server == "(local)")) server = "localhost";

  // The driver name goes into the braces as it stands, not through `ConnectionStringValue`.
  std::string text = "DRIVER={" + s.driverName + "};SERVER=" + ConnectionStringValue(server) + ";";
  if (s.trustedConnection) {
    text += "Trusted Connection=Y;";
  } else {
    text += "UID=" + ConnectionStringValue(s.userName) + ";PWD=" + ConnectionStringValue(s.password) + ";";
  }
  // With the defaults, database "Stock" and directory "/opt/app", the result is
  // "DRIVER={SQLite3};SERVER=(local);Trusted
  // Connection=Y;DATABASE=/opt/app/Stock.db;StepAPI=1;JournalMode=WAL;Timeout=10000;".
  switch (kind) {
    case DriverKind::SQLite:
      // StepAPI: rows are read as they are fetched, not all at execution. WAL: a reader's open cursor
      // does not block another connection's write. Timeout: a short lock waits instead of failing.
      text += "DATABASE=" + ConnectionStringValue(SqliteDatabasePath(directory, s.databaseName)) +
              ";StepAPI=1;JournalMode=WAL;Timeout=10000;";
      break;
    case DriverKind::PostgreSQL:
      text += "DATABASE=" + ConnectionStringValue(s.databaseName) + ";";
      // An empty port leaves PORT out, so the driver uses its own default.
      if (!s.port.empty()) text += "PORT=" + ConnectionStringValue(s.port) + ";";
      // Read results block-wise through a cursor rather than whole at execution.
      text += "UseDeclareFetch=1;Fetch=100;";
      break;
    // Other drivers get no DATABASE key, so `databaseName` and `port` go unused for them.
    case DriverKind::Other: break;
  }
  return text;
}

}  // namespace varo
