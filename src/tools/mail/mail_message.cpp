// Mail settings, recipients and message text (see mail_message.h).
//
// Contents: settings · recipients · message.
#include "tools/mail/mail_message.h"

#include <sys/stat.h>

#include <cstdlib>

#include "config/ui_hooks.h"
#include "sys/profile.h"

namespace varo {

// ---------------------------------------------------------------- settings

namespace {

std::string CredentialsFile() {
  // An empty XDG_CONFIG_HOME counts as unset. With neither it nor HOME set, the base stays empty
  // and the path becomes "/varo/credentials".
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME")) {
    base = std::string(home) + "/.config";
  }
  return base + "/varo/credentials";
}

// Pieces are trimmed of blanks and tabs, and empty ones are dropped: "a; ;b;" gives {"a", "b"},
// and an empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    const size_t first = piece.find_first_not_of(" \t");
    const size_t last = piece.find_last_not_of(" \t");
    piece = first == std::string::npos ? std::string() : piece.substr(first, last - first + 1);
    if (!piece.empty()) out.push_back(piece);
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

}  // namespace

MailSettings ReadMailSettings(const std::string& configPath, std::string* warning) {
  MailSettings s;
  s.configPath = configPath;
  if (configPath.empty()) return s;
  s.server = sys::GetPrivateProfileString("Mail", "Server", "", configPath);
  s.from = sys::GetPrivateProfileString("Mail", "From", "", configPath);
  s.userName = sys::GetPrivateProfileString("Mail", "Username", "", configPath);
  // Mail counts as available only when a server is named. From and Username may still be empty.
  s.available = !s.server.empty();
  const std::string credentials = CredentialsFile();
  struct stat st {};
  if (s.available && ::stat(credentials.c_str(), &st) == 0) {
    // Any group or other permission bit (read, write or execute) makes the file ignored: mode 0600
    // is used, but 0640 or 0604 is not.
    if (st.st_mode & 077) {
      if (warning) *warning = "The credentials file " + credentials + " may be read by others; it is ignored.";
    } else {
      // The section read in the credentials file is named by the configuration file's own path.
      // One credentials file can therefore hold a password for each configuration file.
      s.password = sys::GetPrivateProfileString(configPath, "MailPassword", "", credentials);
    }
  }
  return s;
}

// ---------------------------------------------------------------- recipients

bool IsValidMailAddress(std::string_view address) {
  const size_t at = address.find('@');
  // Rejects an address with no '@', one starting with it such as "@host", and one ending with it
  // such as "user@".
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
  if (address.find('@', at + 1) != std::string_view::npos) return false;
  for (unsigned char c : address) {
    // The double quote is refused as well, while bytes from 0x80 up pass.
    if (c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"') return false;
  }
  return true;
}

std::vector<std::string> ResolveRecipients(const MailSettings& settings, const std::string& list) {
  std::vector<std::string> out;
  auto warn = [](const std::string& name, bool member) {
    const std::string text = member ? "WARNING: Recipient '" + name + "' not found or not valid SMTP address!\n"
                                    : "WARNING: Recipient '" + name + "' not found!\n";
    ShowMessageBox(text, "Send Mail", mb::kOk | mb::kIconStop);
  };
  // A name is first looked up as a mailing list; when none is found, it stands as its own single
  // member. The 128 cap is checked before each name and each member, so anything past it is
  // dropped without a warning.
  for (const std::string& name : Split(list, ';')) {
    if (out.size() >= kMaxRecipients) break;
    const std::string members = settings.configPath.empty()
                                    ? std::string()
                                    : sys::GetPrivateProfileString("Mailing List", name, "", settings.configPath);
    const bool isList = !members.empty();
    // Members are not looked up as lists again: a member without '@' goes only to the address
    // book.
    for (const std::string& member : isList ? Split(members, ';') : std::vector<std::string>{name}) {
      if (out.size() >= kMaxRecipients) break;
      std::string address = member;
      if (member.find('@') == std::string::npos) {
        address = settings.configPath.empty()
                      ? std::string()
                      : sys::GetPrivateProfileString("Address Book", member, "", settings.configPath);
      }
      // An address-book miss leaves an empty address, which fails here and warns. Duplicate
      // addresses are kept.
      if (!IsValidMailAddress(address)) {
        warn(member, isList);
        continue;
      }
      out.push_back(address);
    }
  }
  return out;
}

// ---------------------------------------------------------------- message

std::string Base64(std::string_view bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Reserves four characters per started group of three bytes, so 4 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte gives two characters and "=="; two leftover bytes give three characters and
  // "=".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

namespace {

// Base64 in lines of 76 characters.
std::string Base64Lines(std::string_view bytes) {
  const std::string all = Base64(bytes);
  std::string out;
  // Every line, the last included, ends in CR LF. For example, 100 bytes give 136 characters,
  // which become lines of 76 and 60. Empty input gives an empty text.
  for (size_t i = 0; i < all.size(); i += 76) out += all.substr(i, 76) + "\r\n";
  return out;
}

// A header value: line breaks and other control characters become blanks, so that no text can
// start a header of its own; text beyond ASCII goes as an encoded word.
std::string HeaderText(std::string_view text) {
  std::string clean;
  bool plain = true;
  for (unsigned char c : text) {
    // Control characters are blanked before the ASCII test. Any byte from 0x80 up then turns the
    // whole cleaned text into one UTF-8 encoded word.
    if (c < ' ' || c == 0x7f) c = ' ';
    if (c >= 0x80) plain = false;
    clean += static_cast<char>(c);
  }
  if (plain) return clean;
  return "=?UTF-8?B?" + Base64(clean) + "?=";
}

// A file name for the Content-Disposition header: no quotes, backslashes or control characters.
std::string SafeFileName(std::string_view name) {
  std::string out;
  for (unsigned char c : name) out += (c < ' ' || c == '"' || c == '\\' || c == 0x7f) ? '_' : static_cast<char>(c);
  return out;
}

}  // namespace

std::string BuildMailMessage(const MailContent& m, const std::string& boundary, const std::string& date) {
  std::string to;
  // Each address after the first starts a new line with a leading blank, which folds it into the
  // same To header.
  for (const std::string& address : m.to) to += (to.empty() ? "" : ",\r\n ") + address;
  std::string out = "Date: " + date + "\r\nFrom: " + m.from + "\r\nTo: " + to +
                    "\r\nSubject: " + HeaderText(m.subject) + "\r\nMIME-Version: 1.0\r\n";
  const std::string text =
      "Content-Type: text/plain; charset=UTF-8\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\n" +
      Base64Lines(m.body);
  // Without an attachment, the text part's headers follow the message headers directly. Its
  // Content-Type becomes the message's own, and the blank line starts the body.
  if (m.attachmentName.empty()) return out + text;
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n" + text;
  // Every part is base64, whose lines never hold a '-', so a line starting with "--" cannot occur
  // inside a part.
  out += "--" + boundary +
         "\r\nContent-Type: application/octet-stream\r\n"
         "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" +
         HeaderText(SafeFileName(m.attachmentName)) + "\"\r\n\r\n" + Base64Lines(m.attachment);
  out += "--" + boundary + "--\r\n";
  return out;
}

}  // namespace varo
