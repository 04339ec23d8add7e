// Sending a mail over SMTP (see send_mail.h).
#include "tools/mail/send_mail.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "config/ui_hooks.h"

namespace varo {

namespace {

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  // Reads the whole file as bytes. An empty file gives true with an empty text; only a failed open
  // or a bad stream gives false.
  s << in.rdbuf();
  if (in.bad()) return false;
  out = s.str();
  return true;
}

std::string RfcDate() {
  char text[64];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Formats local time with a numeric zone offset, the form the Date header takes.
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S %z", &tm);
  return text;
}

std::string Boundary() {
  std::random_device rd;
  std::ostringstream s;
  // The three random values are written in hex after "varo-", so the boundary holds only letters,
  // digits and '-'.
  s << "varo-" << std::hex << rd() << rd() << rd();
  return s.str();
}

struct Upload {
  const std::string* text;
  size_t at = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* u = static_cast<Upload*>(user);
  // libcurl calls this repeatedly, with `size * count` as the room in its buffer. Once `at`
  // reaches the end of the text, n is 0, which ends the upload.
  const size_t n = std::min(size * count, u->text->size() - u->at);
  std::memcpy(buffer, u->text->data() + u->at, n);
  u->at += n;
  return n;
}

bool Transmit(const MailSettings& s, const std::vector<std::string>& to, const std::string& message) {
  // The static local runs curl_global_init once, on the first call. If that failed, every later
  // call fails too.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return false;
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  curl_slist* recipients = nullptr;
  for (const std::string& a : to) recipients = curl_slist_append(recipients, ("<" + a + ">").c_str());
  Upload upload{&message};
  const std::string from = "<" + s.from + ">";
  curl_easy_setopt(curl, CURLOPT_URL, s.server.c_str());
  // Only smtp and smtps URLs are allowed, so a Server value with another scheme makes the send
  // fail.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));  // STARTTLS when offered
  // Allows 20 seconds to connect and 120 for the whole transfer. NOSIGNAL keeps libcurl from using
  // signals for these timeouts.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (!s.userName.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, s.userName.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, s.password.c_str());
  }
  const CURLcode rc = curl_easy_perform(curl);
  // The recipient list and the handle are released whether or not the transfer succeeded.
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return rc == CURLE_OK;
}

}  // namespace

bool SendMail(const MailSettings& settings, const MailRequest& request, std::ostream& out) {
  if (!settings.available) return false;
  if (!IsValidMailAddress(settings.from)) {
    ShowMessageBox("Could not logon to the current MAPI mail profile!\n", "SendMail", mb::kOk | mb::kIconStop);
    return false;
  }
  MailContent m;
  m.from = settings.from;
  m.to = ResolveRecipients(settings, request.recipients);
  if (m.to.empty()) {
    ShowMessageBox("None of the supplied recipients where listed in the MAPI address book.\n - " + request.recipients +
                       " not found!\n",
                   "Send Mail", mb::kOk | mb::kIconStop);
    return false;
  }
  m.subject = request.subject;
  // A non-empty body is first tried as a file name; if that cannot be read, the text itself
  // becomes the body.
  if (request.body.empty() || !ReadFile(request.body, m.body)) m.body = request.body;
  bool ok = true;
  if (!request.attachment.empty()) {
    // Without a '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    // For example, "out/report.csv" gives "report.csv".
    m.attachmentName = request.attachment.substr(request.attachment.find_last_of('/') + 1);
    ok = ReadFile(request.attachment, m.attachment);
  }
  // A failed attachment read leaves ok false, so Transmit is skipped and the failure line is
  // written.
  ok = ok && Transmit(settings, m.to, BuildMailMessage(m, Boundary(), RfcDate()));
  out << (ok ? "Message sent!\n" : "Unable to send the message!\n");
  out.flush();
  return ok;
}

void InstallMailService(std::function<std::string()> configPath) {
  MailService() = [configPath](const MailRequest& request) {
    std::string warning;
    // Settings are read again at each call, so edits to the configuration file apply at once. An
    // empty configPath function gives an empty path, which leaves mail unavailable and makes the
    // call return false.
    const MailSettings settings = ReadMailSettings(configPath ? configPath() : std::string(), &warning);
    if (!warning.empty()) std::cerr << warning << "\n";
    ShowWaitCursor(true);
    const bool sent = SendMail(settings, request, std::cout);
    ShowWaitCursor(false);
    return sent;
  };
}

}  // namespace varo
