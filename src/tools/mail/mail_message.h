// Mail over SMTP: the settings, the recipient rules and the message text.
//
// Settings come from the application's configuration file: section "Mail" ("Server" as
// smtp://host:port or smtps://host:port, "From", "Username"), the mailing lists of "Mailing List"
// (name = members separated by ";") and "Address Book" (name = address), which stands in for the
// mail system's address book. The SMTP password is read from the per-user credentials file
// ($XDG_CONFIG_HOME/varo/credentials, key "MailPassword" of the configuration file's section),
// never from the configuration file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varo {

struct MailSettings {
  bool available = false;  // the configuration file names a server
  std::string configPath;
  std::string server, from, userName, password;
};

// Reads the settings of `configPath`. `warning` (may be null) receives why the credentials file
// was not used (readable by others).
MailSettings ReadMailSettings(const std::string& configPath, std::string* warning = nullptr);

inline constexpr size_t kMaxRecipients = 128;

// True for a text usable as an SMTP address: one "@", no blanks, control characters (a carriage
// return or line feed would add headers), angle brackets, commas or semicolons.
bool IsValidMailAddress(std::string_view address);

// The recipients of a list: mailing lists expand to their members, members with "@" are taken as
// they are, other names go through the address book; at most 128. A name not found shows
// "WARNING: Recipient '%s' not found!\n" (a list member: "... not found or not valid SMTP
// address!\n"), captioned "Send Mail", and is skipped.
std::vector<std::string> ResolveRecipients(const MailSettings& settings, const std::string& list);

struct MailContent {
  std::string from;
  std::vector<std::string> to;
  std::string subject;  // line breaks become blanks
  std::string body;
  std::string attachmentName;  // the file's name in the message (no folder), or empty
  std::string attachment;      // its bytes
};

// The whole message (headers, then a text part and the attachment as MIME parts), lines ending in
// CR LF. `boundary` separates the parts; `date` is the Date header's value.
std::string BuildMailMessage(const MailContent& content, const std::string& boundary, const std::string& date);

std::string Base64(std::string_view bytes);

}  // namespace varo
