// The mail hook: how the expression language's SENDMAIL reaches the mail service of the tools
// without the engine depending on it. Without an installed service, SENDMAIL sends nothing and
// shows nothing.
#pragma once

#include <functional>
#include <string>

namespace varo {

struct MailRequest {
  std::string recipients;  // addresses, address-book names and mailing lists, separated by ";"
  std::string subject;
  std::string body;        // a file name whose text is sent, or the text itself
  std::string attachment;  // a file name, or empty
};

// The installed service; empty when mail is not available. Returns whether the mail went out.
std::function<bool(const MailRequest&)>& MailService();

// Calls the service when one is installed; false otherwise.
[[nodiscard]] bool SendMailRequest(const MailRequest& request);

}  // namespace varo
