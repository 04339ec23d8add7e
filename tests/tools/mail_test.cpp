// Mail: recipient rules, header safety and the message form, then sending to a local SMTP server
// (aiosmtpd on the loopback address; skipped when python3-aiosmtpd is missing).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "expr/expr_error.h"
#include "records/record.h"
#include "support/global_model.h"
#include "support/temp_dir.h"
#include "support/ui_capture.h"
#include "tools/mail/send_mail.h"
#include "values/sql_type.h"

namespace varo {
namespace {

// Debian's interpreter, which has python3-aiosmtpd (another python3 may come first on the path).
const char* Python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Decodes the base64 parts of a stored message with Python's mail parser: one line per part,
// "content-type|filename|payload".
std::string Parts(const std::string& eml) {
  const std::string cmd =
      std::string(Python()) +
      " -c 'import email,sys\n"
      "m=email.message_from_binary_file(open(sys.argv[1],\"rb\"))\n"
      "print(\"SUBJECT|\"+str(m[\"Subject\"]))\n"
      "for p in m.walk():\n"
      "  if p.is_multipart(): continue\n"
      "  print(p.get_content_type()+\"|\"+str(p.get_filename())+\"|\"+p.get_payload(decode=True).decode())\n"
      "' " +
      eml;
  std::string out;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    pclose(f);
  }
  return out;
}

class MailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = dir_.File("app.ini");
    setenv("XDG_CONFIG_HOME", dir_.File("xdg").c_str(), 1);
  }
  void WriteConfig(const std::string& server) {
    std::ofstream(config_) << "[Mail]\nServer=" << server << "\nFrom=varo@example.org\n\n"
                           << "[Mailing List]\nsales=ann@example.org; bob@example.org;nobody\n"
                           << "big=" << Many(130) << "\n\n"
                           << "[Address Book]\nCarol=carol@example.org\nEvil=x@example.org\r\nBcc: y@example.org\n";
  }
  static std::string Many(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "r" + std::to_string(i) + "@example.org;";
    return s;
  }
  // Starts the server; false (the test skips) when aiosmtpd cannot run.
  bool StartServer() {
    std::filesystem::create_directory(dir_.File("mail"));
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execlp(Python(), Python(), VARO_MAIL_SERVER_SCRIPT, dir_.File("mail").c_str(), nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    // The port line may come in more than one write: read up to its end, so that the server
    // never writes into a closed pipe (it would die of the broken pipe before serving).
    std::string line;
    char c;
    while (line.size() < 16 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    port_ = std::atoi(line.c_str());
    return port_ > 0;
  }
  void TearDown() override {
    if (pid_ > 0) {
      close(stdin_);
      int status;
      waitpid(pid_, &status, 0);
    }
  }
  std::string Server() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
  std::string Mail(int n, const char* ext) const { return dir_.File("mail/" + std::to_string(n) + "." + ext); }

  test::TempDir dir_;
  test::UiCapture ui_;
  std::string config_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

TEST_F(MailTest, RecipientRules) {
  WriteConfig("smtp://127.0.0.1:1");
  const MailSettings s = ReadMailSettings(config_);
  ASSERT_TRUE(s.available);
  // Addresses are taken as they are, lists expand, names go through the address book.
  EXPECT_EQ(ResolveRecipients(s, "a@x.org;b@y.org"), (std::vector<std::string>{"a@x.org", "b@y.org"}));
  EXPECT_EQ(ResolveRecipients(s, "sales; Carol"),
            (std::vector<std::string>{"ann@example.org", "bob@example.org", "carol@example.org"}));
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, "WARNING: Recipient 'nobody' not found or not valid SMTP address!\n");
  EXPECT_EQ(ui_.boxes[0].caption, "Send Mail");
  EXPECT_TRUE(ResolveRecipients(s, "Dave").empty());
  EXPECT_EQ(ui_.boxes.back().text, "WARNING: Recipient 'Dave' not found!\n");
  // At most 128.
  EXPECT_EQ(ResolveRecipients(s, "big").size(), 128u);
  EXPECT_EQ(ResolveRecipients(s, Many(130)).size(), 128u);
  // An address that would carry a header of its own is refused.
  for (const char* bad : {"a@x.org\r\nBcc: c@y.org", "a@x.org\nX: 1", "<a@x.org>", "a b@x.org", "@x.org"}) {
    EXPECT_FALSE(IsValidMailAddress(bad)) << bad;
    EXPECT_TRUE(ResolveRecipients(s, bad).empty()) << bad;
  }
}

TEST_F(MailTest, SubjectCannotAddHeaders) {
  MailContent m{"f@x.org", {"t@x.org"}, "Hello\r\nBcc: evil@x.org", "body", "", ""};
  const std::string text = BuildMailMessage(m, "B", "date");
  EXPECT_NE(text.find("Subject: Hello  Bcc: evil@x.org\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
  EXPECT_EQ(Base64("ab"), "YWI=");
  EXPECT_EQ(Base64("abc"), "YWJj");
  EXPECT_EQ(Base64("a"), "YQ==");
}

TEST_F(MailTest, NoMailSectionSendsNothingAndShowsNothing) {
  std::ofstream(config_) << "[General]\nX=1\n";
  std::ostringstream out;
  EXPECT_FALSE(SendMail(ReadMailSettings(config_), {"a@x.org", "s", "b", ""}, out));
  EXPECT_TRUE(out.str().empty());
  EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(MailTest, SendsToLocalServer) {
  if (!StartServer()) GTEST_SKIP() << "python3-aiosmtpd is not available";
  WriteConfig(Server());
  const MailSettings s = ReadMailSettings(config_);
  std::ostringstream out;

  // Two addresses in one mail, the body as text, a subject with a line break.
  ASSERT_TRUE(SendMail(s, {"a@x.org;b@y.org", "Two\nlines", "Hello there", ""}, out));
  EXPECT_EQ(out.str(), "Message sent!\n");
  EXPECT_EQ(ReadAll(Mail(1, "rcpt")), "a@x.org\nb@y.org\n");
  EXPECT_EQ(Parts(Mail(1, "eml")), "SUBJECT|Two lines\ntext/plain|None|Hello there\n");

  // A mailing list, the body from a file and an attachment.
  std::ofstream(dir_.File("body.txt")) << "Line one\nLine two\n";
  std::ofstream(dir_.File("report.csv")) << "\"a\",\"b\"\n";
  ASSERT_TRUE(SendMail(s, {"sales", "Report", dir_.File("body.txt"), dir_.File("report.csv")}, out));
  EXPECT_EQ(ReadAll(Mail(2, "rcpt")), "ann@example.org\nbob@example.org\n");
  EXPECT_EQ(Parts(Mail(2, "eml")),
            "SUBJECT|Report\ntext/plain|None|Line one\nLine two\n\n"
            "application/octet-stream|report.csv|\"a\",\"b\"\n\n");

  // 130 recipients: the first 128 get the mail.
  ASSERT_TRUE(SendMail(s, {Many(130), "Many", "x", ""}, out));
  std::istringstream rcpt(ReadAll(Mail(3, "rcpt")));
  int lines = 0;
  for (std::string l; std::getline(rcpt, l);) ++lines;
  EXPECT_EQ(lines, 128);

  // No recipient left: a box and nothing sent.
  out.str("");
  EXPECT_FALSE(SendMail(s, {"Dave", "s", "b", ""}, out));
  EXPECT_EQ(ui_.boxes.back().text,
            "None of the supplied recipients where listed in the MAPI address book.\n - Dave not found!\n");
  EXPECT_TRUE(out.str().empty());
  EXPECT_FALSE(std::filesystem::exists(Mail(4, "eml")));

  // A missing attachment, and a server that is gone, fail with the outcome line.
  EXPECT_FALSE(SendMail(s, {"a@x.org", "s", "b", dir_.File("missing.pdf")}, out));
  EXPECT_EQ(out.str(), "Unable to send the message!\n");
}

TEST_F(MailTest, UnreachableServerReportsFailure) {
  WriteConfig("smtp://127.0.0.1:1");
  std::ostringstream out;
  EXPECT_FALSE(SendMail(ReadMailSettings(config_), {"a@x.org", "s", "b", ""}, out));
  EXPECT_EQ(out.str(), "Unable to send the message!\n");
}

// SENDMAIL hands its four texts to the installed service; without one it does nothing and does not
// fail.
TEST_F(MailTest, SendMailFunctionCallsTheService) {
  test::LoadGlobalModel(dir_,
                        "name: m\nentities:\n  - name: T\n    attributes:\n      - {name: s, sqlType: VARCHAR(20)}\n");
  TDBRecord r("T");
  r.SetValue("s", "abc");
  const std::string call = "SENDMAIL('a@x.org;sales', CONCAT('Order ', s), 'body text', 'file.pdf')";
  MailService() = nullptr;
  EXPECT_TRUE(r.EvaluateText(call, sqltype::kVarChar, 100, 0)) << FieldExpressionError().text();
  std::vector<MailRequest> seen;
  MailService() = [&](const MailRequest& m) {
    seen.push_back(m);
    return true;
  };
  EXPECT_TRUE(r.EvaluateText(call, sqltype::kVarChar, 100, 0)) << FieldExpressionError().text();
  MailService() = nullptr;
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].recipients, "a@x.org;sales");
  EXPECT_EQ(seen[0].subject, "Order abc");
  EXPECT_EQ(seen[0].body, "body text");
  EXPECT_EQ(seen[0].attachment, "file.pdf");
}

}  // namespace
}  // namespace varo
