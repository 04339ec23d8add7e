// The mail hook (see mail_hook.h).
#include "config/mail_hook.h"

namespace varo {

std::function<bool(const MailRequest&)>& MailService() {
  static std::function<bool(const MailRequest&)> service;
  return service;
}

bool SendMailRequest(const MailRequest& request) {
  const auto& service = MailService();
  return service ? service(request) : false;
}

}  // namespace varo
