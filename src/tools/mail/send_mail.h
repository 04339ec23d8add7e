// Sending a mail over SMTP with libcurl (recipient rules and message in mail_message.h).
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "config/mail_hook.h"
#include "tools/mail/mail_message.h"

namespace varo {

// Sends `request`: nothing happens when mail is not available (no server configured). A sender
// that is not a valid address shows "Could not logon to the current MAPI mail profile!\n"
// ("SendMail"); no recipient left shows "None of the supplied recipients where listed in the MAPI
// address book.\n - %s not found!\n" ("Send Mail"). The body is the text of the file it names when
// that file can be read, else the text itself; a relative attachment name is taken from the
// current directory. The outcome, "Message sent!\n" or "Unable to send the message!\n", goes to
// `out`. Returns whether the server accepted the mail.
[[nodiscard]] bool SendMail(const MailSettings& settings, const MailRequest& request, std::ostream& out);

// Installs SendMail as the expression language's mail service: at each call the settings are read
// from the configuration file `configPath` names, and the outcome goes to standard output.
void InstallMailService(std::function<std::string()> configPath);

}  // namespace varo
