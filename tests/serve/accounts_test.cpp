// The accounts file: hashes that verify, names, the owner-only rule, malformed lines, and the
// checker's answers for known and unknown names.
#include "serve/accounts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace varo::serve {
namespace {

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Crypto set-up has to succeed before RunPasswd hashes a password or the checker verifies one,
    // and a failed ASSERT in SetUp stops the test before its body runs.
    ASSERT_TRUE(InitCrypto());
    dir_ = tmp_.path();
    // An empty path means the temporary folder could not be made, and file_ would then become
    // "/accounts" at the root.
    ASSERT_FALSE(dir_.empty());
    file_ = dir_ + "/accounts";
  }
  // Feeds `input` as the tool's standard input, throws away its standard output, and hands back
  // the exit status and whatever it wrote as errors.
  int Passwd(const std::vector<std::string>& args, const std::string& input, std::string* err) {
    std::istringstream in(input);
    std::ostringstream out, errors;
    const int status = RunPasswd(args, in, out, errors);
    *err = errors.str();
    return status;
  }
  test::TempDir tmp_;
  std::string dir_, file_;
};

TEST_F(AccountsTest, PasswdWritesOwnerOnlyHashesThatTheCheckerAccepts) {
  std::string err;
  ASSERT_EQ(Passwd({file_, "Alice"}, "correct horse\n", &err), 0) << err;
  ASSERT_EQ(Passwd({file_, "bob"}, "battery staple\n", &err), 0) << err;
  struct stat st {};
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  // Only the permission bits are compared, and they must be exactly owner read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(file_);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("correct horse"), std::string::npos);
  // Each stored line is the name, a colon, and an argon2id hash.
  EXPECT_NE(text.find("alice:$argon2id$"), std::string::npos) << text;

  AccountChecker checker(file_);
  std::ostringstream log;
  EXPECT_TRUE(checker.Check("alice", "correct horse", log));
  EXPECT_TRUE(checker.Check("ALICE", "correct horse", log)) << "names ignore case";
  EXPECT_FALSE(checker.Check("alice", "Correct horse", log)) << "passwords do not";
  EXPECT_FALSE(checker.Check("alice", "battery staple", log));
  EXPECT_FALSE(checker.Check("nobody", "correct horse", log));
  EXPECT_FALSE(checker.Check("", "", log));
  // A colon separates the name from the hash, so a name holding one never matches.
  EXPECT_FALSE(checker.Check("alice:x", "correct horse", log));

  ASSERT_EQ(Passwd({file_, "alice", "--delete"}, "", &err), 0) << err;
  // This checker was built before the deletion and still sees it, so Check does not rely on a copy
  // of the file taken at construction.
  EXPECT_FALSE(checker.Check("alice", "correct horse", log)) << "a change counts at once";
  EXPECT_TRUE(checker.Check("bob", "battery staple", log));
}

TEST_F(AccountsTest, RefusesWhatItShould) {
  std::string err;
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    const char* message;
  };
  // Usage errors end with status 2 and rejected input with status 1, and each message only has to
  // appear somewhere in the error text.
  const Case cases[] = {
      {{file_}, "long enough\n", 2, "usage"},       {{file_, "bad name"}, "long enough\n", 2, "a name is"},
      {{file_, "-x"}, "long enough\n", 2, "usage"}, {{file_, "alice"}, "short\n", 1, "8 to 1024"},
      {{file_, "alice"}, "", 1, "no password"},     {{file_, "nobody", "--delete"}, "", 1, "has no account"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Passwd(c.args, c.input, &err), c.status) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // A file others may read, and a malformed line, are refused whole.
  ASSERT_EQ(Passwd({file_, "alice"}, "long enough\n", &err), 0);
  AccountMap map;
  std::string error;
  // With mode 0644 others may read the file, so both ReadAccounts and the checker refuse it, even
  // for a correct password.
  chmod(file_.c_str(), 0644);
  EXPECT_FALSE(ReadAccounts(file_, &map, &error));
  EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
  std::ostringstream log;
  EXPECT_FALSE(AccountChecker(file_).Check("alice", "long enough", log));
  chmod(file_.c_str(), 0600);
  // A line with no hash after the colon is malformed, and the whole file is refused, naming the
  // line.
  std::ofstream(file_, std::ios::app) << "carol:plaintext\n";
  EXPECT_FALSE(ReadAccounts(file_, &map, &error));
  EXPECT_NE(error.find("malformed line 3"), std::string::npos) << error;
}

}  // namespace
}  // namespace varo::serve
