// Reading the configuration file.
#include "app/configuration.h"

#include <sys/stat.h>

#include "app/credentials.h"
#include "config/connection_settings.h"
#include "config/settings.h"
#include "sys/file_lookup.h"
#include "sys/profile.h"

namespace varo {
namespace {

using sys::GetPrivateProfileInt;
using sys::GetPrivateProfileString;

// current is the default, so a missing key keeps the value already held. Cutting at 8191
// characters leaves room for the buffer's terminating zero.
std::string ReadString(const char* section, const char* key, const std::string& current, std::string_view path) {
  // Values are read through an 8192-byte buffer.
  std::string v = GetPrivateProfileString(section, key, current, path);
  if (v.size() > 8191) v.resize(8191);
  return v;
}

}  // namespace

void ReadConfiguration(std::string_view path, Settings& s) {
  // Each key defaults to the setting's current value, so a missing key keeps it. The exception is
  // General "Show", which falls back to 0.
  s.recListCacheSize = GetPrivateProfileInt("General", "RecList_Cache_Size", s.recListCacheSize, path);
  s.show = GetPrivateProfileInt("General", "Show", 0, path);
  s.loginTimeOut = GetPrivateProfileInt("General", "Login_Time_Out", s.loginTimeOut, path);
  s.dateFormat = ReadString("General", "Date_Format", s.dateFormat, path);
  s.timeFormat = ReadString("General", "Time_Format", s.timeFormat, path);
  s.timeStampFormat = ReadString("General", "TimeStamp_Format", s.timeStampFormat, path);
  s.vellumFilename = ReadString("VELLUM", "Filename", s.vellumFilename, path);
  s.vellumOptions = ReadString("VELLUM", "Options", s.vellumOptions, path);
  s.vellumShow = GetPrivateProfileInt("VELLUM", "Show", s.vellumShow, path);
  s.vellumVersion = ReadString("VELLUM", "Version", s.vellumVersion, path);
  s.runShow = GetPrivateProfileInt("Run", "Show", s.runShow, path);
  for (const ScreenDesignKey& k : ScreenDesignKeys()) {
    // Each entry of the table names a key and a pointer to the matching member of s.screen, read
    // with the member's current value as the default.
    s.screen.*k.member = GetPrivateProfileInt("Screen Design", k.key, s.screen.*k.member, path);
  }
  ReadSecuritySettings(path, s.security);
}

// GCC 12 warns that assigning a literal to `current` below may overlap (-Wrestrict), a known false
// alarm of its string inlining at -O2 (GCC bug 105329); silenced for this function alone.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
void ReadNetworkSettings(std::string_view path, ConnectionSettings& c, std::string* warning) {
  static const char* const kKeys[] = {"Username", "Password",           "DSN",    "Server Name",
                                      "Database", "Trusted Connection", "Driver", "Port"};
  // Each key's current value is its default, so keys missing from the file leave c as it was.
  // Trusted Connection round-trips as "Y" or "N", and Port is the final else.
  for (const char* key : kKeys) {
    std::string current;
    if (std::string_view(key) == "Username")
      current = c.userName;
    else if (std::string_view(key) == "Password")
      current = c.password;
    else if (std::string_view(key) == "DSN")
      current = c.dataSourceName;
    else if (std::string_view(key) == "Server Name")
      current = c.serverName;
    else if (std::string_view(key) == "Database")
      current = c.databaseName;
    else if (std::string_view(key) == "Trusted Connection")
      current = c.trustedConnection ? "Y" : "N";
    else if (std::string_view(key) == "Driver")
      current = c.driverName;
    else
      current = c.port;
    SetNetworkKey(c, key, GetPrivateProfileString("Network", key, current, path));
  }
  // A password written into the configuration file is still used, but others may read it there.
  if (!GetPrivateProfileString("Network", "Password", "", path).empty()) {
    struct stat st {};
    const std::string file = sys::FindExistingPath(path).value_or(std::string(path));
    // 044 tests the group and other read bits: mode 0640 warns, 0600 does not. If stat fails, or
    // the caller passed no warning, nothing is said.
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 044) != 0 && warning) {
      *warning = "The configuration file " + file +
                 " holds a password and can be read by other users; save the connection settings to "
                 "move it into your credentials file, or make the file 0600.";
    }
  }
  std::string credentialsWarning;
  // Credential warnings are collected only when the caller wants warnings. They are joined to any
  // earlier warning with a newline.
  SavedCredentials saved = ReadCredentials(path, warning ? &credentialsWarning : nullptr);
  if (warning && !credentialsWarning.empty()) {
    *warning = warning->empty() ? credentialsWarning : *warning + "\n" + credentialsWarning;
  }
  // Saved credentials are applied last, so they win over the file. The user name is replaced only
  // when it is non-empty, but the password is replaced even when empty.
  if (saved.found) {
    if (!saved.userName.empty()) SetNetworkKey(c, "Username", saved.userName);
    SetNetworkKey(c, "Password", saved.password);
  }
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

}  // namespace varo
